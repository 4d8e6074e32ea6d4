// Bench fixture, the other timings of REPTIME: the summary over every client, the export,
// and Modify's rewrite of the log beside a copy of it in 32 KB blocks.
#include "tests/dos/programs/reptime/timing_support.h"
#include "platform/runtime.h"
#include "records/change_record.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/log_change.h"
#include "records/status_file.h"
#include "reports/client_roster.h"
#include "reports/csv_export.h"
#include "reports/period_pairing.h"
#include "reports/report_collect.h"
#include "reports/report_output.h"
#include "reports/summary_print.h"
#include "reports/work_progress.h"

namespace {
DayNumber LastDay() { return DateToDayNumber(31, 12, 3999); }

void Report(const char* what, uint32_t plain, uint32_t total, uint32_t records, uint32_t extra, const char* medium,
            uint32_t status) {
    String255 line;
    line.Assign("REPTIME ");
    line.Append(what);
    AppendField(line, "records", records);
    AppendField(line, "plain", plain);
    AppendField(line, "total", total);
    AppendField(line, "extra", extra);
    line.Append(" medium ");
    line.Append(medium);
    AppendField(line, "status", status);
    line.Append(" END");
    Say(line);
}

// The summary's own loop (the pop-up's ProduceSummary without its screens, its progress line
// drawn as there) into REPORT.TXT.
void TimeSummary(uint32_t plain) {
    uint32_t started = Stamp();
    FileHandle log;
    uint32_t records = 0;
    ReportEntries entries;
    ClientRoster roster;
    ReportOutput output;
    if (OpenTimeLog(log, records) != DosError::None ||
        CreateReportEntries(entries, StoreRowsFor(records), StoreBudget) != 0 || !OpenRoster(roster) ||
        OpenReportOutput(output, "REPORT.TXT") != DosError::None) {
        Report("summary", plain, 0, records, 0, "none", 1);
        return;
    }
    BeginWork(records);
    SummaryPage summary = BeginSummary(output);
    uint32_t clients = 0, status = 0, firstClient = 0;
    for (;;) {
        RosterClient client;
        uint16_t error = 0;
        RosterStep step = NextRosterClient(roster, entries, log, true, records, 0, LastDay(), client, error);
        if (step != RosterStep::End && step != RosterStep::Client) status = 10 + uint32_t(step);
        if (step != RosterStep::Client) break;
        if (clients == 0) firstClient = Stamp() - started;
        uint32_t seconds = 0;
        PeriodWalk walk = BeginPeriodsWithin(entries, client.first, client.last, client.name, false, NothingRunning());
        PairedPeriod period;
        while (NextPeriod(walk, entries, period))
            if (period.kind == PairedKind::Interval) seconds += IntervalSeconds(period);
        PrintSummaryLine(summary, client.name, seconds);
        ++clients;
    }
    EndSummary(summary, roster.damagedRecords);
    status += CloseReportOutput(output) + entries.error;
    const char* medium = MediumName(entries.medium);
    CloseRoster(roster);
    ReleaseReportEntries(entries);
    FileClose(log);
    EndWork();
    Report("summary", plain, Stamp() - started, records, firstClient, medium, status);
}

void TimeExport(uint32_t plain) {
    uint32_t started = Stamp();
    ExportOutcome outcome = ExportPeriods("REPORT.TXT", 0, LastDay());
    uint32_t done = Stamp();
    Report("export", plain, done - started, 0, outcome.periods, "any", uint32_t(outcome.failure));
}

// A copy of the log in 32 KB blocks: the floor of a rewrite.
uint32_t BlockCopy() {
    constexpr uint16_t BlockBytes = 32768;
    FarPtr block = HeapAlloc(BlockBytes);
    FileHandle from, to;
    if (IsNil(block) || FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, from) != DosError::None) return 0;
    uint32_t started = Stamp();
    if (FileCreate("COPY.TBD", 0, to) != DosError::None) return 0;
    uint16_t read = 0, written = 0;
    while (FileReadFar(from, block, BlockBytes, read) == DosError::None && read != 0)
        if (FileWriteFar(to, block, read, written) != DosError::None || written != read) break;
    FileClose(to);
    FileClose(from);
    uint32_t copied = Stamp() - started;
    FileDelete("COPY.TBD");
    HeapFree(block, BlockBytes);
    return copied;
}

// Modify's rewrite of the log with the record in its middle moved by a second.
void TimeModify() {
    uint32_t copy = BlockCopy();
    FileHandle log;
    uint32_t records = 0;
    LogRecord middle;
    uint16_t read = 0;
    uint32_t position = 0;
    bool found = OpenTimeLog(log, records) == DosError::None &&
                 FileSeek(log, SeekFrom::Start, int32_t(records / 2 * sizeof middle), position) == DosError::None &&
                 FileRead(log, &middle, sizeof middle, read) == DosError::None && read == sizeof middle;
    FileClose(log);
    ReadStatusFile(CurrentStatus);
    LogRecord moved = middle;
    moved.eventTime = moved.eventTime == 0 ? 1 : moved.eventTime - 1;
    LogEdit edit{1, {{true, true, middle, moved}}};
    uint32_t started = Stamp();
    ChangeOutcome outcome = found ? ChangeClientLog(middle.clientName, edit, false, StatusRecord{}) : ChangeOutcome{};
    uint32_t done = Stamp();
    uint32_t status = !found ? 1 : outcome.result == ChangeResult::Made ? 0 : 100 + uint32_t(outcome.fault);
    Report("modify", copy, done - started, records, 0, "disk", status);
}
}  // namespace

bool OtherTiming(const char* mode) {
    if (mode[0] != '/' || mode[2] != 0) return false;
    uint32_t plain = 0;
    uint32_t started = Stamp();
    uint32_t records = 0;
    bool plainRead = PlainRead(records);
    plain = Stamp() - started;
    if (!plainRead) plain = 0;
    switch (mode[1] | 0x20) {
    case 's': TimeSummary(plain); return true;
    case 'e': TimeExport(plain); return true;
    case 'm': TimeModify(); return true;
    default: return false;
    }
}
