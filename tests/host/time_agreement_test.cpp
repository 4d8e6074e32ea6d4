// One log, one time: on logs of every kind users end up with, each client's report total, its
// closed periods in Modify's list, its export lines and its summary line agree, and the
// summary's grand total is the sum of its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "commands/client_panel.h"
#include "commands/modify_command.h"
#include "dialog_test_support.h"
#include "platform/kit/kit_start.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "reports/report_command.h"
#include "report_test_support.h"
#include "screen_test_support.h"
#include "shell/command_line.h"

namespace {
using report_test::MessageWatcher;

constexpr int32_t Hour = 3600;
constexpr int32_t Today = Dec22nd2026;
const char* const Start = "Start time";
const char* const Stop = "Stop time";

std::string FileText(const char* path) {
    std::vector<uint8_t> bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The list of Modify's periods: ten lines of 48 characters from row 8, column 14.
constexpr int ListRow = 8, ListColumn = 14, ListRows = 10, LineLength = 48;
constexpr int ElapsedOffset = 38;

struct Fixture {
    const char* what;
    std::vector<std::string> names;   // Client.tbp in file order
    std::vector<LogEntry> log;
    std::vector<uint8_t> status;
};

class TimeAgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
    }
    void TearDown() override {
        HostSetKeyPollHook(nullptr);
        CurrentStatus = StatusRecord{};
    }

    void Lay(const Fixture& f) {
        HostWriteFile(LogPath, LogBytes(f.log));
        EnterPopup(f.status, f.names);
    }

    // The report over every date, to a file.
    std::string Report(const std::string& client) {
        ReportRequest request = DefaultReportRequest();
        request.clientName.Assign(client.c_str());
        request.fromDate = 0;
        request.toDate = DateToDayNumber(31, 12, 3999);
        request.outputFile.Assign("REPORT.TXT");
        MessageWatcher watcher;
        RunReport(request);
        return FileText("C:\\REPORT.TXT");
    }

    std::string Summary() {
        ReportRequest request = DefaultReportRequest();
        request.fromDate = 0;
        request.toDate = DateToDayNumber(31, 12, 3999);
        request.outputFile.Assign("SUMMARY.TXT");
        MessageWatcher watcher;
        ReportRun run;
        EXPECT_TRUE(OpenReport(run));
        ProduceSummary(run, request);
        return FileText("C:\\SUMMARY.TXT");
    }

    std::string Export() {
        HostSetArguments({"/E", "ALL.CSV"});
        EXPECT_EQ(RunCommandLine(), 0);
        return FileText("C:\\ALL.CSV");
    }

    // Modify's list of the client at that place in its pick list (the names sorted as stored).
    std::vector<std::string> ModifyLines(int place) {
        ScreenCopy screen;
        UserScript script;
        for (int i = 0; i < place; ++i) script.Key(keys::Down);
        script.Key(keys::Enter).Snapshot(screen).Key(keys::Escape);
        script.Start();
        ModifyClientTime();
        HostSetKeyPollHook(nullptr);
        std::vector<std::string> lines;
        for (int row = ListRow; row < ListRow + ListRows; ++row) {
            std::string line = screen.Text(row, ListColumn, ListColumn + LineLength - 1);
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty()) lines.push_back(line);
        }
        EXPECT_LT(lines.size(), size_t(ListRows)) << "every period on the first page";
        return lines;
    }

    uint32_t ClosedSeconds(const std::vector<std::string>& lines) {
        uint32_t total = 0, seconds = 0;
        for (const std::string& line : lines)
            if (line.size() > size_t(ElapsedOffset) && report_test::ElapsedSeconds(line.substr(ElapsedOffset), seconds))
                total += seconds;
        return total;
    }
};

std::string Key(const std::string& name) {
    ClientName given;
    given.Assign(name.c_str());
    ClientName key = ClientKey(given);
    return std::string(key.text, size_t(key.Length()));
}

std::vector<Fixture> Logs() {
    const int32_t d1 = Today - 2, d2 = Today - 1;
    const std::vector<uint8_t> stopped = StatusBytes("None", Noon, Today, 0);
    return {
        {"a stop whose start was forgotten, given it by Modify after the last record",
         {"Acme", "Bravo"},
         {{"ACME", Stop, 17 * Hour, d1}, {"BRAVO", Start, 9 * Hour, d1}, {"BRAVO", Stop, 10 * Hour, d1},
          {"ACME", Start, 9 * Hour, d2}, {"ACME", Stop, 12 * Hour, d2}, {"ACME", Start, 8 * Hour, d1}},
         stopped},
        {"back-dated periods typed in later",
         {"Acme"},
         {{"ACME", Start, 9 * Hour, d2}, {"ACME", Stop, 10 * Hour, d2}, {"ACME", Start, 14 * Hour, d1},
          {"ACME", Stop, 15 * Hour + 1234, d1}, {"ACME", Stop, 9 * Hour, d1}, {"ACME", Start, 8 * Hour, d1}},
         stopped},
        {"stray starts and stops, a stray label, equal moments out of order",
         {"Acme"},
         {{"ACME", Start, 9 * Hour, d1}, {"ACME", Start, 10 * Hour, d1}, {"ACME", Stop, 11 * Hour, d1},
          {"ACME", Stop, 12 * Hour, d1}, {"ACME", "STOP TIME", 13 * Hour, d1}, {"ACME", Stop, 14 * Hour, d1},
          {"ACME", Start, 16 * Hour, d1}, {"ACME", Stop, 16 * Hour, d1}, {"ACME", Start, 16 * Hour, d1},
          {"ACME", Stop, 17 * Hour, d1}},
         stopped},
        {"damaged dates and times",
         {"Acme"},
         {{"ACME", Start, 9 * Hour, d1}, {"ACME", Stop, -1, d1}, {"ACME", Stop, 10 * Hour, -5},
          {"ACME", Stop, 11 * Hour, d1}, {"ACME", Start, 86400, d2}, {"ACME", Start, 12 * Hour, d2},
          {"ACME", Stop, 13 * Hour, d2}},
         stopped},
        {"two spellings of one client, in the names and in the log",
         {"Acme", "  ACME ", "Bravo", "acme"},
         {{"ACME", Start, 9 * Hour, d1}, {"  ACME ", Stop, 10 * Hour, d1}, {"BRAVO", Start, 9 * Hour, d1},
          {" ACME", Start, 11 * Hour, d1}, {"ACME", Stop, 13 * Hour, d1}, {"BRAVO", Stop, 18 * Hour, d1}},
         stopped},
        {"clients only the log holds, and one running",
         {"Bravo"},
         {{"ZULU", Start, 8 * Hour, d1}, {"BRAVO", Start, 9 * Hour, d1}, {"ZULU", Stop, 9 * Hour + 60, d1},
          {"ALPHA", Start, 10 * Hour, d1}, {"ALPHA", Stop, 12 * Hour, d1}, {"BRAVO", Stop, 10 * Hour, d1},
          {"BRAVO", Start, 11 * Hour, Today}},
         StatusBytes("Bravo", 11 * Hour, Today, 1)},
    };
}

TEST_F(TimeAgreementTest, EveryViewOfALogGivesEachClientTheSameTotal) {
    for (const Fixture& f : Logs()) {
        SCOPED_TRACE(f.what);
        SetUp();
        Lay(f);
        std::map<std::string, uint32_t> exported;
        for (const auto& total : report_test::ExportTotals(Export())) exported[Key(total.first)] += total.second;
        std::vector<std::pair<std::string, uint32_t>> summary = report_test::SummaryLines(Summary());
        std::string summaryText = FileText("C:\\SUMMARY.TXT");
        uint32_t lineSum = 0;
        std::vector<std::string> keys;
        for (const auto& line : summary) {
            SCOPED_TRACE(line.first);
            lineSum += line.second;
            keys.push_back(Key(line.first));
            EXPECT_EQ(report_test::ReportTotal(Report(line.first)), line.second) << "the client's report";
            EXPECT_EQ(exported[Key(line.first)], line.second) << "the client's export lines";
        }
        EXPECT_EQ(report_test::ReportTotal(summaryText), lineSum) << "the grand total";
        // One line for each key, in the order of the keys; the log-only clients among them.
        std::vector<std::string> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(keys, sorted);
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (const LogEntry& entry : f.log)
            EXPECT_NE(std::find(keys.begin(), keys.end(), Key(entry.name)), keys.end()) << entry.name;
        // Modify lists the clients of the names file, as its pick list orders them.
        std::vector<std::string> pickList = f.names;
        std::sort(pickList.begin(), pickList.end());
        for (size_t place = 0; place < pickList.size(); ++place) {
            SCOPED_TRACE(pickList[place]);
            auto line = std::find_if(summary.begin(), summary.end(),
                                     [&](const auto& l) { return Key(l.first) == Key(pickList[place]); });
            ASSERT_NE(line, summary.end());
            EXPECT_EQ(ClosedSeconds(ModifyLines(int(place))), line->second) << "Modify's closed periods";
        }
    }
}

TEST_F(TimeAgreementTest, AStopGivenItsStartByModifyBillsItsPeriodEverywhere) {
    // Acme's first record is a Stop at 17:00 whose start was forgotten: Modify lists it as
    // "(no start)"; Change gives it the start 08:00 of its day, written after the last record.
    Lay({"", {"Acme"}, {{"ACME", Stop, 17 * Hour, Today - 1}, {"OTHER", Start, 9 * Hour, Today}},
         StatusBytes("Other", 9 * Hour, Today, 1)});
    EXPECT_EQ(ModifyLines(0), std::vector<std::string>{"(no start)         12/21/26 17:00:00"});
    UserScript script;
    script.Key(keys::Enter).Key(keys::Enter).Key(0x1F00 /* Alt-S */).Type("080000").Key(keys::Enter).Key(keys::Escape);
    script.Start();
    ModifyClientTime();
    HostSetKeyPollHook(nullptr);
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", Stop, 17 * Hour, Today - 1},
                                               {"OTHER", Start, 9 * Hour, Today},
                                               {"ACME", Start, 8 * Hour, Today - 1}}));

    EXPECT_EQ(ModifyLines(0), std::vector<std::string>{"12/21/26 08:00:00  12/21/26 17:00:00  9:00:00"});
    std::string report = Report("Acme");
    EXPECT_NE(report.find("12/21/26  12/21/26  08:00:00  17:00:00  9:00:00\r\n"), std::string::npos) << report;
    EXPECT_EQ(report_test::ReportTotal(report), 9u * Hour);
    std::string csv = Export();
    EXPECT_NE(csv.find("\"Acme\",2026-12-21,08:00:00,2026-12-21,17:00:00,9.00,9:00:00,,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"OTHER\",2026-12-22,09:00:00,,,,,\"Running\",\r\n"), std::string::npos) << csv;
    std::vector<std::pair<std::string, uint32_t>> summary = report_test::SummaryLines(Summary());
    EXPECT_EQ(summary, (std::vector<std::pair<std::string, uint32_t>>{{"Acme", 9 * Hour}, {"OTHER", 0}}));
}

// The panel reads the status record alone; the period it shows as running is the one that
// Modify lists as running and the export marks "Running". Any other last start has no stop.
TEST_F(TimeAgreementTest, ThePanelsRunningPeriodIsTheOneEveryViewCallsRunning) {
    const struct {
        const char* what;
        std::vector<uint8_t> status;
        const char* panel;
        const char* modifyLine;
        const char* note;
    } cases[] = {
        {"running since Acme's last start", StatusBytes("Acme", 11 * Hour, Today, 1), "Time running",
         "12/22/26 11:00:00  running", "\"Running\""},
        {"stopped", StatusBytes("Acme", 11 * Hour, Today, 0), "Time stopped", "12/22/26 11:00:00  (no stop)",
         "\"Start time with no stop\""},
        {"another client running", StatusBytes("Bravo", 11 * Hour, Today, 1), "Time running",
         "12/22/26 11:00:00  (no stop)", "\"Start time with no stop\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Lay({"", {"Acme", "Bravo"},
             {{"ACME", Start, 9 * Hour, Today}, {"ACME", Stop, 10 * Hour, Today}, {"ACME", Start, 11 * Hour, Today}},
             c.status});
        ScreenCopy panel;
        int polls = 0;
        HostSetKeyPollHook([&] {
            if (++polls != 2) return;
            panel = CaptureScreen();
            HostPushKey(0x1071);   // q
        });
        EXPECT_EQ(ShowCurrentClient(CurrentStatus), 'q');
        HostSetKeyPollHook(nullptr);
        std::string state = panel.Text(11, 20, 60);
        EXPECT_EQ(state.substr(0, state.find_last_not_of(' ') + 1), c.panel);
        EXPECT_EQ(ModifyLines(0), (std::vector<std::string>{c.modifyLine, "12/22/26 09:00:00  12/22/26 10:00:00  1:00:00"}));
        EXPECT_NE(Export().find("\"Acme\",2026-12-22,11:00:00,,,,," + std::string(c.note) + ",\r\n"), std::string::npos);
    }
}
}  // namespace

namespace {
TEST_F(TimeAgreementTest, ALogLargerThanTheStoreGivesTheSummaryAndTheExportEveryClientsTotal) {
    // 70,000 records: more than the store's 65,534 entries, so the clients come in batches.
    // Each client alone fits the store, as each did when the summary read the log once for
    // every client: each line is the client's report total.
    std::vector<LogEntry> log;
    const char* const clients[] = {"ZULU", "ALPHA", "MIKE", "ALPHA", "ZULU", "KILO"};
    std::map<std::string, int> next;
    std::map<std::string, uint32_t> expected;
    for (int i = 0; i < 70000; ++i) {
        std::string name = i % 100 == 99 ? "BRAVO" : clients[i % 6];
        int n = next[name]++;
        int32_t day = Today - 400 + n / 40;
        log.push_back({name, n % 2 ? Stop : Start, (n % 40) / 2 * 1800 + (n % 2) * 600, day});
        if (n % 2) expected[name] += 600;
    }
    HostWriteFile(LogPath, LogBytes(log));
    EnterPopup(StatusBytes("None", 12 * Hour, Today, 0), {"Alpha", "Yankee"});
    std::map<std::string, uint32_t> summary;
    for (const auto& line : report_test::SummaryLines(Summary())) summary[Key(line.first)] = line.second;
    expected["YANKEE"] = 0;
    EXPECT_EQ(summary, expected);
    std::map<std::string, uint32_t> exported;
    for (const auto& total : report_test::ExportTotals(Export())) exported[Key(total.first)] += total.second;
    expected.erase("YANKEE");
    EXPECT_EQ(exported, expected);
}
}  // namespace
