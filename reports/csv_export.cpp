// The export's file: its lines, and the walk over every client of the names file and the log.
#include "reports/csv_export.h"
#include "reports/calendar_export.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "reports/client_roster.h"
#include "reports/report_collect.h"
#include "reports/report_print.h"
#include "reports/work_progress.h"

namespace {
// A line is put together through a cursor: each piece is stored where it stands, and the
// cursor returned stands after it.
[[gnu::always_inline]] inline char* Put(char* out, const char* text, uint16_t length) {
    __builtin_memcpy(out, text, length);
    return out + length;
}

// "00" to "99" one after the other: two digits are one copy instead of two divisions.
struct DigitPairs {
    char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
    DigitPairs pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs.text[2 * i] = char('0' + i / 10);
        pairs.text[2 * i + 1] = char('0' + i % 10);
    }
    return pairs;
}
constexpr DigitPairs TwoDigitTexts = MakeDigitPairs();

// value is below 100.
[[gnu::always_inline]] inline char* PutTwoDigits(char* out, uint16_t value) {
    return Put(out, TwoDigitTexts.text + 2 * value, 2);
}

char* PutUnsigned(char* out, uint32_t value) {
    if (value < 10) {
        *out = char('0' + value);
        return out + 1;
    }
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// :mm:ss after the hours.
char* PutMinutesSeconds(char* out, uint16_t minutes, uint16_t seconds) {
    *out = ':';
    out = PutTwoDigits(out + 1, minutes);
    *out = ':';
    return PutTwoDigits(out + 1, seconds);
}

// YYYY-MM-DD, put into text once for the lines of a day.
const char* DateTextOf(CsvClientText& client, DayNumber date) {
    if (!client.hasDate || client.date != date) {
        int day, month, year;
        DayNumberToDate(date, day, month, year);
        char* out = PutTwoDigits(client.dateText, uint16_t(year / 100 % 100));
        out = PutTwoDigits(out, uint16_t(year % 100));
        *out = '-';
        out = PutTwoDigits(out + 1, uint16_t(month));
        *out = '-';
        PutTwoDigits(out + 1, uint16_t(day));
        client.date = date;
        client.hasDate = true;
    }
    return client.dateText;
}

// The date and the time of a moment, or two empty fields.
char* PutMoment(char* out, CsvClientText& client, const LogRecord* moment) {
    *out++ = ',';
    if (moment == nullptr) {
        *out = ',';
        return out + 1;
    }
    // The ten bytes in three moves rather than ten steps of a string instruction.
    const char* date = DateTextOf(client, moment->eventDate);
    uint32_t head, middle;
    uint16_t tail;
    __builtin_memcpy(&head, date, 4);
    __builtin_memcpy(&middle, date + 4, 4);
    __builtin_memcpy(&tail, date + 8, 2);
    __builtin_memcpy(out, &head, 4);
    __builtin_memcpy(out + 4, &middle, 4);
    __builtin_memcpy(out + 8, &tail, 2);
    out += sizeof client.dateText;
    *out++ = ',';
    // TimeToText's "hh:mm:ss" for a time of day, without walking the picture for every line.
    ClockTime time = moment->eventTime;
    if (time < 0 || time >= 86400) {
        DateText text = TimeToText(TimePicture, time);
        return Put(out, text.text, uint16_t(text.Length()));
    }
    uint16_t minutes = uint16_t(uint32_t(time) / 60);
    out = PutTwoDigits(out, uint16_t(minutes / 60u));
    return PutMinutesSeconds(out, uint16_t(minutes % 60), uint16_t(uint32_t(time) - minutes * 60u));
}

// Hours to the nearest hundredth, a half rounded up, and the length as h:mm:ss
// (ElapsedTimeText's text).
char* PutLengths(char* out, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    uint16_t rest = uint16_t(seconds - hours * 3600);
    uint16_t hundredths = uint16_t((uint32_t(rest) * 100 + 1800) / 3600);
    out = PutUnsigned(out, hundredths == 100 ? hours + 1 : hours);
    *out = '.';
    out = PutTwoDigits(out + 1, hundredths == 100 ? 0 : hundredths);
    *out = ',';
    out = PutUnsigned(out + 1, hours);
    return PutMinutesSeconds(out, uint16_t(rest / 60), uint16_t(rest % 60));
}

// A name or a note in quotes, a quote inside doubled.
char* PutQuoted(char* out, const char* text, int length) {
    *out++ = '"';
    for (int i = 0; i < length; ++i) {
        if (text[i] == '"') *out++ = '"';
        *out++ = text[i];
    }
    *out = '"';
    return out + 1;
}

// A period that bills nothing says what it is.
constexpr char StartWithoutStopNote[] = "\"Start time with no stop\"";
constexpr char StopWithoutStartNote[] = "\"Stop time with no start\"";
constexpr char RunningNote[] = "\"Running\"";
}  // namespace

void BeginCsvClient(CsvClientText& client, const ClientName& name) {
    client.hasDate = false;
    client.quotedLength = uint8_t(PutQuoted(client.quoted, name.text, name.Length()) - client.quoted);
}

uint16_t BuildCsvLine(CsvClientText& client, const PairedPeriod& period, const NoteText* description, char* text) {
    char* out = Put(text, client.quoted, client.quotedLength);
    PairedKind kind = period.kind;
    out = PutMoment(out, client, kind != PairedKind::StopWithoutStart ? &period.start : nullptr);
    bool hasStop = kind == PairedKind::Interval || kind == PairedKind::StopWithoutStart;
    out = PutMoment(out, client, hasStop ? &period.stop : nullptr);
    *out++ = ',';
    if (kind == PairedKind::Interval) out = PutLengths(out, IntervalSeconds(period));
    else *out++ = ',';
    *out++ = ',';
    if (kind == PairedKind::StartWithoutStop) out = Put(out, StartWithoutStopNote, sizeof StartWithoutStopNote - 1);
    if (kind == PairedKind::StopWithoutStart) out = Put(out, StopWithoutStartNote, sizeof StopWithoutStartNote - 1);
    if (kind == PairedKind::Running) out = Put(out, RunningNote, sizeof RunningNote - 1);
    *out++ = ',';
    if (description != nullptr) out = PutQuoted(out, description->text, description->Length());
    out[0] = '\r';
    out[1] = '\n';
    return uint16_t(out + 2 - text);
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
    PeriodKey runningKey;     // the running period's, as the notes' lookup takes it
    ReportOutput output;
    bool notesFile;           // "Client.tbn" was there as the export began
    KeyedNotes keyed;         // the notes of a window of keys, read once for its clients
    bool calendar;            // an iCalendar file of the closed periods, not CSV lines
    CalendarMoment stamp;     // when the calendar was written
    ExportOutcome outcome;
    bool writing;             // the phase of writing the batch's lines has begun
    uint16_t writtenPass;     // for the batch of that pass over the log
    // Lines gather here and go to DOS a buffer at a time: a line handed to the output on its
    // own costs the output's work for every line, and a short write a DOS call.
    uint16_t gathered;
    char lines[CsvGatherBytes];
};

void WriteGathered(ExportRun& run) {
    WriteBlock(run.output, run.lines, run.gathered);
    run.gathered = 0;
}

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
    // Notes that cannot be read leave the Description fields empty.
    // Without a notes file no client has notes: looking for it once spares a DOS call a client.
    ClientNotes notes{NilFar(), 0, 0, PeriodKey{}};
    bool ownNotes = false;
    if (run.notesFile && client.last >= client.first) {
        ownNotes = !KeyedNotesOf(run.keyed, ClientKey(name), run.runningKey, notes);
        if (ownNotes) LoadClientNotes(name, run.runningKey, notes);
    }
    uint64_t notesUsed = 0;
    // The steps are the entries the periods took, one or two each, counted a few dozen at a
    // time: the line moves only every few hundred.
    constexpr uint16_t StepEntries = 64;
    uint32_t stepped = walk.next;
    bool going = !WorkCancelled();
    while (going && run.entries.error == 0 && NextPeriod(walk, run.entries, period)) {
        // A client without notes spares every period the building of its key.
        NoteText note;
        note.Clear();
        bool noted = notes.count != 0 && FindNote(notes, NoteKeyOf(name, period), note, &notesUsed);
        if (run.calendar) {
            // A calendar holds what was worked: the periods that bill nothing stay out.
            WriteCalendarEvent(run.output, name, period, note, run.stamp);
            if (period.kind == PairedKind::Interval) ++run.outcome.periods;
        } else {
            if (run.gathered > sizeof run.lines - CsvLineCapacity) WriteGathered(run);
            run.gathered = uint16_t(run.gathered +
                                    BuildCsvLine(pieces, period, noted ? &note : nullptr, run.lines + run.gathered));
            ++run.outcome.periods;
        }
        if (walk.next - stepped >= StepEntries) {
            going = StepWork(uint16_t(walk.next - stepped));
            stepped = walk.next;
        }
    }
    if (going) StepWork(uint16_t(walk.next - stepped));
    if (ownNotes) FreeClientNotes(notes);
    // The next batch's sort wants the heap: its notes are read again after it.
    if (BatchGiven(run.roster)) FreeKeyedNotes(run.keyed);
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
    const RunningPeriod& running = run.running;
    run.runningKey = RunningKey(running.running, running.key, running.startTime, running.startDate);
    // As the notes' loading takes it: only a file that is not there holds no notes.
    uint16_t attributes = 0;
    error = FileGetAttributes(DataFileName(DataFile::Notes), attributes);
    run.notesFile = error != DosError::FileNotFound && error != DosError::PathNotFound;
    BeginKeyedNotes(run.keyed, 0xFFF0u);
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
    FreeKeyedNotes(run.keyed);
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
    if (opened) WriteGathered(run);
    if (opened && run.calendar && run.outcome.failure == ExportFailure::None) WriteCalendarTail(run.output);
    CloseExport(run, fileName, opened);
    return run.outcome;
}
