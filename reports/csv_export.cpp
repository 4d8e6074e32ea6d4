// The export's file: its lines, and the walk over every client of the names file and the log.
#include "reports/csv_export.h"
#include "reports/calendar_export.h"
#include "platform/runtime.h"
#include "records/date_time.h"
#include "reports/client_roster.h"
#include "reports/report_collect.h"
#include "reports/report_print.h"
#include "reports/work_progress.h"

namespace {
void AppendTwoDigits(CsvLine& line, int value) {
    line.Append(char('0' + value / 10 % 10));
    line.Append(char('0' + value % 10));
}

void AppendDate(CsvLine& line, DayNumber date) {
    int day, month, year;
    DayNumberToDate(date, day, month, year);
    AppendTwoDigits(line, year / 100);
    AppendTwoDigits(line, year);
    line.Append('-');
    AppendTwoDigits(line, month);
    line.Append('-');
    AppendTwoDigits(line, day);
}

// The date and the time of a moment, or two empty fields.
void AppendMoment(CsvLine& line, const LogRecord* moment) {
    line.Append(',');
    if (moment != nullptr) AppendDate(line, moment->eventDate);
    line.Append(',');
    if (moment == nullptr) return;
    // TimeToText's "hh:mm:ss" for a time of day, without walking the picture for every line.
    ClockTime time = moment->eventTime;
    if (time < 0 || time >= 86400) {
        line.Append(TimeToText(TimePicture, time));
        return;
    }
    AppendTwoDigits(line, int(time / 3600));
    line.Append(':');
    AppendTwoDigits(line, int(time / 60 % 60));
    line.Append(':');
    AppendTwoDigits(line, int(time % 60));
}

template <int Capacity>
void AppendQuoted(CsvLine& line, const PString<Capacity>& text) {
    line.Append('"');
    for (int i = 0; i < text.Length(); ++i) {
        if (text.text[i] == '"') line.Append('"');
        line.Append(text.text[i]);
    }
    line.Append('"');
}

// Hours to the nearest hundredth, a half rounded up.
void AppendDecimalHours(CsvLine& line, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    uint32_t hundredths = (seconds % 3600 * 100 + 1800) / 3600;
    if (hundredths == 100) {
        hours += 1;
        hundredths = 0;
    }
    line.AppendDecimal(int32_t(hours));
    line.Append('.');
    AppendTwoDigits(line, int(hundredths));
}

const char* NoteOf(PairedKind kind) {
    if (kind == PairedKind::StartWithoutStop) return "\"Start time with no stop\"";
    if (kind == PairedKind::StopWithoutStart) return "\"Stop time with no start\"";
    if (kind == PairedKind::Running) return "\"Running\"";
    return "";
}
}  // namespace

CsvLine CsvPeriodLine(const ClientName& client, const PairedPeriod& period, const NoteText* description) {
    CsvLine line;
    line.Clear();
    AppendQuoted(line, client);
    bool hasStart = period.kind != PairedKind::StopWithoutStart;
    bool hasStop = period.kind == PairedKind::Interval || period.kind == PairedKind::StopWithoutStart;
    AppendMoment(line, hasStart ? &period.start : nullptr);
    AppendMoment(line, hasStop ? &period.stop : nullptr);
    line.Append(',');
    if (period.kind == PairedKind::Interval) {
        uint32_t seconds = IntervalSeconds(period);
        AppendDecimalHours(line, seconds);
        line.Append(',');
        line.Append(ElapsedTimeText(seconds / 3600, seconds / 60 % 60, seconds % 60));
    } else {
        line.Append(',');
    }
    line.Append(',');
    line.Append(NoteOf(period.kind));
    line.Append(',');
    if (description != nullptr) AppendQuoted(line, *description);
    line.Append("\r\n");
    return line;
}

namespace {
// What the export holds open while it runs.
struct ExportRun {
    FileHandle log;
    bool logOpen;
    uint32_t logRecords;
    ReportEntries entries;
    ClientRoster roster;
    RunningPeriod running;
    ReportOutput output;
    bool calendar;            // an iCalendar file of the closed periods, not CSV lines
    CalendarMoment stamp;     // when the calendar was written
    ExportOutcome outcome;
};

bool Failed(ExportRun& run, ExportFailure failure, uint16_t error) {
    run.outcome.failure = failure;
    run.outcome.error = error;
    return false;
}

// One client's lines, its entries paired by the report's own walk.
bool ExportClient(ExportRun& run, const RosterClient& client) {
    if (client.cut) return Failed(run, ExportFailure::StoreFull, 0);
    PeriodWalk walk = BeginPeriodsWithin(run.entries, client.first, client.last, client.name, false, run.running);
    BeginPhase(WritingWork, uint32_t(client.last + 1u - client.first));
    PairedPeriod period;
    ClientName name = Trimmed(client.name);
    // Notes that cannot be read leave the Description fields empty.
    ClientNotes notes;
    LoadClientNotes(name, notes);
    uint64_t notesUsed = 0;
    // The steps are the entries a period took, one or two.
    uint32_t entriesRead = walk.next - 1;
    while (!WorkCancelled() && run.entries.error == 0 && NextPeriod(walk, run.entries, period)) {
        NoteText note = {};
        bool noted = FindNote(notes, NoteKeyOf(name, period), note, &notesUsed);
        if (run.calendar) {
            // A calendar holds what was worked: the periods that bill nothing stay out.
            WriteCalendarEvent(run.output, name, period, note, run.stamp);
            if (period.kind == PairedKind::Interval) ++run.outcome.periods;
        } else {
            CsvLine line = CsvPeriodLine(name, period, noted ? &note : nullptr);
            WriteText(run.output, line.text, uint16_t(line.Length()));
            ++run.outcome.periods;
        }
        StepWork(uint16_t(walk.next - 1 - entriesRead));
        entriesRead = walk.next - 1;
    }
    FreeClientNotes(notes);
    if (WorkCancelled()) return Failed(run, ExportFailure::Cancelled, 0);
    if (run.entries.error != 0) return Failed(run, ExportFailure::StoreFailed, run.entries.error);
    return run.output.error == 0 || Failed(run, ExportFailure::OutputFailed, run.output.error);
}

// Every client in the order of their keys.
void ExportClients(ExportRun& run, DayNumber fromDate, DayNumber toDate) {
    for (;;) {
        RosterClient client;
        uint16_t error = DosError::None;
        RosterStep step = NextRosterClient(run.roster, run.entries, run.log, run.logOpen, run.logRecords, fromDate,
                                           toDate, client, error);
        run.outcome.damagedRecords = run.roster.damagedRecords;
        if (step == RosterStep::End) return;
        if (step == RosterStep::ReadFailed) {
            Failed(run, ExportFailure::LogUnreadable, error);
            return;
        }
        if (step == RosterStep::StoreFailed) {
            Failed(run, ExportFailure::StoreFailed, run.entries.error);
            return;
        }
        if (step == RosterStep::Cancelled) {
            Failed(run, ExportFailure::Cancelled, 0);
            return;
        }
        if (!ExportClient(run, client)) return;
    }
}

bool OpenExport(ExportRun& run, const char* fileName) {
    uint16_t error = OpenTimeLog(run.log, run.logRecords);
    if (error != DosError::None && error != DosError::FileNotFound)
        return Failed(run, ExportFailure::LogUnreadable, error);
    run.logOpen = error == DosError::None;
    run.running = RunningFromStatusFile();
    // The line comes up before the store takes the heap: the row it covers is kept there.
    BeginWork(run.logRecords);
    BeginPhase(ReadingLogWork, run.logRecords);
    StepWork(0);
    if (!OpenRoster(run.roster)) return Failed(run, ExportFailure::NoMemory, 0);
    if (run.logOpen) {
        error = CreateReportEntries(run.entries, StoreRowsFor(run.logRecords), HeapLargestFree());
        if (error != 0) return Failed(run, ExportFailure::StoreFailed, error);
    }
    error = OpenReportOutput(run.output, fileName);
    if (error != DosError::None) return Failed(run, ExportFailure::OutputFailed, error);
    run.calendar = IsCalendarName(fileName);
    if (run.calendar) {
        run.stamp = CalendarMomentText(Today(), CurrentTime(), true);
        WriteCalendarHead(run.output);
    } else {
        WriteText(run.output, CsvHeader);
    }
    return true;
}

void CloseExport(ExportRun& run, const char* fileName, bool written) {
    uint16_t error = CloseReportOutput(run.output);
    if (written && error != DosError::None) Failed(run, ExportFailure::OutputFailed, error);
    if (written && run.outcome.failure != ExportFailure::None) FileDelete(fileName);
    ReleaseReportEntries(run.entries);
    CloseRoster(run.roster);
    if (run.logOpen) FileClose(run.log);
    EndWork();
}

ExportRun exportRun;   // out of the small stack
}  // namespace

ExportOutcome ExportPeriods(const char* fileName, DayNumber fromDate, DayNumber toDate) {
    ExportRun& run = exportRun;
    run = ExportRun{};
    bool opened = OpenExport(run, fileName);
    if (opened) ExportClients(run, fromDate, toDate);
    if (opened && run.calendar && run.outcome.failure == ExportFailure::None) WriteCalendarTail(run.output);
    CloseExport(run, fileName, opened);
    return run.outcome;
}
