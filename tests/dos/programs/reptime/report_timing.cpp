// Bench fixture: times a report over "CLIENT.TBD" against a plain read of the same log.
//   REPTIME name   reads the log a record at a time, then runs the report on the client
//                  "name" over all dates into "REPORT.TXT", the store given the pop-up's
//                  budget; prints one line of timer counts (1,193,182 a second) for the plain
//                  read and for each step of the report, and the store's medium.
// The counts come from the BIOS tick count and the timer's counter, set to count down in
// steps of one, so they measure the emulated machine's time whatever the host does.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/pstring.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "reports/period_pairing.h"
#include "reports/report_collect.h"
#include "reports/report_output.h"
#include "reports/report_print.h"
#include "reports/report_request.h"
#include "reports/report_store.h"
#include "reports/work_progress.h"
#include "tests/dos/programs/reptime/timing_support.h"


int ProgramMain() {
    String255 line;
    char name[ClientNameCapacity + 1];
    if (ArgumentCount() < 1 || Argument(1, name, sizeof name) <= 0) {
        line.Assign("REPTIME: name the client");
        Say(line);
        return 1;
    }
    BuildFileNames();
    TimerCountsByOne();
    if (OtherTiming(name)) return 0;
    uint32_t start = Stamp();
    uint32_t plainRecords = 0;
    bool plainRead = PlainRead(plainRecords);
    uint32_t plainDone = Stamp();

    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign(name);
    request.fromDate = 0;                               // the calendar's first day
    request.toDate = DateToDayNumber(31, 12, 3999);     // and its last
    request.outputFile.Assign("REPORT.TXT");

    uint32_t opened = Stamp();
    FileHandle log;
    uint32_t records = 0;
    ReportEntries entries;
    if (!plainRead || OpenTimeLog(log, records) != DosError::None ||
        CreateReportEntries(entries, StoreRowsFor(records), StoreBudget) != 0) {
        line.Assign("REPTIME: the log or the store failed");
        Say(line);
        return 2;
    }
    // As the pop-up runs a report: with its progress line over a long log.
    BeginWork(records);
    uint32_t storeMade = Stamp();
    Selection selection;
    CollectResult collected = CollectEntries(log, records, request, entries, selection);
    FileClose(log);
    uint32_t collectDone = Stamp();
    SortEntries(entries, selection.entryCount);
    uint32_t sortDone = Stamp();
    ReportOutput output;
    uint16_t error = OpenReportOutput(output, "REPORT.TXT");
    if (error == DosError::None) {
        PeriodWalk walk = BeginPeriods(entries, selection, request, NothingRunning());
        PrintReport(output, entries, walk, selection.damagedRecords, request.clientName);
        error = CloseReportOutput(output);
    }
    EndWork();
    uint32_t printed = Stamp();
    // The floor of the printing: the same entries walked into periods with nothing printed,
    // and printed to the NUL device (no file written).
    uint32_t walkStart = Stamp();
    PeriodWalk walk = BeginPeriods(entries, selection, request, NothingRunning());
    PairedPeriod period;
    uint32_t seconds = 0;
    while (NextPeriod(walk, entries, period))
        if (period.kind == PairedKind::Interval) seconds += IntervalSeconds(period);
    uint32_t walkDone = Stamp();
    if (OpenReportOutput(output, "NUL") == DosError::None) {
        PeriodWalk again = BeginPeriods(entries, selection, request, NothingRunning());
        PrintReport(output, entries, again, selection.damagedRecords, request.clientName);
        CloseReportOutput(output);
    }
    uint32_t nulDone = Stamp();
    StoreMedium medium = entries.medium;
    uint16_t storeError = entries.error;
    ReleaseReportEntries(entries);
    // The store's release belongs to the report's printing.
    uint32_t printDone = printed + (Stamp() - nulDone);

    line.Assign("REPTIME");
    AppendField(line, "records", records);
    AppendField(line, "entries", selection.entryCount);
    AppendField(line, "plain", plainDone - start);
    AppendField(line, "open", storeMade - opened);
    AppendField(line, "collect", collectDone - storeMade);
    AppendField(line, "sort", sortDone - collectDone);
    AppendField(line, "print", printDone - sortDone);
    AppendField(line, "total", printDone - opened);
    AppendField(line, "walk", walkDone - walkStart);
    AppendField(line, "nul", nulDone - walkDone);
    line.Append(" medium ");
    line.Append(MediumName(medium));
    AppendField(line, "status", uint32_t(collected == CollectResult::Complete ? 0 : 100) + error + storeError);
    line.Append(" END");
    Say(line);
    return 0;
}
