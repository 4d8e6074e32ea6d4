// The report's run from an accepted request to the printed pages, and its failure messages.
#include "reports/report_command.h"
#include "platform/runtime.h"
#include "reports/report_collect.h"
#include "reports/work_progress.h"
#include "reports/client_roster.h"
#include "records/status_file.h"
#include "reports/report_output.h"
#include "reports/period_pairing.h"
#include "reports/report_print.h"
#include "reports/summary_print.h"
#include "boxes/message_box.h"

namespace {
void ShowWithNumber(const char* text, uint32_t number) {
    String255 message;
    message.Assign(text);
    message.AppendDecimal(int32_t(number));
    ShowMessage(message);
}

constexpr const char* LogUnreadable = "Error reading Client.TBD file";
constexpr const char* ReportCancelled = "Report cancelled";

// A program that ends in the middle of a report (a message box that cannot be built, a
// critical error) still gives back the store's EMS pages, which DOS never frees, deletes
// "TEMP.ARR" and closes the time log. One report runs at a time.
ReportRun* openRun = nullptr;
ExitHandler previousExitHandler = nullptr;

void CloseReportAtExit() {
    SetExitHandler(previousExitHandler);
    if (openRun != nullptr) CloseReport(*openRun);
}

ExitHandler CurrentExitHandler() {
    ExitHandler current = SetExitHandler(nullptr);
    SetExitHandler(current);
    return current;
}

void CloseAtExit(ReportRun& run) {
    openRun = &run;
    if (CurrentExitHandler() != CloseReportAtExit) previousExitHandler = SetExitHandler(CloseReportAtExit);
}

// Only while the handler is the last one put on the chain can it be taken off again.
void NoLongerAtExit() {
    openRun = nullptr;
    if (CurrentExitHandler() == CloseReportAtExit) SetExitHandler(previousExitHandler);
}
}  // namespace

bool OpenReport(ReportRun& run) {
    run = ReportRun{};
    if (OpenTimeLog(run.log, run.logRecords) != DosError::None) {
        ShowMessage(LogUnreadable);
        return false;
    }
    run.logOpen = true;
    CloseAtExit(run);
    // A resident program keeps the rest of its heap for the screens and dialogs around it.
    uint16_t status = CreateReportEntries(run.entries, StoreRowsFor(run.logRecords), HeapLargestFree() / 2);
    if (status != 0) {
        CloseReport(run);
        ShowWithNumber("Failed to init array: ", status);
        return false;
    }
    return true;
}

namespace {
// The printer or the file of the request, ready for the first byte; false with the run closed
// and any failure shown.
bool OpenOutput(ReportRun& run, const ReportRequest& request, ReportOutput& output) {
    request.outputFile.CopyTo(run.outputName);
    uint16_t error = OpenReportOutput(output, run.outputName);
    if (error != DosError::None) {
        CloseReport(run);
        ShowWithNumber("Failed to init printer. Status : ", error);
        return false;
    }
    while (!OutputReady(output)) {
        if (!AskQuestion("Printer is not ready. Try again?")) {
            CloseReportOutput(output);
            CloseReport(run);
            return false;
        }
    }
    return true;
}

// "Report written to REP.TXT: 3 pages" or "Report printed: 1 page"; another device (NUL, a
// serial port) gets no message, since nothing of it can be looked at afterwards.
constexpr int ReportDoneLongest = 18 + OutputFileCapacity + 2 + 5 + 6;   // a 65535-page report
static_assert(ReportDoneLongest <= LongestMessage, "the closing message fits its box");

void ShowReportDone(const ReportOutput& output, const char* name) {
    if (output.place == OutputPlace::OtherDevice) return;
    String255 message;
    if (output.place == OutputPlace::Printer) {
        message.Assign("Report printed: ");
    } else {
        message.Assign("Report written to ");
        while (*name == ' ') ++name;
        message.Append(name);
        message.Append(": ");
    }
    message.AppendDecimal(output.pages);
    message.Append(output.pages == 1 ? " page" : " pages");
    ShowMessage(message);
}

// A report cut short by Esc leaves no file that could pass for a whole one.
void FinishOutput(ReportRun& run, ReportOutput& output) {
    bool ownsFile = output.ownsHandle;
    uint16_t error = CloseReportOutput(output);
    uint16_t storeError = run.entries.error;
    bool cancelled = WorkCancelled();
    CloseReport(run);
    if (cancelled && ownsFile) FileDelete(run.outputName);
    // Shown after the close, so that nothing is left open while the user reads it.
    if (cancelled) ShowMessage(ReportCancelled);
    else if (error != DosError::None) ShowWithNumber("Error writing the report, error: ", error);
    else if (storeError != 0) ShowWithNumber("Report store error: ", storeError);
    else ShowReportDone(output, run.outputName);
}
}  // namespace

void CloseReport(ReportRun& run) {
    if (run.logOpen) FileClose(run.log);
    run.logOpen = false;
    ReleaseReportEntries(run.entries);
    EndWork();
    if (openRun == &run) NoLongerAtExit();
}

void ProduceReport(ReportRun& run, const ReportRequest& request) {
    // A request without a client counts as cancelled: nothing is printed.
    if (Trimmed(request.clientName).Length() == 0) {
        CloseReport(run);
        return;
    }
    BeginWork(run.logRecords);
    Selection selection;
    CollectResult collected = CollectEntries(run.log, run.logRecords, request, run.entries, selection);
    uint16_t entryCount = selection.entryCount;
    FileClose(run.log);
    run.logOpen = false;
    if (collected == CollectResult::ReadFailed) {
        CloseReport(run);
        ShowMessage(LogUnreadable);
        return;
    }
    if (collected == CollectResult::StoreFull)
        ShowWithNumber("Too many entries, the report stops after entry ", entryCount);
    if (collected != CollectResult::StoreFailed) SortEntries(run.entries, entryCount);
    if (WorkCancelled()) {
        CloseReport(run);
        ShowMessage(ReportCancelled);
        return;
    }
    if (run.entries.error != 0) {
        uint16_t error = run.entries.error;
        CloseReport(run);
        ShowWithNumber("Report store error: ", error);
        return;
    }

    ReportOutput output;
    if (!OpenOutput(run, request, output)) return;
    PeriodWalk walk = BeginPeriods(run.entries, selection, request, RunningPeriodOf(CurrentStatus));
    PrintReport(output, run.entries, walk, selection.damagedRecords, request.clientName);
    FinishOutput(run, output);
}

void ProduceSummary(ReportRun& run, const ReportRequest& request) {
    ClientRoster roster;
    if (!OpenRoster(roster)) {
        CloseReport(run);
        ShowMessage("Not enough memory for the client names");
        return;
    }
    ReportOutput output;
    if (!OpenOutput(run, request, output)) {
        CloseRoster(roster);
        return;
    }
    BeginWork(run.logRecords);
    SummaryPage summary = BeginSummary(output);
    RunningPeriod running = RunningPeriodOf(CurrentStatus);
    bool logUnreadable = false;
    while (output.error == 0 && run.entries.error == 0 && !WorkCancelled()) {
        RosterClient client;
        uint16_t error = DosError::None;
        RosterStep step = NextRosterClient(roster, run.entries, run.log, true, run.logRecords, request.fromDate,
                                           request.toDate, client, error);
        if (step == RosterStep::ReadFailed) logUnreadable = true;
        if (step != RosterStep::Client) break;
        if (client.cut) ShowWithNumber("Too many entries, the report stops after entry ", client.last - client.first + 1u);
        uint32_t seconds = 0;
        PeriodWalk walk = BeginPeriodsWithin(run.entries, client.first, client.last, client.name,
                                             request.keepsLeadingStop, running);
        PairedPeriod period;
        while (run.entries.error == 0 && NextPeriod(walk, run.entries, period))
            if (period.kind == PairedKind::Interval) seconds += IntervalSeconds(period);
        PrintSummaryLine(summary, client.name, seconds);
    }
    uint32_t damagedRecords = roster.damagedRecords;
    CloseRoster(roster);
    if (logUnreadable) {
        CloseReportOutput(output);
        CloseReport(run);
        ShowMessage(LogUnreadable);
        return;
    }
    if (!WorkCancelled()) EndSummary(summary, damagedRecords);
    FinishOutput(run, output);
}

void RunReport(const ReportRequest& request) {
    ReportRun run;
    if (OpenReport(run)) ProduceReport(run, request);
}
