// Laying out the report: page headers, interval lines with elapsed times, and the total.
#include "reports/report_print.h"
#include "records/date_time.h"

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

void PrintReport(ReportOutput& output, ReportEntries& entries, uint16_t entryCount, const ClientName& clientName) {
    int line = 2, page = 0;
    PrintPageHeader(output, page, line, clientName);
    // Minutes and seconds are carried into the hours only at the end.
    uint32_t totalHours = 0, totalMinutes = 0, totalSeconds = 0;
    for (uint32_t i = 1; i + 1 <= entryCount; i += 2) {
        LogRecord start, stop;
        GetEntry(entries, uint16_t(i), start);
        GetEntry(entries, uint16_t(i + 1), stop);
        WriteAt(output, line, Columns[0], DateToText(DatePicture, start.eventDate));
        WriteAt(output, line, Columns[1], DateToText(DatePicture, stop.eventDate));
        WriteAt(output, line, Columns[2], TimeToText(TimePicture, start.eventTime));
        WriteAt(output, line, Columns[3], TimeToText(TimePicture, stop.eventTime));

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
        WriteAt(output, line, Columns[4], ElapsedTimeText(elapsedHours, minutes, seconds));
        totalHours += elapsedHours;
        totalMinutes += minutes;
        totalSeconds += seconds;

        if (++line > LastIntervalLine) {
            EndPage(output);
            line = 2;
            PrintPageHeader(output, page, line, clientName);
        }
    }
    MoveTo(output, uint16_t(line), 40);
    WriteText(output, "Elapsed Time:");
    totalMinutes += totalSeconds / 60;
    totalSeconds %= 60;
    totalHours += totalMinutes / 60;
    totalMinutes %= 60;
    WriteAt(output, line, Columns[4], ElapsedTimeText(totalHours, totalMinutes, totalSeconds));
    EndPage(output);
}
