// The report's run from an accepted request to the printed pages, and its failure messages.
#include "reports/report_command.h"
#include "platform/runtime.h"
#include "reports/report_collect.h"
#include "reports/report_output.h"
#include "reports/report_print.h"
#include "shell/message_box.h"

namespace {
void ShowWithNumber(const char* text, uint32_t number) {
    String255 message;
    message.Assign(text);
    message.AppendDecimal(int32_t(number));
    ShowMessage(message);
}

constexpr const char* LogUnreadable = "Error reading Client.TBD file";
}  // namespace

bool OpenReport(ReportRun& run) {
    run = ReportRun{};
    if (OpenTimeLog(run.log, run.logRecords) != DosError::None) {
        ShowMessage(LogUnreadable);
        return false;
    }
    run.logOpen = true;
    // A resident program keeps the rest of its heap for the screens and dialogs around it.
    uint16_t status = CreateReportEntries(run.entries, StoreRowsFor(run.logRecords), HeapLargestFree() / 2);
    if (status != 0) {
        CloseReport(run);
        ShowWithNumber("Failed to init array: ", status);
        return false;
    }
    return true;
}

void CloseReport(ReportRun& run) {
    if (run.logOpen) FileClose(run.log);
    run.logOpen = false;
    ReleaseReportEntries(run.entries);
}

void ProduceReport(ReportRun& run, const ReportRequest& request) {
    // A request without a client counts as cancelled: nothing is printed.
    if (Trimmed(request.clientName).Length() == 0) {
        CloseReport(run);
        return;
    }
    uint16_t entryCount = 0;
    CollectResult collected = CollectEntries(run.log, run.logRecords, request, run.entries, entryCount);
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
    if (run.entries.error != 0) {
        uint16_t error = run.entries.error;
        CloseReport(run);
        ShowWithNumber("Report store error: ", error);
        return;
    }

    char name[OutputFileCapacity + 1];
    request.outputFile.CopyTo(name);
    ReportOutput output;
    uint16_t error = OpenReportOutput(output, name);
    if (error != DosError::None) {
        CloseReport(run);
        ShowWithNumber("Failed to init printer. Status : ", error);
        return;
    }
    while (!OutputReady(output)) {
        if (!ShowRetryMessage("Printer is not ready")) {
            CloseReportOutput(output);
            CloseReport(run);
            return;
        }
    }
    PrintReport(output, run.entries, entryCount, request.clientName);
    error = CloseReportOutput(output);
    uint16_t storeError = run.entries.error;
    CloseReport(run);
    // Shown after the close, so that nothing is left open while the user reads it.
    if (error != DosError::None) ShowWithNumber("Error writing the report, error: ", error);
    else if (storeError != 0) ShowWithNumber("Report store error: ", storeError);
}

void RunReport(const ReportRequest& request) {
    ReportRun run;
    if (OpenReport(run)) ProduceReport(run, request);
}
