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
// A line put together in a buffer of its own and given to the output in one piece.
struct LineText {
    char* text;
    uint16_t length;
};

[[gnu::always_inline]] inline void Add(LineText& line, char c) { line.text[line.length++] = c; }

[[gnu::always_inline]] inline void Add(LineText& line, const char* text, uint16_t length) {
    __builtin_memcpy(line.text + line.length, text, length);
    line.length = uint16_t(line.length + length);
}

void AddZeroTerminated(LineText& line, const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    Add(line, text, length);
}

[[gnu::always_inline]] inline void AddTwoDigits(LineText& line, uint16_t value) {
    Add(line, char('0' + value / 10 % 10));
    Add(line, char('0' + value % 10));
}

void AddUnsigned(LineText& line, uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) Add(line, digits[--count]);
}

// YYYY-MM-DD, put into text once for the lines of a day.
const char* DateTextOf(CsvClientText& client, DayNumber date) {
    if (!client.hasDate || client.date != date) {
        int day, month, year;
        DayNumberToDate(date, day, month, year);
        LineText text{client.dateText, 0};
        AddTwoDigits(text, uint16_t(year / 100 % 100));
        AddTwoDigits(text, uint16_t(year % 100));
        Add(text, '-');
        AddTwoDigits(text, uint16_t(month));
        Add(text, '-');
        AddTwoDigits(text, uint16_t(day));
        client.date = date;
        client.hasDate = true;
    }
    return client.dateText;
}

// The date and the time of a moment, or two empty fields.
void AddMoment(LineText& line, CsvClientText& client, const LogRecord* moment) {
    Add(line, ',');
    if (moment != nullptr) Add(line, DateTextOf(client, moment->eventDate), sizeof client.dateText);
    Add(line, ',');
    if (moment == nullptr) return;
    // TimeToText's "hh:mm:ss" for a time of day, without walking the picture for every line.
    ClockTime time = moment->eventTime;
    if (time < 0 || time >= 86400) {
        DateText text = TimeToText(TimePicture, time);
        Add(line, text.text, uint16_t(text.Length()));
        return;
    }
    uint32_t seconds = uint32_t(time);
    AddTwoDigits(line, uint16_t(seconds / 3600));
    Add(line, ':');
    uint16_t rest = uint16_t(seconds % 3600);
    AddTwoDigits(line, uint16_t(rest / 60));
    Add(line, ':');
    AddTwoDigits(line, uint16_t(rest % 60));
}

// Hours to the nearest hundredth, a half rounded up, and the length as h:mm:ss
// (ElapsedTimeText's text).
void AddLengths(LineText& line, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    uint16_t rest = uint16_t(seconds % 3600);
    uint16_t hundredths = uint16_t((uint32_t(rest) * 100 + 1800) / 3600);
    AddUnsigned(line, hundredths == 100 ? hours + 1 : hours);
    Add(line, '.');
    AddTwoDigits(line, hundredths == 100 ? 0 : hundredths);
    Add(line, ',');
    AddUnsigned(line, hours);
    Add(line, ':');
    AddTwoDigits(line, uint16_t(rest / 60));
    Add(line, ':');
    AddTwoDigits(line, uint16_t(rest % 60));
}

const char* NoteOf(PairedKind kind) {
    if (kind == PairedKind::StartWithoutStop) return "\"Start time with no stop\"";
    if (kind == PairedKind::StopWithoutStart) return "\"Stop time with no start\"";
    if (kind == PairedKind::Running) return "\"Running\"";
    return "";
}
}  // namespace

void BeginCsvClient(CsvClientText& client, const ClientName& name) {
    client.hasDate = false;
    LineText quoted{client.quoted, 0};
    Add(quoted, '"');
    for (int i = 0; i < name.Length(); ++i) {
        if (name.text[i] == '"') Add(quoted, '"');
        Add(quoted, name.text[i]);
    }
    Add(quoted, '"');
    client.quotedLength = uint8_t(quoted.length);
}

uint16_t BuildCsvLine(CsvClientText& client, const PairedPeriod& period, const NoteText* description,
                      char (&text)[CsvLineCapacity]) {
    LineText line{text, 0};
    Add(line, client.quoted, client.quotedLength);
    bool hasStart = period.kind != PairedKind::StopWithoutStart;
    bool hasStop = period.kind == PairedKind::Interval || period.kind == PairedKind::StopWithoutStart;
    AddMoment(line, client, hasStart ? &period.start : nullptr);
    AddMoment(line, client, hasStop ? &period.stop : nullptr);
    Add(line, ',');
    if (period.kind == PairedKind::Interval) AddLengths(line, IntervalSeconds(period));
    else Add(line, ',');
    Add(line, ',');
    AddZeroTerminated(line, NoteOf(period.kind));
    Add(line, ',');
    if (description != nullptr) {
        Add(line, '"');
        for (int i = 0; i < description->Length(); ++i) {
            if (description->text[i] == '"') Add(line, '"');
            Add(line, description->text[i]);
        }
        Add(line, '"');
    }
    Add(line, '\r');
    Add(line, '\n');
    return line.length;
}

CsvLine CsvPeriodLine(const ClientName& client, const PairedPeriod& period, const NoteText* description) {
    CsvClientText pieces;
    BeginCsvClient(pieces, client);
    CsvLine line;
    line.length = BuildCsvLine(pieces, period, description, line.text);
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
    bool writing;             // the phase of writing the batch's lines has begun
    uint16_t writtenPass;     // for the batch of that pass over the log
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
    // One phase for the clients of a batch: the line is drawn once as it begins.
    if (run.writtenPass != run.roster.passes || !run.writing) {
        BeginPhase(WritingWork, run.roster.entryCount);
        run.writtenPass = run.roster.passes;
        run.writing = true;
    }
    PairedPeriod period;
    ClientName name = Trimmed(client.name);
    CsvClientText pieces;
    BeginCsvClient(pieces, name);
    CsvLine line;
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
            line.length = BuildCsvLine(pieces, period, noted ? &note : nullptr, line.text);
            WriteText(run.output, line.text, uint16_t(line.length));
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
