// Laying out the report: page headers, interval lines with elapsed times, and the total.
#include "reports/report_print.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "reports/period_pairing.h"
#include "reports/work_progress.h"

namespace {
constexpr int32_t SecondsPerDay = 86400;
constexpr int PageWidth = 80;

void WriteAt(ReportOutput& output, int line, int column, const char* text, int length) {
    MoveTo(output, uint16_t(line), uint16_t(column));
    WriteText(output, text, uint16_t(length));
}

template <int Capacity>
void WriteAt(ReportOutput& output, int line, int column, const PString<Capacity>& text) {
    WriteAt(output, line, column, text.text, text.Length());
}

// The columns of an interval line, and the two heading lines above them.
constexpr int Columns[5] = {15, 25, 35, 45, 55};
constexpr const char* Headings[2][5] = {
    {"From", "To", "From", "To", "Elapsed"},
    {"Date", "Date", "Time", "Time", "Time"},
};

// The total's line, and under it the damaged records left out, their label ending where the
// total's does.
constexpr int TotalColumn = 40;
constexpr char TotalLabel[] = "Elapsed Time:";
constexpr char SkippedLabel[] = "Records skipped (damaged):";
constexpr int SkippedColumn = TotalColumn + int(sizeof TotalLabel) - int(sizeof SkippedLabel);
// In the elapsed column of a start or stop that has no partner.
constexpr const char* UnpairedStartText = "Start time with no stop";
constexpr const char* UnpairedStopText = "Stop time with no start";

void AppendUnsigned(ElapsedText& text, uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) text.Append(digits[--count]);
}

void AppendTwoDigits(ElapsedText& text, uint32_t value) {
    text.Append(char('0' + value / 10 % 10));
    text.Append(char('0' + value % 10));
}

}  // namespace

TimeDistance DateTimeDifference(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB) {
    if (dateA > dateB || (dateA == dateB && timeA > timeB)) {
        DayNumber date = dateA;
        dateA = dateB;
        dateB = date;
        ClockTime time = timeA;
        timeA = timeB;
        timeB = time;
    }
    TimeDistance distance;
    distance.days = uint32_t(dateB - dateA);
    if (timeB < timeA) {
        distance.days -= 1;
        timeB += SecondsPerDay;
    }
    distance.seconds = timeB - timeA;
    return distance;
}

ElapsedText ElapsedTimeText(uint32_t hours, uint32_t minutes, uint32_t seconds) {
    ElapsedText text;
    text.Clear();
    AppendUnsigned(text, hours);
    text.Append(':');
    AppendTwoDigits(text, minutes);
    text.Append(':');
    AppendTwoDigits(text, seconds);
    return text;
}

void PrintColumnHeadings(ReportOutput& output, int& line) {
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 5; ++i) {
            MoveTo(output, uint16_t(line + row), uint16_t(Columns[i]));
            WriteText(output, Headings[row][i]);
        }
    }
    line += 3;
}

void PrintPageHeader(ReportOutput& output, int& page, int& line, const ClientName& clientName) {
    page += 1;
    line += 2;
    ClientName name = Trimmed(clientName);
    WriteAt(output, line, (PageWidth - (name.Length() + 7)) / 2, name);
    WriteText(output, " Report");
    line += 2;
    ElapsedText number;
    number.Clear();
    AppendUnsigned(number, uint32_t(page));
    MoveTo(output, uint16_t(line), 10);
    WriteText(output, "Page ");
    WriteText(output, number.text, uint16_t(number.Length()));
    WriteAt(output, line, 65, DateToText(LongDatePicture, Today()));
    line += 2;
    PrintColumnHeadings(output, line);
}

namespace {
// Where the printing stands: the page and line counters, and the totals, whose minutes and
// seconds are carried into the hours only at the end.
struct ReportPage {
    ReportOutput& output;
    const ClientName& clientName;
    int page;
    int line;
    uint32_t totalHours, totalMinutes, totalSeconds;
    // The last date put into text: the lines of a day all show the same one.
    bool haveDateText;
    DayNumber textDate;
    DateText dateText;
};

const DateText& DateTextOf(ReportPage& report, DayNumber date) {
    if (!report.haveDateText || report.textDate != date) {
        report.dateText = DateToText(DatePicture, date);
        report.textDate = date;
        report.haveDateText = true;
    }
    return report.dateText;
}

bool IsStop(const LogRecord& entry) { return entry.eventLabel.Equals(StopLabel); }

// After every line of the body: past the 45th a new page with its header.
void NextLine(ReportPage& report) {
    if (++report.line > LastIntervalLine) {
        EndPage(report.output);
        report.line = 2;
        PrintPageHeader(report.output, report.page, report.line, report.clientName);
    }
}

// A line of the body put together in memory and given to the output in one piece: its bytes
// are what MoveTo and WriteText would write for the same line and columns, a move to a column
// already passed writing nothing.
struct BodyLine {
    char text[PageWidth + 64];
    uint16_t length;
    uint16_t column;   // where the next character stands
};

[[gnu::always_inline]] inline void PadTo(BodyLine& line, int column) {
    if (line.column >= column) return;
    uint16_t blanks = uint16_t(column - line.column);
    __builtin_memset(line.text + line.length, ' ', blanks);
    line.length = uint16_t(line.length + blanks);
    line.column = uint16_t(column);
}

[[gnu::always_inline]] inline void Add(BodyLine& line, const char* text, int length) {
    __builtin_memcpy(line.text + line.length, text, uint16_t(length));
    line.length = uint16_t(line.length + length);
    line.column = uint16_t(line.column + length);
}

[[gnu::always_inline]] inline void AddChar(BodyLine& line, char c) {
    line.text[line.length++] = c;
    ++line.column;
}

template <int Capacity>
[[gnu::always_inline]] inline void AddAt(BodyLine& line, int column, const PString<Capacity>& text) {
    PadTo(line, column);
    Add(line, text.text, text.Length());
}

[[gnu::always_inline]] inline void AddTwoDigits(BodyLine& line, uint32_t value) {
    AddChar(line, char('0' + value / 10));
    AddChar(line, char('0' + value % 10));
}

// The line's own CR LF pairs and blanks up to the first column.
void StartLine(const ReportPage& report, BodyLine& line, int column) {
    line.length = 0;
    line.column = report.output.column;
    for (int at = report.output.line; at < report.line; ++at) {
        AddChar(line, '\r');
        AddChar(line, '\n');
        line.column = 1;
    }
    PadTo(line, column);
}

// "hh:mm:ss", as TimeToText gives it for a time of day.
void AddTimeOfDay(BodyLine& line, int column, ClockTime time) {
    PadTo(line, column);
    if (time < 0 || time >= SecondsPerDay) {
        DateText text = TimeToText(TimePicture, time);
        Add(line, text.text, text.Length());
        return;
    }
    uint32_t seconds = uint32_t(time);
    AddTwoDigits(line, seconds / 3600);
    AddChar(line, ':');
    AddTwoDigits(line, seconds / 60 % 60);
    AddChar(line, ':');
    AddTwoDigits(line, seconds % 60);
}

// ElapsedTimeText's text.
void AddElapsed(BodyLine& line, int column, uint32_t hours, uint32_t minutes, uint32_t seconds) {
    PadTo(line, column);
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + hours % 10);
        hours /= 10;
    } while (hours != 0);
    while (count > 0) AddChar(line, digits[--count]);
    AddChar(line, ':');
    AddTwoDigits(line, minutes % 100);
    AddChar(line, ':');
    AddTwoDigits(line, seconds % 100);
}

void EndLine(ReportPage& report, BodyLine& line) {
    PutLine(report.output, line.text, line.length, uint16_t(report.line), line.column);
    NextLine(report);
}

void PrintInterval(ReportPage& report, const LogRecord& start, const LogRecord& stop) {
    BodyLine line;
    StartLine(report, line, Columns[0]);
    AddAt(line, Columns[0], DateTextOf(report, start.eventDate));
    AddAt(line, Columns[1], DateTextOf(report, stop.eventDate));
    AddTimeOfDay(line, Columns[2], start.eventTime);
    AddTimeOfDay(line, Columns[3], stop.eventTime);

    TimeDistance distance = DateTimeDifference(start.eventDate, start.eventTime, stop.eventDate, stop.eventTime);
    uint32_t seconds = uint32_t(distance.seconds), minutes = 0, hours = 0;
    if (seconds >= 3600) {
        hours = seconds / 3600;
        seconds %= 3600;
    }
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds %= 60;
    }
    uint32_t elapsedHours = 24 * distance.days + hours;
    AddElapsed(line, Columns[4], elapsedHours, minutes, seconds);
    report.totalHours += elapsedHours;
    report.totalMinutes += minutes;
    report.totalSeconds += seconds;
    EndLine(report, line);
}

// A start or stop with no partner bills nothing: its moment stands under "From" or "To", and
// in the elapsed column what it lacks, so that the user can put the log right.
void PrintUnpaired(ReportPage& report, const LogRecord& entry) {
    bool stop = IsStop(entry);
    BodyLine line;
    StartLine(report, line, Columns[stop ? 1 : 0]);
    AddAt(line, Columns[stop ? 1 : 0], DateTextOf(report, entry.eventDate));
    AddTimeOfDay(line, Columns[stop ? 3 : 2], entry.eventTime);
    PadTo(line, Columns[4]);
    const char* lacks = stop ? UnpairedStopText : UnpairedStartText;
    int length = 0;
    while (lacks[length] != 0) ++length;
    Add(line, lacks, length);
    EndLine(report, line);
}

// A period's note stands on the line under it, from the From Date column; nothing is printed
// for a period without one, so that a report of a client without notes keeps its bytes.
void PrintNote(ReportPage& report, const ClientNotes& notes, const PairedPeriod& period, uint64_t& used) {
    // A client without notes spares every period the building of its key.
    if (notes.count == 0) return;
    NoteText note;
    if (!FindNote(notes, NoteKeyOf(report.clientName, period), note, &used)) return;
    WriteAt(report.output, report.line, Columns[0], note);
    NextLine(report);
}
}  // namespace

void PrintReport(ReportOutput& output, ReportEntries& entries, PeriodWalk walk, uint32_t damagedRecords,
                 const ClientName& clientName) {
    BeginPhase(PrintingWork, walk.entryCount);
    ReportPage report{output, clientName, 0, 2, 0, 0, 0, false, 0, DateText{}};
    PrintPageHeader(output, report.page, report.line, clientName);
    // Starts and stops are paired as everywhere else (NextPeriod); the running period bills
    // nothing yet and is left out.
    PairedPeriod period;
    // Notes that cannot be read are left out; the report stands without them.
    ClientNotes notes;
    LoadClientNotes(clientName, RunningKeyOf(CurrentStatus), notes);
    uint64_t notesUsed = 0;
    uint32_t stepped = walk.next;
    while (NextPeriod(walk, entries, period)) {
        if (!StepWork(walk.next - stepped)) {
            FreeClientNotes(notes);
            return;
        }
        stepped = walk.next;
        switch (period.kind) {
        case PairedKind::Interval: PrintInterval(report, period.start, period.stop); break;
        case PairedKind::StartWithoutStop: PrintUnpaired(report, period.start); break;
        case PairedKind::StopWithoutStart: PrintUnpaired(report, period.stop); break;
        case PairedKind::Running: continue;
        }
        PrintNote(report, notes, period, notesUsed);
    }
    FreeClientNotes(notes);
    MoveTo(output, uint16_t(report.line), TotalColumn);
    WriteText(output, TotalLabel);
    uint32_t totalHours = report.totalHours, totalMinutes = report.totalMinutes, totalSeconds = report.totalSeconds;
    totalMinutes += totalSeconds / 60;
    totalSeconds %= 60;
    totalHours += totalMinutes / 60;
    totalMinutes %= 60;
    WriteAt(output, report.line, Columns[4], ElapsedTimeText(totalHours, totalMinutes, totalSeconds));
    if (damagedRecords != 0) {
        ElapsedText count;
        count.Clear();
        AppendUnsigned(count, damagedRecords);
        MoveTo(output, uint16_t(report.line + 1), SkippedColumn);
        WriteText(output, SkippedLabel);
        WriteAt(output, report.line + 1, Columns[4], count);
    }
    EndPage(output);
}
