// The export: its lines for each kind of period, the file for a log of several clients, what a
// bad argument or a failing disk gives, and totals that agree with the report's.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "command_test_support.h"
#include "platform/kit/kit_start.h"
#include "records/period_notes.h"
#include "reports/csv_export.h"
#include "records/client_key.h"
#include "reports/report_command.h"
#include "report_test_support.h"
#include "shell/command_line.h"

namespace {
using namespace report_test;

PairedPeriod MakePeriod(PairedKind kind, DayNumber startDate, ClockTime startTime, DayNumber stopDate, ClockTime stopTime) {
    PairedPeriod period{};
    period.kind = kind;
    period.start = LogEvent("ACME", StartLabel, startDate, startTime);
    period.stop = LogEvent("ACME", StopLabel, stopDate, stopTime);
    return period;
}

ClientName Name(const char* text) {
    ClientName name;
    name.Assign(text);
    return name;
}

std::string Text(const CsvLine& line) { return std::string(line.text, size_t(line.Length())); }

TEST(CsvPeriodLine, EachKindOfPeriodHasItsFieldsAndTheNameIsQuoted) {
    const DayNumber d = Date(2026, 11, 3), next = Date(2026, 11, 4);
    struct Case {
        const char* name;
        PairedPeriod period;
        std::string line;
    } cases[] = {
        {"Acme", MakePeriod(PairedKind::Interval, d, Time(9, 15, 30), d, Time(10, 0, 0)),
         "\"Acme\",2026-11-03,09:15:30,2026-11-03,10:00:00,0.74,0:44:30,,\r\n"},
        {"Night \"Owl\" Ltd", MakePeriod(PairedKind::Interval, d, Time(23, 30, 0), next, Time(1, 0, 0)),
         "\"Night \"\"Owl\"\" Ltd\",2026-11-03,23:30:00,2026-11-04,01:00:00,1.50,1:30:00,,\r\n"},
        {"A,B", MakePeriod(PairedKind::Interval, d, Time(8, 0, 0), Date(2026, 11, 6), Time(9, 0, 0)),
         "\"A,B\",2026-11-03,08:00:00,2026-11-06,09:00:00,73.00,73:00:00,,\r\n"},
        {"\"", MakePeriod(PairedKind::Interval, d, Time(8, 0, 0), d, Time(8, 0, 17)),
         "\"\"\"\",2026-11-03,08:00:00,2026-11-03,08:00:17,0.00,0:00:17,,\r\n"},
        {"Round", MakePeriod(PairedKind::Interval, d, Time(8, 0, 0), d, Time(8, 0, 18)),
         "\"Round\",2026-11-03,08:00:00,2026-11-03,08:00:18,0.01,0:00:18,,\r\n"},
        {"Carry", MakePeriod(PairedKind::Interval, d, Time(8, 0, 0), d, Time(9, 59, 42)),
         "\"Carry\",2026-11-03,08:00:00,2026-11-03,09:59:42,2.00,1:59:42,,\r\n"},
        {"Zero", MakePeriod(PairedKind::Interval, d, Time(8, 0, 0), d, Time(8, 0, 0)),
         "\"Zero\",2026-11-03,08:00:00,2026-11-03,08:00:00,0.00,0:00:00,,\r\n"},
        {"Acme", MakePeriod(PairedKind::StartWithoutStop, d, Time(9, 0, 0), 0, 0),
         "\"Acme\",2026-11-03,09:00:00,,,,,\"Start time with no stop\",\r\n"},
        {"Acme", MakePeriod(PairedKind::StopWithoutStart, 0, 0, next, Time(17, 5, 9)),
         "\"Acme\",,,2026-11-04,17:05:09,,,\"Stop time with no start\",\r\n"},
        {"Acme", MakePeriod(PairedKind::Running, Date(1999, 12, 31), Time(23, 59, 59), 0, 0),
         "\"Acme\",1999-12-31,23:59:59,,,,,\"Running\",\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(CsvPeriodLine(Name(c.name), c.period)), c.line) << c.line;
}

// The Description field is the note, quoted as a name is: the longest name and note of
// nothing but quotes fit the line whole.
TEST(CsvPeriodLine, ANotesDescriptionIsTheLastFieldQuotedAsNamesAre) {
    const DayNumber d = Date(2026, 11, 3);
    PairedPeriod period = MakePeriod(PairedKind::Interval, d, Time(9, 0, 0), d, Time(10, 0, 0));
    NoteText note;
    note.Assign("Review, \"v2\"");
    EXPECT_EQ(Text(CsvPeriodLine(Name("Acme"), period, &note)),
              "\"Acme\",2026-11-03,09:00:00,2026-11-03,10:00:00,1.00,1:00:00,,\"Review, \"\"v2\"\"\"\r\n");
    NoteText quotes;
    quotes.Assign(std::string(NoteCapacity, '"').c_str());
    std::string line = Text(CsvPeriodLine(Name(std::string(ClientNameCapacity, '"').c_str()),
                                          MakePeriod(PairedKind::StartWithoutStop, d, Time(9, 0, 0), 0, 0), &quotes));
    EXPECT_EQ(line, "\"" + std::string(2 * ClientNameCapacity, '"') + "\",2026-11-03,09:00:00,,,,,\"Start time with no stop\",\"" +
                        std::string(2 * NoteCapacity, '"') + "\"\r\n");
}

std::string FileText(const char* path) {
    std::vector<uint8_t> bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteClients(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        ClientRecord record{};
        record.clientName.Assign(name.c_str());
        record.entryFlag = 1;
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), at, at + sizeof record);
    }
    HostWriteFile("C:\\CLIENT.TBP", bytes);
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/e");
        HostSetArguments(arguments);
        return RunCommandLine();
    }
};

const std::string Header =
    "\"Client\",\"Start date\",\"Start time\",\"Stop date\",\"Stop time\",\"Hours\",\"Length\",\"Note\",\"Description\"\r\n";

// Two listed clients in stored spelling and one the names file lacks; an out-of-order log,
// a leading stop, a start after a start, a damaged date, and a last start with no stop.
void WriteFixture() {
    const DayNumber d1 = Date(2026, 3, 2), d2 = Date(2026, 3, 3);
    WriteClients({"beta Works", "Acme"});
    WriteTimeLog({
        LogEvent("ACME", StopLabel, d1, Time(7, 0, 0)),    // before any start: left out
        LogEvent("BETA WORKS", StartLabel, d1, Time(8, 0, 0)),
        LogEvent("ACME", StartLabel, d1, Time(9, 0, 0)),
        LogEvent("BETA WORKS", StopLabel, d1, Time(9, 30, 0)),
        LogEvent("ACME", StopLabel, d1, Time(10, 30, 15)),
        LogEvent("GONE", StartLabel, d1, Time(11, 0, 0)),
        LogEvent("ACME", StartLabel, d2, Time(0, 15, 0)),    // logged out of order
        LogEvent("ACME", StartLabel, d1, Time(23, 30, 0)),
        LogEvent("GONE", StopLabel, d1, Time(12, 0, 0)),
        LogEvent("ACME", StopLabel, d2, Time(1, 0, 0)),
        LogEvent("BETA WORKS", StartLabel, -7, Time(1, 0, 0)),   // damaged: left out
        LogEvent("BETA WORKS", StartLabel, d2, Time(8, 0, 0)),
    });
}

TEST_F(ExportTest, EveryClientsPeriodsInTimeOrderUnderTheHeader) {
    // beta Works' last start is "Running" only when Client.tbr says so: its client (in any
    // spelling) and its start moment, with the running flag set, in a whole record.
    const DayNumber d2 = Date(2026, 3, 3);
    const std::string startNoStop = "\"Start time with no stop\"", running = "\"Running\"";
    const struct {
        const char* name;
        std::vector<uint8_t> status;   // empty: no Client.tbr
        std::string note;
    } cases[] = {
        {"no Client.tbr", {}, startNoStop},
        {"beta Works runs since that start", StatusBytes(" BETA works", Time(8, 0, 0), d2, 1), running},
        {"beta Works stopped at that moment", StatusBytes("beta Works", Time(8, 0, 0), d2, 0), startNoStop},
        {"beta Works runs since another moment", StatusBytes("beta Works", Time(8, 0, 1), d2, 1), startNoStop},
        {"another client runs", StatusBytes("Acme", Time(8, 0, 0), d2, 1), startNoStop},
        {"Client.tbr is cut short", [] {
             std::vector<uint8_t> bytes = StatusBytes("beta Works", Time(8, 0, 0), Date(2026, 3, 3), 1);
             bytes.resize(38);
             return bytes;
         }(), startNoStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteFixture();
        if (!c.status.empty()) HostWriteFile("C:\\CLIENT.TBR", c.status);
        EXPECT_EQ(Run({"out.csv"}), 0);
        EXPECT_EQ(FileText("C:\\OUT.CSV"),
                  Header +
                  "\"Acme\",2026-03-02,09:00:00,2026-03-02,10:30:15,1.50,1:30:15,,\r\n"
                  "\"Acme\",2026-03-02,23:30:00,,,,,\"Start time with no stop\",\r\n"
                  "\"Acme\",2026-03-03,00:15:00,2026-03-03,01:00:00,0.75,0:45:00,,\r\n"
                  "\"beta Works\",2026-03-02,08:00:00,2026-03-02,09:30:00,1.50,1:30:00,,\r\n"
                  "\"beta Works\",2026-03-03,08:00:00,,,,," + c.note + ",\r\n"
                  "\"GONE\",2026-03-02,11:00:00,2026-03-02,12:00:00,1.00,1:00:00,,\r\n");
        EXPECT_EQ(HostStandardOutput(), "6 periods written to out.csv, records skipped (damaged): 1\r\n");
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
        EXPECT_EQ(FreeHandles(), 15) << "every file is closed";
    }
}

// README.md's sample of the file, read from the README itself: the lines between the opening
// fence after "The file has a header line" and the closing one.
std::string ReadmeSample() {
    std::ifstream readme(std::string(CHRONEX_SOURCE_DIR) + "/README.md");
    std::string line, sample;
    bool seen = false, inside = false;
    while (std::getline(readme, line)) {
        if (line.find("The file has a header line") != std::string::npos) seen = true;
        else if (seen && line == "```") {
            if (inside) break;
            inside = true;
        } else if (inside) {
            sample += line + "\r\n";
        }
    }
    return sample;
}

TEST_F(ExportTest, TheReadmeSampleIsWhatTheExportWrites) {
    WriteClients({"Acme Ltd", "Bob's Bikes"});
    const DayNumber m2 = Date(2026, 3, 2), m3 = Date(2026, 3, 3), m4 = Date(2026, 3, 4), m5 = Date(2026, 3, 5),
                    m6 = Date(2026, 3, 6);
    WriteTimeLog({
        LogEvent("ACME LTD", StartLabel, m2, Time(23, 30, 0)), LogEvent("ACME LTD", StopLabel, m3, Time(0, 15, 0)),
        LogEvent("ACME LTD", StartLabel, m4, Time(9, 0, 0)), LogEvent("ACME LTD", StartLabel, m4, Time(13, 0, 0)),
        LogEvent("ACME LTD", StopLabel, m4, Time(17, 30, 0)), LogEvent("BOB'S BIKES", StartLabel, m5, Time(8, 0, 0)),
        LogEvent("BOB'S BIKES", StopLabel, m5, Time(12, 0, 0)), LogEvent("BOB'S BIKES", StopLabel, m5, Time(17, 0, 0)),
        LogEvent("BOB'S BIKES", StartLabel, m6, Time(8, 0, 0)),
    });
    HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Bob's Bikes", Time(8, 0, 0), m6, 1));
    std::vector<uint8_t> notes;
    for (const auto& [client, start, stop, date, text] :
         {std::tuple<const char*, ClockTime, ClockTime, DayNumber, const char*>{
              "ACME LTD", Time(13, 0, 0), Time(17, 30, 0), m4, "Design review, \"phase 2\""},
          {"BOB'S BIKES", Time(8, 0, 0), -1, m6, "Wheel rebuilds"}}) {
        NoteRecord note = {};
        note.period.client.Assign(client);
        note.period.startTime = start;
        note.period.startDate = date;
        note.period.stopTime = stop;
        note.period.stopDate = stop < 0 ? -1 : date;
        note.text.Assign(text);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&note);
        notes.insert(notes.end(), p, p + sizeof note);
    }
    HostWriteFile("C:\\CLIENT.TBN", notes);
    EXPECT_EQ(Run({"MARCH.CSV", "03/01/26", "03/31/26"}), 0);
    std::string sample = ReadmeSample();
    ASSERT_NE(sample, "");
    EXPECT_EQ(FileText("C:\\MARCH.CSV"), sample);
}

TEST_F(ExportTest, AStartWhoseStopLiesAfterTheRangeHasNoStop) {
    // 23:00 to 01:00 over midnight, exported for the first day only; the status file names a
    // running period of the same client that began later.
    WriteClients({"Acme"});
    const DayNumber d1 = Date(2026, 12, 21), d2 = Date(2026, 12, 22);
    WriteTimeLog({LogEvent("ACME", StartLabel, d1, Time(23, 0, 0)), LogEvent("ACME", StopLabel, d2, Time(1, 0, 0)),
                  LogEvent("ACME", StartLabel, d2, Time(9, 0, 0))});
    HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Acme", Time(9, 0, 0), d2, 1));
    EXPECT_EQ(Run({"RANGE.CSV", "12/21/26", "12/21/26"}), 0);
    EXPECT_EQ(FileText("C:\\RANGE.CSV"), Header + "\"Acme\",2026-12-21,23:00:00,,,,,\"Start time with no stop\",\r\n");
    // The next day alone: the stop's start lies before the range, so the stop is left out.
    SetUp();
    WriteClients({"Acme"});
    WriteTimeLog({LogEvent("ACME", StartLabel, d1, Time(23, 0, 0)), LogEvent("ACME", StopLabel, d2, Time(1, 0, 0)),
                  LogEvent("ACME", StartLabel, d2, Time(9, 0, 0))});
    HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Acme", Time(9, 0, 0), d2, 1));
    EXPECT_EQ(Run({"RANGE.CSV", "12/22/26", "12/22/26"}), 0);
    EXPECT_EQ(FileText("C:\\RANGE.CSV"), Header + "\"Acme\",2026-12-22,09:00:00,,,,,\"Running\",\r\n");
}

TEST_F(ExportTest, ClientsComeOnceForEachKeyInTheOrderOfTheirKeys) {
    // Two spellings of one client (the first in the file names it), names that sort apart by
    // case and leading blanks as bytes, and log-only clients among them.
    WriteClients({"alpha", "ACME CO", "  Beta Ltd", "Acme", "ACME", "Zeta"});
    const DayNumber d = Date(2026, 3, 2);
    std::vector<LogRecord> log;
    const char* logged[] = {"ZETA", "BETA LTD", "ACME", "ALPHA", "ACME CO", " CAROL", "ABLE", "ZZ TOP"};
    int hour = 1;
    for (const char* name : logged) {
        log.push_back(LogEvent(name, StartLabel, d, Time(hour, 0, 0)));
        log.push_back(LogEvent(name, StopLabel, d, Time(hour, 30, 0)));
        ++hour;
    }
    WriteTimeLog(log);
    EXPECT_EQ(Run({"OUT.CSV"}), 0);
    std::string text = FileText("C:\\OUT.CSV");
    std::vector<std::string> clients;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) clients.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(clients, (std::vector<std::string>{"\"ABLE\"", "\"Acme\"", "\"ACME CO\"", "\"alpha\"", "\"Beta Ltd\"",
                                                 "\"CAROL\"", "\"Zeta\"", "\"ZZ TOP\""}))
        << text;
}

TEST_F(ExportTest, TheDatesLimitThePeriodsAndAnExistingFileIsReplaced) {
    WriteFixture();
    HostWriteFile("C:\\OUT.CSV", std::vector<uint8_t>(5000, 'x'));
    EXPECT_EQ(Run({"OUT.CSV", "03/03/26"}), 0);
    EXPECT_EQ(FileText("C:\\OUT.CSV"),
              Header + "\"Acme\",2026-03-03,00:15:00,2026-03-03,01:00:00,0.75,0:45:00,,\r\n"
                       "\"beta Works\",2026-03-03,08:00:00,,,,,\"Start time with no stop\",\r\n");
    SetUp();
    WriteFixture();
    EXPECT_EQ(Run({"OUT.CSV", "01/01/80", "03/02/26"}), 0);
    std::string text = FileText("C:\\OUT.CSV");
    EXPECT_EQ(text.find("2026-03-03"), std::string::npos) << text;
    EXPECT_NE(text.find("\"GONE\",2026-03-02,11:00:00"), std::string::npos) << text;
    // No log and no names: the header alone.
    SetUp();
    EXPECT_EQ(Run({"EMPTY.CSV"}), 0);
    EXPECT_EQ(FileText("C:\\EMPTY.CSV"), Header);
    EXPECT_EQ(HostStandardOutput(), "0 periods written to EMPTY.CSV\r\n");
    EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBP")) << "the export creates no data file";
}

TEST_F(ExportTest, BadArgumentsAndFailingWritesGiveALineAndExitTwoAndLeaveNoFile) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        std::function<void()> before;
    } cases[] = {
        {{}, "No file name given. Use CHRONEX /E file [from [to]], dates as mm/dd/yy", nullptr},
        {{"OUT.CSV", "1/1/26", "2/2/26", "x"}, "Too many arguments. Use CHRONEX /E file [from [to]], dates as mm/dd/yy", nullptr},
        {{"OUT.CSV", "13/01/26"}, "Not a date (mm/dd/yy): 13/01/26", nullptr},
        {{"OUT.CSV", "01/01/26", "02/30/26"}, "Not a date (mm/dd/yy): 02/30/26", nullptr},
        {{"OUT.CSV", "01/01/2026x"}, "Not a date (mm/dd/yy): 01/01/2026x", nullptr},
        {{"OUT.CSV", "02/01/26", "01/01/26"}, "The to date comes before the from date", nullptr},
        {{"client.tbd"}, "Can't write the export over Chronex's file CLIENT.TBD", nullptr},
        {{".\\Client.TBR"}, "Can't write the export over Chronex's file CLIENT.TBR", nullptr},
        {{"OUT.CSV"}, "Error writing OUT.CSV, error: 5", [] { HostFailFileNamed("C:\\OUT.CSV", 5); }},
        {{"OUT.CSV"}, "Error writing OUT.CSV, error: 29", [] { HostSetKernel(HostKernel::Real); HostSetFreeBytes(0); }},
        {{"OUT.CSV"}, "Error reading Client.TBD file, error: 5", [] { HostFailFileNamed(report_test::LogPath, 5); }},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteFixture();
        std::vector<uint8_t> log = HostReadFile(report_test::LogPath);
        if (c.before) c.before();
        EXPECT_EQ(Run(c.arguments), 2) << c.line;
        EXPECT_EQ(HostStandardOutput(), c.line + "\r\n");
        EXPECT_FALSE(HostFileExists("C:\\OUT.CSV")) << c.line;
        EXPECT_EQ(HostReadFile(report_test::LogPath), log) << c.line;
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR")) << c.line;
    }
}

TEST_F(ExportTest, AClientWithMoreEntriesThanTheStoreHoldsLeavesNoFile) {
    WriteClients({"Acme"});
    std::vector<LogRecord> log;
    for (int i = 0; i < 65535; ++i)
        log.push_back(LogEvent("ACME", i % 2 == 0 ? StartLabel : StopLabel, Date(2020, 1, 1) + i / 40, Time(0, 0, 0) + i % 40 * 60));
    WriteTimeLog(log);
    EXPECT_EQ(Run({"OUT.CSV"}), 2);
    EXPECT_EQ(HostStandardOutput(), "Too many entries for one client, nothing written to OUT.CSV\r\n");
    EXPECT_FALSE(HostFileExists("C:\\OUT.CSV"));
    EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
    EXPECT_EQ(FreeHandles(), 15);
}

TEST_F(ExportTest, OnALargeLogEachClientsTotalEqualsItsReportTotal) {
    const char* names[] = {"Acme", "Bravo", "Charlie", "Delta"};
    WriteClients({"Acme", "Bravo", "Charlie", "Delta"});
    std::vector<LogRecord> log;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    DayNumber day = Date(2025, 1, 1);
    ClockTime time = 0;
    for (int i = 0; i < 20000; ++i) {
        time += ClockTime(next(4000));
        if (time >= 86400) {
            time -= 86400;
            ++day;
        }
        ClientName upper = Name(names[next(4)]);
        for (int k = 0; k < upper.Length(); ++k) upper.text[k] = char(toupper(upper.text[k]));
        char upperText[26] = {};
        for (int k = 0; k < upper.Length(); ++k) upperText[k] = upper.text[k];
        // Mostly alternating, with a stray label now and then, and ties in time.
        const char* label = (i / 4 % 2 == 0) == (next(10) != 0) ? StartLabel : StopLabel;
        log.push_back(LogEvent(upperText, label, day, next(50) == 0 ? 0 : time));
    }
    WriteTimeLog(log);
    ASSERT_EQ(Run({"BIG.CSV", "06/01/25", "12/31/25"}), 0);
    std::map<std::string, uint32_t> totals = ExportTotals(FileText("C:\\BIG.CSV"));
    ASSERT_EQ(totals.size(), 4u);
    for (const char* name : names) {
        ReportRequest request = DefaultReportRequest();
        request.clientName = Name(name);
        request.fromDate = Date(2025, 6, 1);
        request.toDate = Date(2025, 12, 31);
        request.outputFile.Assign("REPORT.TXT");
        MessageWatcher watcher;
        RunReport(request);
        uint32_t reported = ReportTotal(FileText("C:\\REPORT.TXT"));
        EXPECT_GT(reported, 0u) << name;
        EXPECT_EQ(totals[name], reported) << name;
    }
}
}  // namespace

namespace {
TEST_F(ExportTest, ACalendarNameGivesOneEventForEachClosedPeriod) {
    HostSetClock(2026, 12, 31, 13, 5, 9);
    const DayNumber d1 = Date(2026, 3, 2), d2 = Date(2026, 3, 3);
    ClientName name;
    name.Assign("Caf\x82, Ltd");
    ClientName key = ClientKey(name);
    std::string logName(key.text, size_t(key.Length()));
    WriteClients({"Caf\x82, Ltd"});
    WriteTimeLog({LogEvent(logName.c_str(), StartLabel, d1, Time(23, 30, 0)), LogEvent(logName.c_str(), StopLabel, d2, Time(1, 0, 0)),
                  LogEvent(logName.c_str(), StartLabel, d2, Time(9, 0, 0))});
    EXPECT_EQ(Run({"out.ics"}), 0);
    EXPECT_EQ(HostStandardOutput(), "1 periods written to out.ics\r\n");
    std::string hexKey;
    for (char c : logName) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", unsigned(uint8_t(c)));
        hexKey += digits;
    }
    // The id holds the key in hexadecimal; the summary the name as spelled, in UTF-8, escaped.
    EXPECT_EQ(FileText("C:\\OUT.ICS"),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Chronex//Chronex 1.0//EN\r\nCALSCALE:GREGORIAN\r\n"
              "BEGIN:VEVENT\r\n"
              "UID:20260302T233000-20260303T010000-" + hexKey + "@chronex\r\n"
              "DTSTAMP:20261231T130509Z\r\n"
              "DTSTART:20260302T233000\r\n"
              "DTEND:20260303T010000\r\n"
              "SUMMARY:Caf\xC3\xA9\\, Ltd\r\n"
              "END:VEVENT\r\n"
              "END:VCALENDAR\r\n");
}

// A period's note is its CSV line's Description and its calendar event's DESCRIPTION; a
// note of a period that bills nothing is in the CSV file only, like the period.
TEST_F(ExportTest, APeriodsNoteIsTheDescriptionInBothForms) {
    WriteFixture();
    const DayNumber d1 = Date(2026, 3, 2);
    std::vector<uint8_t> notes;
    for (const auto& [client, start, stop, text] :
         {std::tuple<const char*, ClockTime, ClockTime, const char*>{"ACME", Time(9, 0, 0), Time(10, 30, 15), "Kick-off"},
          {"ACME", Time(23, 30, 0), -1, "Forgot the stop"}}) {
        NoteRecord note = {};
        note.period.client.Assign(client);
        note.period.startTime = start;
        note.period.startDate = d1;
        note.period.stopTime = stop;
        note.period.stopDate = stop < 0 ? -1 : d1;
        note.text.Assign(text);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&note);
        notes.insert(notes.end(), p, p + sizeof note);
    }
    HostWriteFile("C:\\CLIENT.TBN", notes);
    ASSERT_EQ(Run({"ALL.CSV"}), 0);
    ASSERT_EQ(Run({"ALL.ICS"}), 0);
    std::string csv = FileText("C:\\ALL.CSV"), calendar = FileText("C:\\ALL.ICS");
    EXPECT_NE(csv.find("\"Acme\",2026-03-02,09:00:00,2026-03-02,10:30:15,1.50,1:30:15,,\"Kick-off\"\r\n"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\"Acme\",2026-03-02,23:30:00,,,,,\"Start time with no stop\",\"Forgot the stop\"\r\n"),
              std::string::npos);
    EXPECT_NE(calendar.find("DESCRIPTION:Kick-off\r\n"), std::string::npos) << calendar;
    EXPECT_EQ(calendar.find("Forgot the stop"), std::string::npos);
    EXPECT_EQ(calendar.find("DESCRIPTION:"), calendar.rfind("DESCRIPTION:")) << "one event has a note";
}

// The notes read once for all clients give every line the Description that notes read client
// by client give (a file with damage is read so, the records before the damage kept): many
// clients, their notes interleaved in the file, two notes of one period, a note of a client
// with no periods.
TEST_F(ExportTest, NotesReadOnceGiveTheLinesOfNotesReadClientByClient) {
    const DayNumber d1 = Date(2026, 3, 2);
    const char* const clients[] = {"Delta", "Acme", "Beta Works", "Acme Co", "Zed"};
    WriteClients({"Acme", "Beta Works"});
    std::vector<LogRecord> log;
    std::vector<uint8_t> notes;
    auto note = [&](const char* client, ClockTime start, ClockTime stop, const std::string& text) {
        NoteRecord record = {};
        ClientName name;
        name.Assign(client);
        record.period.client = ClientKey(name);
        record.period.startTime = start;
        record.period.startDate = d1;
        record.period.stopTime = stop;
        record.period.stopDate = d1;
        record.text.Assign(text.c_str());
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
        notes.insert(notes.end(), p, p + sizeof record);
    };
    for (int i = 0; i < 40; ++i) {
        const char* client = clients[i % 5];
        ClockTime start = Time(1 + i / 5 % 20, 0, 0), stop = start + 1800;
        log.push_back(LogEvent(client, StartLabel, d1, start));
        log.push_back(LogEvent(client, StopLabel, d1, stop));
        if (i % 3 != 2) note(client, start, stop, "note " + std::to_string(i));
    }
    // Two notes of one period: the first in the file is its note.
    note("Zed", Time(1, 0, 0), Time(1, 0, 0) + 1800, "second of two");
    note("Nobody", Time(5, 0, 0), Time(6, 0, 0), "no periods");
    WriteTimeLog(log);
    HostWriteFile("C:\\CLIENT.TBN", notes);
    ASSERT_EQ(Run({"ONCE.CSV"}), 0);
    notes.insert(notes.end(), 7, 'x');
    HostWriteFile("C:\\CLIENT.TBN", notes);
    ASSERT_EQ(Run({"EACH.CSV"}), 0);
    std::string once = FileText("C:\\ONCE.CSV");
    EXPECT_EQ(once, FileText("C:\\EACH.CSV"));
    EXPECT_NE(once.find(",\"note 0\"\r\n"), std::string::npos) << once;
    EXPECT_NE(once.find(",\"note 39\"\r\n"), std::string::npos);
    EXPECT_NE(once.find("\"ZED\",2026-03-02,01:00:00,2026-03-02,01:30:00,0.50,0:30:00,,\"note 4\"\r\n"),
              std::string::npos)
        << once;
    EXPECT_EQ(once.find("second of two"), std::string::npos);
    EXPECT_EQ(once.find("no periods"), std::string::npos);
}

TEST_F(ExportTest, ACalendarHoldsTheClosedPeriodsOfTheCsvExportAndNothingElse) {
    WriteFixture();
    ASSERT_EQ(Run({"ALL.CSV"}), 0);
    ASSERT_EQ(Run({"ALL.ICS"}), 0);
    // The closed periods of the CSV file, as the calendar writes their moments.
    std::vector<std::string> expected;
    std::istringstream csv(FileText("C:\\ALL.CSV"));
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        if (line.find(",,,") != std::string::npos) continue;   // a side and the lengths missing
        std::string fields[5];
        std::istringstream split(line.substr(line.rfind('"') + 2));
        for (std::string& field : fields) std::getline(split, field, ',');
        auto moment = [](std::string date, std::string time) {
            date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
            time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
            return date + "T" + time;
        };
        expected.push_back(moment(fields[0], fields[1]) + "-" + moment(fields[2], fields[3]));
    }
    std::vector<std::string> events;
    std::string calendar = FileText("C:\\ALL.ICS");
    for (size_t at = calendar.find("DTSTART:"); at != std::string::npos; at = calendar.find("DTSTART:", at + 1)) {
        size_t end = calendar.find("DTEND:", at);
        events.push_back(calendar.substr(at + 8, 15) + "-" + calendar.substr(end + 6, 15));
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(events, expected);
    EXPECT_EQ(calendar.rfind("END:VCALENDAR\r\n"), calendar.size() - 15);
}
}  // namespace
