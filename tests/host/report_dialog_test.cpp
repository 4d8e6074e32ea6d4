// R(eport) as the user meets it: the request dialog on the screen, driven with keys, and what
// each way out of it leaves: a report on the printer or in a file, or nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_support.h"
#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "report_test_support.h"
#include "reports/report_dialog.h"
#include "screen_test_support.h"

namespace {
using report_test::Date;
using report_test::LogEvent;
using report_test::Time;

// Screen places: the interior spans columns 9-70 and rows 4-20.
constexpr int FromColumn = 19, ToColumn = 49, DateRow = 6;
constexpr int FileColumn = 25, FileRow = 9;
constexpr int ListColumn = 27, ListTop = 12;
constexpr int OkColumn = 18, CancelColumn = 57, ButtonRow = 19;

// One interval for each client: Acme's on the 1st, Beta's on the 3rd of December.
const std::string AcmeLine = "              12/01/26  12/01/26  09:00:00  10:30:00  1:30:00\r\n";
const std::string BetaLine = "              12/03/26  12/03/26  14:00:00  14:45:00  0:45:00\r\n";

std::string FileText(const char* path) {
    std::vector<uint8_t> bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
        HostWriteFile(NamesPath, ClientBytes({"Beta", "Acme"}));
        RefreshClientCount();
        report_test::WriteTimeLog({
            LogEvent("ACME", StartLabel, Date(2026, 12, 1), Time(9, 0, 0)),
            LogEvent("BETA", StartLabel, Date(2026, 12, 3), Time(14, 0, 0)),
            LogEvent("ACME", StopLabel, Date(2026, 12, 1), Time(10, 30, 0)),
            LogEvent("BETA", StopLabel, Date(2026, 12, 3), Time(14, 45, 0)),
        });
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    std::vector<std::string> Report(UserScript& script) {
        script.Start();
        ReportCommand();
        HostSetKeyPollHook(nullptr);
        return script.Messages();
    }
};

TEST_F(ReportDialogTest, TheDialogShowsItsDefaultsAndTheSortedClients) {
    ScreenCopy shown;
    UserScript script;
    script.Snapshot(shown).Key(keys::Escape);
    Report(script);

    EXPECT_EQ(shown.Char(8, 3), 0xD5) << "the frame one cell outside the interior";
    EXPECT_EQ(shown.Char(71, 21), 0xBE);
    EXPECT_EQ(shown.Char(1, 12), 0xB1) << "the shaded backdrop";
    EXPECT_EQ(shown.Text(4, 31, 48), "Report on a Client");
    EXPECT_EQ(shown.Text(5, FromColumn, FromColumn + 8), "From Date");
    EXPECT_EQ(shown.Text(DateRow, FromColumn, FromColumn + 7), "01/01/90");
    EXPECT_EQ(shown.Text(5, ToColumn, ToColumn + 6), "To Date");
    EXPECT_EQ(shown.Text(DateRow, ToColumn, ToColumn + 7), "12/22/26") << "today";
    EXPECT_EQ(shown.Text(8, FileColumn, FileColumn + 27), "File Name (to print to file)");
    EXPECT_EQ(shown.Text(FileRow, FileColumn, FileColumn + 29), std::string(30, ' '));
    EXPECT_EQ(shown.Text(11, 36, 41), "Client");
    EXPECT_EQ(shown.Text(ListTop, ListColumn, ListColumn + 3), "Acme");
    EXPECT_EQ(shown.Text(ListTop + 1, ListColumn, ListColumn + 3), "Beta");
    EXPECT_EQ(shown.Text(ListTop + 2, ListColumn, ListColumn + 12), "(All clients)") << "the summary, last";
    EXPECT_EQ(shown.Text(ListTop + 3, ListColumn, ListColumn + 3), "    ");
    EXPECT_NE(shown.Attr(ListColumn, ListTop), shown.Attr(ListColumn, ListTop + 1)) << "item 1 is current";
    EXPECT_EQ(shown.Text(ButtonRow, OkColumn, OkColumn + 7), "   OK   ");
    EXPECT_EQ(shown.Text(ButtonRow, CancelColumn, CancelColumn + 7), " Cancel ");
}

TEST_F(ReportDialogTest, OkAtOncePrintsTheFirstClientFromNineteenNinetyToToday) {
    UserScript script;
    script.Key(keys::Enter);
    EXPECT_EQ(Report(script), std::vector<std::string>{"Report printed: 1 page"});
    const std::string printed = HostPrinterOutput();
    EXPECT_TRUE(Holds(printed, "Acme Report\r\n")) << printed;
    EXPECT_TRUE(Holds(printed, AcmeLine)) << printed;
    EXPECT_FALSE(Holds(printed, BetaLine)) << printed;
    EXPECT_EQ(report_test::FreeHandles(), 15);
}

TEST_F(ReportDialogTest, AFileAClientAndDatesChosenWithKeysMakeTheirReport) {
    struct Case {
        const char* what;
        std::string from, to;
        bool acme, beta;
    } cases[] = {
        {"the whole month", "12/01/26", "12/31/26", false, true},
        {"the 1st only: Beta's interval lies outside", "12/01/26", "12/01/26", false, false},
        {"a range that starts after it ends selects nothing", "12/31/26", "12/01/26", false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        UserScript script;
        script.Type("OUT.TXT").Key(keys::Tab).Key(keys::Down).Key(keys::Tab);
        script.Type(c.from).Key(keys::Tab).Type(c.to).Key(keys::Enter);
        EXPECT_EQ(Report(script), std::vector<std::string>{"Report written to OUT.TXT: 1 page"}) << c.what;
        ASSERT_TRUE(HostFileExists("C:\\OUT.TXT")) << c.what;
        const std::string text = FileText("C:\\OUT.TXT");
        EXPECT_TRUE(Holds(text, "Beta Report\r\n")) << c.what;
        EXPECT_EQ(Holds(text, BetaLine), c.beta) << c.what;
        EXPECT_EQ(Holds(text, AcmeLine), c.acme) << c.what;
        EXPECT_EQ(HostPrinterOutput(), "") << c.what;
        EXPECT_EQ(report_test::FreeHandles(), 15) << c.what;
    }
}

TEST_F(ReportDialogTest, ADateThatIsNoDateKeepsTheUserInTheDialog) {
    ScreenCopy shown;
    UserScript script;
    script.Key(keys::Tab).Key(keys::Tab).Type("13/45/26").Key(keys::Enter).Snapshot(shown).Key(keys::Escape);
    const std::vector<std::string> messages = Report(script);
    EXPECT_EQ(HostPrinterOutput(), "");
    EXPECT_EQ(shown.Text(DateRow, FromColumn, FromColumn + 7), "13/45/26") << "the text stays to be mended";
    EXPECT_EQ(report_test::FreeHandles(), 15);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Invalid date");
}

// Every way out that is not an accepted request with a client: nothing printed, no file, no
// handle left open.
TEST_F(ReportDialogTest, CancelTheQuitKeyOrNoClientsPrintNothing) {
    struct Case {
        const char* what;
        bool noClients;
        std::vector<uint16_t> keys;   // typed one at a time
    } cases[] = {
        {"Escape", false, {keys::Escape}},
        {"Cancel", false, {keys::Tab, keys::Tab, keys::Tab, keys::Tab, keys::Tab, keys::Enter}},
        {"Escape with a file name typed", false, {'O', 'U', 'T', keys::Escape}},
        {"OK with an empty client list", true, {keys::Enter}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.noClients) {
            HostWriteFile(NamesPath, {});
            RefreshClientCount();
        }
        UserScript script;
        for (uint16_t key : c.keys) script.Key(key);
        EXPECT_TRUE(Report(script).empty()) << c.what;
        EXPECT_EQ(HostPrinterOutput(), "") << c.what;
        EXPECT_FALSE(HostFileExists("C:\\OUT")) << c.what;
        EXPECT_EQ(report_test::FreeHandles(), 15) << c.what;
    }
}
// The summary's layout: the report's page header with its own title and columns, one line per
// client with its total, the grand total on the report's total line. A page's text ends with its
// last line, before the move to the next.
std::string SummaryPageText(int page, const std::vector<std::pair<std::string, std::string>>& lines) {
    std::string text = "\r\n\r\n\r\n" + std::string(29, ' ') + "All Clients Summary\r\n\r\n" + std::string(9, ' ') +
                       "Page " + std::to_string(page);
    text += std::string(64 - 14 - std::to_string(page).size(), ' ') + "12/22/2026\r\n\r\n";
    text += std::string(14, ' ') + "Client" + std::string(34, ' ') + "Elapsed\r\n" + std::string(54, ' ') + "Time\r\n";
    for (const auto& line : lines)
        text += "\r\n" + std::string(14, ' ') + line.first + std::string(40 - line.first.size(), ' ') + line.second;
    return text;
}

TEST_F(ReportDialogTest, TheLastItemPrintsEveryClientsTotalAndTheGrandTotal) {
    // A client with a name like the item's own is still a client: the item is known by its place.
    HostWriteFile(NamesPath, ClientBytes({"Beta", "Acme", "(All clients)"}));
    RefreshClientCount();
    report_test::WriteTimeLog({
        LogEvent("ACME", StartLabel, Date(2026, 12, 1), Time(9, 0, 0)),
        LogEvent("BETA", StartLabel, Date(2026, 12, 3), Time(14, 0, 0)),
        LogEvent("ACME", StopLabel, Date(2026, 12, 1), Time(10, 30, 0)),
        LogEvent("BETA", StopLabel, Date(2026, 12, 3), Time(14, 45, 0)),
        LogEvent("ACME", StartLabel, Date(2026, 12, 1), Time(23, 0, 0)),
        LogEvent("ACME", StopLabel, Date(2026, 12, 2), Time(0, 59, 59)),
        LogEvent("BETA", StartLabel, Date(2026, 12, 5), Time(8, 0, 0)),   // still running: bills nothing
        LogEvent("BETA", StartLabel, -3, Time(8, 0, 0)),                   // damaged
    });
    UserScript script;
    script.Type("SUM.TXT").Key(keys::Tab).Key(keys::End).Key(keys::Enter);
    EXPECT_EQ(Report(script), std::vector<std::string>{"Report written to SUM.TXT: 1 page"});
    EXPECT_EQ(FileText("C:\\SUM.TXT"),
              SummaryPageText(1, {{"(All clients)", "0:00:00"}, {"Acme", "3:29:59"}, {"Beta", "0:45:00"}}) + "\r\n" +
                  std::string(39, ' ') + "Elapsed Time:  4:14:59\r\n" + std::string(26, ' ') +
                  "Records skipped (damaged):  1\f");
    EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
    EXPECT_EQ(report_test::FreeHandles(), 15);
}

TEST_F(ReportDialogTest, TheSummaryTurnsThePageAfterFortyFiveClients) {
    std::vector<std::string> names;
    for (int i = 0; i < 46; ++i) names.push_back("Client " + std::string(1, char('A' + i / 10)) + std::to_string(i % 10));
    HostWriteFile(NamesPath, ClientBytes(names));
    RefreshClientCount();
    report_test::WriteTimeLog({
        LogEvent("CLIENT A0", StartLabel, Date(2026, 12, 1), Time(9, 0, 0)),
        LogEvent("CLIENT A0", StopLabel, Date(2026, 12, 1), Time(9, 0, 30)),
        LogEvent("CLIENT E5", StartLabel, Date(2026, 12, 1), Time(9, 0, 0)),
        LogEvent("CLIENT E5", StopLabel, Date(2026, 12, 3), Time(9, 0, 0)),
    });
    UserScript script;
    script.Key(keys::Tab).Key(keys::End).Key(keys::Enter);
    EXPECT_EQ(Report(script), std::vector<std::string>{"Report printed: 2 pages"});
    std::vector<std::pair<std::string, std::string>> first, second;
    for (int i = 0; i < 46; ++i) (i < 45 ? first : second).push_back({names[size_t(i)], i == 0 ? "0:00:30" : i == 45 ? "48:00:00" : "0:00:00"});
    EXPECT_EQ(HostPrinterOutput(), SummaryPageText(1, first) + "\f" + SummaryPageText(2, second) + "\r\n" + std::string(39, ' ') +
                                       "Elapsed Time:  48:00:30\f");
}
}  // namespace
