// The report's text: distances between moments, elapsed times, pages of 45 intervals with
// their headers and form feeds, the total, 32-bit sums, and the output's bytes and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "reports/report_print.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

const DayNumber Dec1 = Date(2026, 12, 1);
const char* const OutPath = "C:\\OUT.TXT";

std::string ClockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The report as it should read, put together line by line and column by column.
class ExpectedReport {
public:
    void Put(int line, int column, const std::string& text) {
        std::string& l = lines_[line];
        if (l.size() < size_t(column - 1)) l.resize(size_t(column - 1), ' ');
        l += text;
    }
    // Lines 1 to 10 of a page; the intervals follow from line 11.
    void Header(const std::string& trimmedName, int page, const std::string& today) {
        Put(4, int(80 - (trimmedName.size() + 7)) / 2, trimmedName + " Report");
        Put(6, 10, "Page " + std::to_string(page));
        Put(6, 65, today);
        Put(8, 15, "From");
        Put(8, 25, "To");
        Put(8, 35, "From");
        Put(8, 45, "To");
        Put(8, 55, "Elapsed");
        Put(9, 15, "Date");
        Put(9, 25, "Date");
        Put(9, 35, "Time");
        Put(9, 45, "Time");
        Put(9, 55, "Time");
    }
    void Interval(int line, const std::string& fromDate, const std::string& toDate, const std::string& fromTime,
                  const std::string& toTime, const std::string& elapsed) {
        Put(line, 15, fromDate);
        Put(line, 25, toDate);
        Put(line, 35, fromTime);
        Put(line, 45, toTime);
        Put(line, 55, elapsed);
    }
    void Total(int line, const std::string& total) {
        Put(line, 40, "Elapsed Time:");
        Put(line, 55, total);
    }
    // A start or stop with no partner: its moment in its own columns, what it lacks after.
    void Unpaired(int line, const char* label, const std::string& date, const std::string& time) {
        bool stop = std::string(label) == StopLabel;
        Put(line, stop ? 25 : 15, date);
        Put(line, stop ? 45 : 35, time);
        Put(line, 55, stop ? "Stop time with no start" : "Start time with no stop");
    }
    void EndPage() {
        int last = lines_.empty() ? 1 : lines_.rbegin()->first;
        for (int line = 1; line <= last; ++line) {
            if (line > 1) text_ += "\r\n";
            text_ += lines_[line];
        }
        text_ += "\f";
        lines_.clear();
    }
    const std::string& Text() const { return text_; }

private:
    std::map<int, std::string> lines_;
    std::string text_;
};

class ReportPrintTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
    void TearDown() override { ReleaseReportEntries(entries); }

    void AddInterval(DayNumber fromDate, ClockTime fromTime, DayNumber toDate, ClockTime toTime) {
        records.push_back(LogEvent("ACME", StartLabel, fromDate, fromTime));
        records.push_back(LogEvent("ACME", StopLabel, toDate, toTime));
    }

    // Prints the records as the sorted entries to the named output ("" for the printer) and
    // returns what reached it.
    std::string Print(const char* clientName, const char* output = OutPath) {
        EXPECT_EQ(CreateReportEntries(entries, uint16_t(records.size() + 1), 32000), 0);
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(PutEntry(entries, uint16_t(i + 1), ReportEntry{records[i], uint16_t(i + 1)}));
        ReportRequest request = DefaultReportRequest();
        request.clientName.Assign(clientName);
        ReportOutput out;
        EXPECT_EQ(OpenReportOutput(out, output), 0);
        PeriodWalk walk = BeginPeriods(entries, Selection{uint16_t(records.size()), damaged}, request, running);
        PrintReport(out, entries, walk, damaged, request.clientName);
        EXPECT_EQ(CloseReportOutput(out), 0);
        ReleaseReportEntries(entries);
        if (output[0] == 0) return HostPrinterOutput();
        std::vector<uint8_t> bytes = HostReadFile(output);
        return std::string(bytes.begin(), bytes.end());
    }

    // The status file says Acme's time runs since that moment.
    void RunsSince(DayNumber date, ClockTime time) {
        StatusRecord status{};
        status.clientName.Assign("acme ");
        status.eventDate = date;
        status.eventTime = time;
        status.running = 1;
        running = RunningPeriodOf(status);
    }

    std::vector<LogRecord> records;
    uint32_t damaged = 0;   // records the collection left out
    RunningPeriod running = NothingRunning();   // what the status file says
    ReportEntries entries{};
};

TEST_F(ReportPrintTest, TheDistanceBetweenTwoMomentsIsAbsolute) {
    struct Case {
        const char* name;
        DayNumber dateA;
        ClockTime timeA;
        DayNumber dateB;
        ClockTime timeB;
        uint32_t days;
        int32_t seconds;
    };
    const Case cases[] = {
        {"same day", Dec1, Time(9, 0, 0), Dec1, Time(10, 30, 15), 0, 5415},
        {"across midnight", Dec1, Time(23, 30, 0), Dec1 + 1, Time(0, 15, 0), 0, 2700},
        {"stop before start", Dec1 + 1, Time(0, 15, 0), Dec1, Time(23, 30, 0), 0, 2700},
        {"two days and an hour", Dec1, Time(8, 0, 0), Dec1 + 2, Time(9, 0, 0), 2, 3600},
        {"one second short of a day", Dec1, Time(12, 0, 0), Dec1 + 1, Time(11, 59, 59), 0, 86399},
        {"equal moments", Dec1, 5, Dec1, 5, 0, 0},
        {"later time on the same day first", Dec1, 100, Dec1, 40, 0, 60},
        {"more days than 16 bits count", Date(1800, 1, 1), 0, Date(2026, 1, 1), 1, 82545, 1},
    };
    for (const Case& c : cases) {
        TimeDistance d = DateTimeDifference(c.dateA, c.timeA, c.dateB, c.timeB);
        EXPECT_EQ(d.days, c.days) << c.name;
        EXPECT_EQ(d.seconds, c.seconds) << c.name;
    }
}

TEST_F(ReportPrintTest, ElapsedTimesHaveUnpaddedHoursAndTwoDigitMinutesAndSeconds) {
    struct Case {
        uint32_t hours, minutes, seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "0:00:00"},    {0, 5, 7, "0:05:07"},      {1, 0, 0, "1:00:00"},
        {0, 1, 0, "0:01:00"},    {0, 0, 59, "0:00:59"},     {49, 0, 0, "49:00:00"},
        {23, 59, 59, "23:59:59"}, {40000, 0, 1, "40000:00:01"}, {4000000000u, 10, 0, "4000000000:10:00"},
    };
    for (const Case& c : cases) EXPECT_TRUE(ElapsedTimeText(c.hours, c.minutes, c.seconds).Equals(c.text)) << c.text;
}

TEST_F(ReportPrintTest, IntervalLinesShowTheirMomentsAndElapsedTimes) {
    AddInterval(Dec1, Time(9, 0, 0), Dec1, Time(10, 0, 0));           // exactly an hour
    AddInterval(Dec1, Time(11, 0, 0), Dec1, Time(11, 1, 0));          // exactly a minute
    AddInterval(Dec1, Time(12, 0, 0), Dec1, Time(12, 0, 59));         // 59 seconds
    AddInterval(Dec1, Time(23, 30, 0), Dec1 + 1, Time(0, 15, 0));     // across midnight
    AddInterval(Dec1 + 3, Time(8, 0, 0), Dec1 + 5, Time(9, 0, 0));    // two days and an hour
    AddInterval(Dec1 + 6, Time(17, 0, 0), Dec1 + 6, Time(16, 54, 53)); // stopped before it started
    records.push_back(LogEvent("ACME", StartLabel, Dec1 + 7, Time(8, 0, 0)));   // still running: left out
    RunsSince(Dec1 + 7, Time(8, 0, 0));
    ExpectedReport expected;
    expected.Header("Acme", 1, "12/22/2026");
    expected.Interval(11, "12/01/26", "12/01/26", "09:00:00", "10:00:00", "1:00:00");
    expected.Interval(12, "12/01/26", "12/01/26", "11:00:00", "11:01:00", "0:01:00");
    expected.Interval(13, "12/01/26", "12/01/26", "12:00:00", "12:00:59", "0:00:59");
    expected.Interval(14, "12/01/26", "12/02/26", "23:30:00", "00:15:00", "0:45:00");
    expected.Interval(15, "12/04/26", "12/06/26", "08:00:00", "09:00:00", "49:00:00");
    expected.Interval(16, "12/07/26", "12/07/26", "17:00:00", "16:54:53", "0:05:07");
    expected.Total(17, "50:52:06");
    expected.EndPage();
    EXPECT_EQ(Print("Acme"), expected.Text());
}

// The sorted entries of one day, told by label and hour; each expected line is an interval
// "9-10", or an unpaired "S9" (start) or "E11" (stop). The status file says Acme runs since
// the hour runningSince (-1: nothing runs).
TEST_F(ReportPrintTest, AStartOpensAPeriodAndOnlyTheNextStopClosesIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> entries;
        int runningSince;
        std::vector<std::string> lines;
        const char* total;
    };
    const char* S = StartLabel;
    const char* E = StopLabel;
    const Case cases[] = {
        {"a stray stop between two periods", {{S, 9}, {E, 10}, {E, 11}, {S, 13}, {E, 14}}, -1,
         {"9-10", "E11", "13-14"}, "2:00:00"},
        {"a start while one is open", {{S, 9}, {S, 10}, {E, 11}}, -1, {"S9", "10-11"}, "1:00:00"},
        {"the first stop of the selection is left out: its start lies before the range",
         {{E, 8}, {S, 9}, {E, 10}}, -1, {"9-10"}, "1:00:00"},
        {"two stops in a row", {{S, 9}, {E, 10}, {E, 11}, {E, 12}}, -1, {"9-10", "E11", "E12"}, "1:00:00"},
        {"an open start before the running one", {{S, 9}, {E, 10}, {S, 11}, {S, 12}}, 12, {"9-10", "S11"}, "1:00:00"},
        {"the last start while nothing runs", {{S, 9}, {E, 10}, {S, 11}, {S, 12}}, -1,
         {"9-10", "S11", "S12"}, "1:00:00"},
        {"the last start while another moment runs", {{S, 9}, {E, 10}, {S, 11}}, 10, {"9-10", "S11"}, "1:00:00"},
        {"the start the status names need not be the last", {{S, 9}, {S, 10}}, 9, {"S10"}, "0:00:00"},
        {"a start the status names that has its stop", {{S, 9}, {E, 10}}, 9, {"9-10"}, "1:00:00"},
        {"only stops: all come before the first start", {{E, 9}, {E, 10}}, -1, {}, "0:00:00"},
        {"stops before the first start are left out, a stop after a stop later is kept",
         {{E, 7}, {E, 8}, {S, 9}, {E, 10}, {E, 11}}, -1, {"9-10", "E11"}, "1:00:00"},
        {"only the running start", {{S, 9}}, 9, {}, "0:00:00"},
        {"only a start, nothing running", {{S, 9}}, -1, {"S9"}, "0:00:00"},
        {"well formed", {{S, 9}, {E, 10}, {S, 11}, {E, 13}}, 13, {"9-10", "11-13"}, "3:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        running = NothingRunning();
        if (c.runningSince >= 0) RunsSince(Dec1, Time(c.runningSince, 0, 0));
        records.clear();
        for (const auto& entry : c.entries) records.push_back(LogEvent("ACME", entry.first, Dec1, Time(entry.second, 0, 0)));
        ExpectedReport expected;
        expected.Header("Acme", 1, "12/22/2026");
        int line = 11;
        for (const std::string& l : c.lines) {
            size_t dash = l.find('-');
            if (dash == std::string::npos) {
                int hour = std::stoi(l.substr(1));
                expected.Unpaired(line++, l[0] == 'E' ? E : S, "12/01/26", ClockText(hour * 3600));
            } else {
                int from = std::stoi(l.substr(0, dash)), to = std::stoi(l.substr(dash + 1));
                expected.Interval(line++, "12/01/26", "12/01/26", ClockText(from * 3600), ClockText(to * 3600),
                                  std::to_string(to - from) + ":00:00");
            }
        }
        expected.Total(line, c.total);
        expected.EndPage();
        EXPECT_EQ(Print("Acme"), expected.Text());
    }
}

TEST_F(ReportPrintTest, UnpairedLinesTakeTheirPlaceOnThePage) {
    // 44 intervals, then a stray stop on line 55 and the next interval on page 2.
    for (int i = 0; i < 44; ++i) AddInterval(Dec1, i * 60, Dec1, i * 60 + 1);
    records.push_back(LogEvent("ACME", StopLabel, Dec1, Time(20, 0, 0)));
    AddInterval(Dec1, Time(21, 0, 0), Dec1, Time(21, 0, 5));
    std::string text = Print("Acme");
    std::string strayLine = std::string(24, ' ') + "12/01/26" + std::string(12, ' ') + "20:00:00  Stop time with no start";
    size_t firstFormFeed = text.find('\f');
    size_t stray = text.find(strayLine);
    ASSERT_NE(stray, std::string::npos);
    EXPECT_LT(stray, firstFormFeed);
    EXPECT_EQ(text.compare(firstFormFeed - strayLine.size(), strayLine.size(), strayLine), 0) << "line 55";
    EXPECT_GT(text.find("21:00:00  21:00:05  0:00:05"), firstFormFeed);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    EXPECT_NE(text.find("Elapsed Time:  0:00:49\f"), std::string::npos);
}

TEST_F(ReportPrintTest, DamagedRecordsAreCountedUnderTheTotal) {
    AddInterval(Dec1, Time(9, 0, 0), Dec1, Time(10, 0, 0));
    for (uint32_t count : {0u, 1u, 70000u}) {
        SCOPED_TRACE(count);
        HostReset();
        damaged = count;
        ExpectedReport expected;
        expected.Header("Acme", 1, "12/22/2026");
        expected.Interval(11, "12/01/26", "12/01/26", "09:00:00", "10:00:00", "1:00:00");
        expected.Total(12, "1:00:00");
        if (count != 0) {
            expected.Put(13, 27, "Records skipped (damaged):");
            expected.Put(13, 55, std::to_string(count));
        }
        expected.EndPage();
        EXPECT_EQ(Print("Acme"), expected.Text());
    }
}

TEST_F(ReportPrintTest, PagesHoldFortyFiveIntervalsEachUnderAFullHeader) {
    struct Case {
        int intervals;
        int pages;
        int totalLine;
    };
    const Case cases[] = {{0, 1, 11}, {44, 1, 55}, {45, 2, 11}, {46, 2, 12}, {90, 3, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.intervals) + " intervals");
        HostReset();
        records.clear();
        ExpectedReport expected;
        int page = 1, line = 11;
        expected.Header("Acme", page, "12/22/2026");
        for (int i = 0; i < c.intervals; ++i) {
            AddInterval(Dec1, i * 60, Dec1, i * 60 + 1);
            expected.Interval(line, "12/01/26", "12/01/26", ClockText(i * 60), ClockText(i * 60 + 1), "0:00:01");
            if (++line > 55) {
                expected.EndPage();
                expected.Header("Acme", ++page, "12/22/2026");
                line = 11;
            }
        }
        std::string total = "0:" + std::string(c.intervals < 60 ? "00:" : "01:");
        total += (c.intervals % 60 < 10 ? "0" : "") + std::to_string(c.intervals % 60);
        expected.Total(line, total);
        expected.EndPage();
        EXPECT_EQ(page, c.pages);
        EXPECT_EQ(line, c.totalLine);
        std::string text = Print("Acme");
        EXPECT_EQ(text, expected.Text());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), c.pages);
        EXPECT_EQ(text.back(), '\f');
    }
}

TEST_F(ReportPrintTest, MinutesAndSecondsCarryIntoTheTotalOnlyAtTheEnd) {
    struct Case {
        int intervals;
        ClockTime length;
        const char* total;
    };
    // 600 x 59 seconds sums to 35,400 seconds: beyond a 16-bit total.
    const Case cases[] = {{30, 59, "0:29:30"}, {600, 59, "9:50:00"}, {3, 3599, "2:59:57"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        HostReset();
        records.clear();
        for (int i = 0; i < c.intervals; ++i) AddInterval(Dec1, Time(1, 0, 0), Dec1, Time(1, 0, 0) + c.length);
        std::string text = Print("Acme");
        std::string last = "Elapsed Time:  " + std::string(c.total) + "\f";
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last);
    }
}

TEST_F(ReportPrintTest, LongIntervalsAndTotalsStayRightBeyondSixteenBits) {
    AddInterval(Date(2020, 1, 1), Time(0, 0, 0), Date(2023, 11, 1), Time(1, 0, 0));   // 1400 days and an hour
    AddInterval(Date(2000, 1, 1), Time(0, 0, 0), Date(2002, 4, 13), Time(8, 0, 0));   // 833 days and 8 hours
    std::string text = Print("Acme");
    EXPECT_NE(text.find("33601:00:00"), std::string::npos);
    EXPECT_NE(text.find("20000:00:00"), std::string::npos);
    EXPECT_NE(text.find("Elapsed Time:  53601:00:00\f"), std::string::npos);
}

TEST_F(ReportPrintTest, TheTitleIsCentredOnTheTrimmedName) {
    struct Case {
        const char* name;
        const char* trimmed;
        int column;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", 24},
        {"Acme", "Acme", 34},
        {"  Acme co\t ", "Acme co", 33},
        {"", "", 36},
    };
    for (const Case& c : cases) {
        HostReset();
        std::string text = Print(c.name);
        std::string title = std::string(size_t(c.column - 1), ' ') + c.trimmed + " Report\r\n";
        EXPECT_EQ(text.substr(6, title.size()), title) << c.name;
    }
}

TEST_F(ReportPrintTest, TheHeaderDateHasAllFourDigitsOfTheYear) {
    HostSetClock(2003, 1, 5, 9, 0, 0);
    std::string text = Print("Acme");
    EXPECT_NE(text.find("Page 1" + std::string(49, ' ') + "01/05/2003\r\n"), std::string::npos);
}

TEST_F(ReportPrintTest, ThePrinterGetsTheSameBytesAsAFile) {
    AddInterval(Dec1, Time(9, 0, 0), Dec1, Time(17, 30, 0));
    for (int i = 0; i < 50; ++i) AddInterval(Dec1 + 1, Time(0, i, 0), Dec1 + 1, Time(1, i, 0));
    std::string file = Print("Acme");
    std::string printer = Print("Acme", "");
    EXPECT_EQ(printer, file);
}

TEST_F(ReportPrintTest, TheOutputIsReadyByWhatDosSays) {
    ReportOutput file, printer;
    ASSERT_EQ(OpenReportOutput(file, OutPath), 0);
    EXPECT_TRUE(OutputReady(file));
    ASSERT_EQ(OpenReportOutput(printer, " \t "), 0);
    EXPECT_EQ(printer.handle, StandardPrinterHandle);
    EXPECT_TRUE(OutputReady(printer));
    HostSetPrinterReady(false);
    EXPECT_FALSE(OutputReady(printer));
    EXPECT_TRUE(OutputReady(file)) << "a disk file is always ready";
    WriteText(file, "x");
    EXPECT_TRUE(OutputReady(file));
    EXPECT_EQ(CloseReportOutput(file), 0);
    EXPECT_FALSE(OutputReady(file)) << "a closed handle answers nothing";
    EXPECT_EQ(CloseReportOutput(printer), 0);
    EXPECT_EQ(FreeHandles(), 15) << "the standard printer handle is never closed";
    EXPECT_EQ(FileClose(StandardPrinterHandle), 0);
}

// The output's block: a heap block when the heap has room for one, else its own 512 bytes.
uint16_t BlockOf(const ReportOutput& out) { return IsNil(out.heapBlock) ? OutputBlockBytes : OutputHeapBlockBytes; }

TEST_F(ReportPrintTest, TheTextGoesOutInBlocksAndTheRestAtTheClose) {
    for (bool heapFull : {false, true}) {
        SCOPED_TRACE(heapFull ? "no heap for a block" : "a heap block");
        HostReset();
        uint32_t heapBefore = HeapLargestFree();
        FarPtr filler = heapFull ? HeapAlloc(heapBefore) : NilFar();
        ReportOutput out;
        ASSERT_EQ(OpenReportOutput(out, OutPath), 0);
        EXPECT_EQ(BlockOf(out), heapFull ? OutputBlockBytes : OutputHeapBlockBytes);
        const std::string text(BlockOf(out) + 100, 'a');
        MoveTo(out, 2, 3);   // CR LF, then two blanks
        WriteText(out, text.c_str(), uint16_t(text.size()));
        EXPECT_EQ(HostReadFile(OutPath).size(), BlockOf(out)) << "one whole block so far";
        EndPage(out);
        EXPECT_EQ(CloseReportOutput(out), 0);
        std::vector<uint8_t> bytes = HostReadFile(OutPath);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\r\n  " + text + "\f");
        if (heapFull) HeapFree(filler, heapBefore);
        EXPECT_EQ(HeapLargestFree(), heapBefore) << "the block is given back at the close";
    }
}

TEST_F(ReportPrintTest, AfterAFailedWriteNothingMoreIsWritten) {
    ReportOutput out;
    ASSERT_EQ(OpenReportOutput(out, OutPath), 0);
    const std::string a(BlockOf(out), 'a'), b(BlockOf(out), 'b');
    MoveTo(out, 2, 3);   // CR LF, then two blanks
    HostFailFileOperation(2, DosError::WriteFault);   // the second block
    WriteText(out, a.c_str(), uint16_t(a.size()));
    WriteText(out, b.c_str(), uint16_t(b.size()));
    WriteText(out, "cd");
    MoveTo(out, 5, 1);
    EndPage(out);
    EXPECT_EQ(out.error, DosError::WriteFault);
    EXPECT_EQ(CloseReportOutput(out), DosError::WriteFault);
    std::vector<uint8_t> bytes = HostReadFile(OutPath);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\r\n  " + a.substr(4));
    EXPECT_EQ(FreeHandles(), 15) << "the file is closed all the same";
}

// A caller's block goes out after what is pending, in order; after a failed write no more.
TEST_F(ReportPrintTest, ACallersBlockFollowsThePendingTextAndStopsAtAFailure) {
    ReportOutput out;
    ASSERT_EQ(OpenReportOutput(out, OutPath), 0);
    const std::string block(3000, 'b');
    WriteText(out, "head");
    WriteBlock(out, block.c_str(), uint16_t(block.size()));
    WriteText(out, "tail");
    EXPECT_EQ(CloseReportOutput(out), 0);
    std::vector<uint8_t> bytes = HostReadFile(OutPath);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "head" + block + "tail");

    ASSERT_EQ(OpenReportOutput(out, OutPath), 0);
    HostFailFileOperation(1, DosError::WriteFault);   // the block's own write
    WriteBlock(out, block.c_str(), uint16_t(block.size()));
    WriteText(out, "tail");
    EXPECT_EQ(CloseReportOutput(out), DosError::WriteFault);
    EXPECT_TRUE(HostReadFile(OutPath).empty()) << "nothing is written after the failure";
}

}  // namespace
