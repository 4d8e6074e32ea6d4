// The current client panel: its window, its rows for a stopped and a running client, the live
// clock, and the keys and clicks that end its wait.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/text_output.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "records/date_time.h"
#include "screen_test_support.h"
#include "commands/client_panel.h"

namespace {
// Interior columns 20-60 and rows 5-12; interior row r is screen row r + 4, column c is c + 19.
constexpr int InteriorLeft = 20, InteriorRight = 60;
int ScreenRowOf(int interiorRow) { return interiorRow + 4; }
int ScreenColumnOf(int interiorColumn) { return interiorColumn + 19; }

StatusRecord Status(const char* name, bool running) {
    StatusRecord status{};
    status.hotKey = DefaultHotKey;
    status.clientName.Assign(name);
    status.eventTime = TimeToClockTime(9, 15, 30);
    status.eventDate = DateToDayNumber(3, 11, 2026);
    status.running = running ? 1 : 0;
    return status;
}

// The panel as it stands after one pass of its wait (the clock is drawn in the pass); then
// q is pressed.
ScreenCopy PanelWhileWaiting(const StatusRecord& status) {
    ScreenCopy shown;
    int polls = 0;
    HostSetKeyPollHook([&] {
        if (++polls != 2) return;
        shown = CaptureScreen();
        HostPushKey(0x1071);
    });
    EXPECT_EQ(ShowCurrentClient(status), 'q');
    HostSetKeyPollHook(nullptr);
    return shown;
}

std::string InteriorRow(const ScreenCopy& s, int interiorRow) { return s.Text(ScreenRowOf(interiorRow), InteriorLeft, InteriorRight); }

std::string Padded(const std::string& text, int width) { return text + std::string(size_t(width) - text.size(), ' '); }

class ClientPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
};

TEST_F(ClientPanelTest, FrameHeaderAndShadowInColour) {
    ScreenCopy s = PanelWhileWaiting(Status("ACME", false));
    // Frame columns 19-61, rows 4-13.
    EXPECT_EQ(s.Char(19, 4), 0xD5);
    EXPECT_EQ(s.Char(61, 4), 0xB8);
    EXPECT_EQ(s.Char(19, 13), 0xD4);
    EXPECT_EQ(s.Char(61, 13), 0xBE);
    EXPECT_EQ(s.Char(25, 13), 0xCD);
    EXPECT_EQ(s.Char(19, 8), 0xB3);
    EXPECT_EQ(s.Char(61, 8), 0xB3);
    for (int column : {19, 20, 31, 48, 61}) EXPECT_EQ(s.Attr(column, 4), 0x04) << column;
    EXPECT_EQ(s.Attr(61, 10), 0x04);
    // " Current Client " centred in the top border.
    EXPECT_EQ(s.Text(4, 32, 47), " Current Client ");
    for (int column = 32; column <= 47; ++column) EXPECT_EQ(s.Attr(column, 4), 0x0F);
    EXPECT_EQ(s.Char(31, 4), 0xCD);
    EXPECT_EQ(s.Char(48, 4), 0xCD);
    // Shadow: column 62 from row 5 to 13, row 14 from column 20 to 62, attribute 07h.
    for (int row = 5; row <= 13; ++row) {
        EXPECT_EQ(s.Char(62, row), 0xDB) << row;
        EXPECT_EQ(s.Attr(62, row), 0x07);
    }
    for (int column = 20; column <= 62; ++column) {
        EXPECT_EQ(s.Char(column, 14), 0xDF) << column;
        EXPECT_EQ(s.Attr(column, 14), 0x07);
    }
    EXPECT_EQ(s.Char(62, 4), ' ');
    EXPECT_EQ(s.Char(19, 14), ' ');
    EXPECT_EQ(s.Char(63, 8), ' ');
    // The interior's text colour.
    for (int row = 5; row <= 12; ++row)
        for (int column = InteriorLeft; column <= InteriorRight; ++column) EXPECT_EQ(s.Attr(column, row), 0x0E);
}

TEST_F(ClientPanelTest, MonochromeDisplaysShowEverythingButTheShadowInInverse) {
    HostSetVideoMode(7, 80, 25);
    KitDetectVideo();
    ScreenCopy s = PanelWhileWaiting(Status("ACME", true));
    EXPECT_EQ(s.Char(19, 4), 0xD5);
    EXPECT_EQ(s.Attr(19, 4), 0x70);
    EXPECT_EQ(s.Attr(35, 4), 0x70);
    EXPECT_EQ(s.Attr(InteriorLeft, ScreenRowOf(2)), 0x70);
    EXPECT_EQ(s.Attr(62, 6), 0x07);
    EXPECT_EQ(s.Attr(30, 14), 0x07);
    EXPECT_EQ(GetCursor().startLine, 11);   // the monochrome underline afterwards
    EXPECT_EQ(GetCursor().endLine, 12);
}

TEST_F(ClientPanelTest, AStoppedClientShowsItsStoredMomentAndNoClock) {
    ScreenCopy s = PanelWhileWaiting(Status("ACME", false));
    EXPECT_EQ(InteriorRow(s, 1), std::string(41, ' '));
    EXPECT_EQ(InteriorRow(s, 2), Padded("ACME", 41));
    EXPECT_EQ(InteriorRow(s, 3), std::string(41, ' '));
    EXPECT_EQ(InteriorRow(s, 4), Padded(std::string(9, ' ') + "09:15:30" + std::string(7, ' ') + "11/03/26", 41));
    EXPECT_EQ(InteriorRow(s, 5), std::string(41, ' '));
    EXPECT_EQ(InteriorRow(s, 6), std::string(41, ' '));
    EXPECT_EQ(InteriorRow(s, 7), Padded("Time stopped", 41));
    EXPECT_EQ(InteriorRow(s, 8), std::string(41, ' '));
}

TEST_F(ClientPanelTest, ARunningClientShowsTheClockBelowTheStoredMoment) {
    ScreenCopy s = PanelWhileWaiting(Status("ACME", true));
    EXPECT_EQ(InteriorRow(s, 2), Padded("ACME", 41));
    EXPECT_EQ(InteriorRow(s, 4), Padded(std::string(9, ' ') + "09:15:30" + std::string(7, ' ') + "11/03/26", 41));
    EXPECT_EQ(InteriorRow(s, 5), Padded(std::string(9, ' ') + "12:00:00" + std::string(7, ' ') + "12/22/26", 41));
    EXPECT_EQ(InteriorRow(s, 6), Padded("Running for 1178:44:30", 41));
    EXPECT_EQ(InteriorRow(s, 7), Padded("Time running", 41));
    EXPECT_EQ(InteriorRow(s, 8), Padded("Still running? End it or use M(odify)", 41));
}

// The clock stands at 12/22/26 12:00:00: a period warns when it began on an earlier day or has
// run longer than ten hours.
TEST_F(ClientPanelTest, TheRunningLengthWarnsOfAPeriodPastMidnightOrLongerThanTenHours) {
    const std::string warning = Padded("Still running? End it or use M(odify)", 41);
    struct Case {
        int day, hours, minutes, seconds;   // the start, in December 2026
        std::string length;
        bool warns;
    } cases[] = {
        {22, 11, 59, 59, "0:00:01", false},
        {22, 2, 0, 0, "10:00:00", false},
        {22, 1, 59, 59, "10:00:01", true},
        {21, 23, 59, 59, "12:00:01", true},
        {22, 12, 0, 0, "0:00:00", false},
        {22, 13, 0, 0, "0:00:00", false},   // a start after the clock: the clock was set back
    };
    for (const Case& c : cases) {
        SetUp();
        StatusRecord status = Status("ACME", true);
        status.eventDate = DateToDayNumber(c.day, 12, 2026);
        status.eventTime = TimeToClockTime(c.hours, c.minutes, c.seconds);
        ScreenCopy s = PanelWhileWaiting(status);
        EXPECT_EQ(InteriorRow(s, 6), Padded("Running for " + c.length, 41)) << c.length;
        EXPECT_EQ(InteriorRow(s, 8), c.warns ? warning : std::string(41, ' ')) << c.length;
        EXPECT_EQ(InteriorRow(s, 7), Padded("Time running", 41));
    }
}

TEST_F(ClientPanelTest, TheRunningLengthFollowsTheClockAndTheWarningComesWhenItIsDue) {
    StatusRecord status = Status("ACME", true);
    status.eventDate = DateToDayNumber(22, 12, 2026);
    status.eventTime = TimeToClockTime(2, 0, 5);
    int polls = 0;
    std::vector<std::string> lengthRows, warningRows;
    HostSetKeyPollHook([&] {
        ++polls;
        ScreenCopy s = CaptureScreen();
        lengthRows.push_back(InteriorRow(s, 6));
        warningRows.push_back(InteriorRow(s, 8));
        if (polls == 2) HostAdvanceClock(6000);
        if (polls == 3) HostSetClock(2026, 12, 22, 11, 59, 0);   // set back: no digits left behind
        if (polls == 4) HostPushKey(0x1071);
    });
    EXPECT_EQ(ShowCurrentClient(status), 'q');
    ASSERT_EQ(lengthRows.size(), 4u);
    EXPECT_EQ(lengthRows[1], Padded("Running for 9:59:55", 41));
    EXPECT_EQ(warningRows[1], std::string(41, ' '));
    EXPECT_EQ(lengthRows[2], Padded("Running for 10:00:01", 41));
    EXPECT_EQ(warningRows[2], Padded("Still running? End it or use M(odify)", 41));
    EXPECT_EQ(lengthRows[3], Padded("Running for 9:58:55", 41));
}

TEST_F(ClientPanelTest, ALongNameIsShownInFull) {
    StatusRecord status = Status("ABCDEFGHIJKLMNOPQRSTUVWXY", false);
    ScreenCopy s = PanelWhileWaiting(status);
    EXPECT_EQ(InteriorRow(s, 2), Padded("ABCDEFGHIJKLMNOPQRSTUVWXY", 41));

    // A damaged length byte shows no more than the name's 25 characters.
    status.clientName.length = 200;
    s = PanelWhileWaiting(status);
    EXPECT_EQ(InteriorRow(s, 2), Padded("ABCDEFGHIJKLMNOPQRSTUVWXY", 41));
}

TEST_F(ClientPanelTest, TheLiveClockFollowsTheTimeWhileThePanelWaits) {
    int polls = 0;
    std::vector<std::string> clockRows;
    HostSetKeyPollHook([&] {
        ++polls;
        clockRows.push_back(CaptureScreen().Text(ScreenRowOf(5), ScreenColumnOf(10), ScreenColumnOf(32)));
        if (polls == 2) HostAdvanceClock((1 * 3600 + 1 * 60 + 5) * 1000);
        if (polls == 3) HostSetClock(2026, 12, 31, 23, 59, 59);
        if (polls == 4) HostAdvanceClock(1000);
        if (polls == 5) HostPushKey(0x1071);
    });
    EXPECT_EQ(ShowCurrentClient(Status("ACME", true)), 'q');
    ASSERT_EQ(clockRows.size(), 5u);
    EXPECT_EQ(clockRows[1], "12:00:00       12/22/26");
    EXPECT_EQ(clockRows[2], "13:01:05       12/22/26");
    EXPECT_EQ(clockRows[3], "23:59:59       12/31/26");
    EXPECT_EQ(clockRows[4], "00:00:00       01/01/27");
}

TEST_F(ClientPanelTest, MenuLettersAndTheirScanCodeTwinsEndTheWait) {
    for (char letter : std::string("DEHMPQRSdehmpqrs")) {
        HostPushText(std::string(1, letter));
        EXPECT_EQ(ShowCurrentClient(Status("ACME", false)), letter);
    }
    struct Case { uint16_t keyWord; char result; const char* name; };
    const Case keys[] = {{0x4800, 'H', "Up"},     {0x5000, 'P', "Down"},    {0x5100, 'Q', "PgDn"},
                         {0x5200, 'R', "Ins"},    {0x5300, 'S', "Del"},     {0x4400, 'D', "F10"},
                         {0x48E0, 'H', "grey Up"}, {0x53E0, 'S', "grey Del"}};
    for (const Case& c : keys) {
        HostPushKey(c.keyWord);
        EXPECT_EQ(ShowCurrentClient(Status("ACME", false)), c.result) << c.name;
    }
}

TEST_F(ClientPanelTest, KeysThatAreNoMenuLettersAreIgnored) {
    HostPushText("1a\r\x1B ");
    HostPushKey(0x3B00);   // F1: 0 and then ';'
    HostPushKey(0x4B00);   // Left: 0 and then 'K'
    EXPECT_THROW(ShowCurrentClient(Status("ACME", true)), HostKeysExhausted);

    HostReset();
    KitStartUp();
    HostPushText("1z\r");
    HostPushKey(0x011B);
    HostPushText("e");
    EXPECT_EQ(ShowCurrentClient(Status("ACME", false)), 'e');
}

TEST_F(ClientPanelTest, AButtonHeldOnTheMenuLineEndsTheWaitWithZero) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> events;   // buttons, column, row (0-based)
        bool ends;
    };
    const Case cases[] = {
        {"click on column 1", {{1, 0, 0}}, true},
        {"click on column 70", {{1, 69, 0}}, true},
        {"right button on column 8", {{2, 7, 0}}, true},
        {"click on column 71", {{1, 70, 0}}, false},
        {"click on row 2", {{1, 5, 1}}, false},
        {"click inside the panel", {{1, 30, 8}}, false},
        {"moved onto row 1 without a button", {{0, 10, 5}, {0, 10, 0}}, false},
        {"held while moving onto row 1", {{1, 10, 5}, {1, 10, 0}}, true},
    };
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        KitInstallMouseHandler();
        for (const auto& e : c.events) HostPushMouseEvent(uint16_t(e[0]), e[1], e[2]);
        if (c.ends) {
            EXPECT_EQ(ShowCurrentClient(Status("ACME", false)), 0) << c.name;
            // The caller reads where the pointer was to pick the menu item.
            EXPECT_EQ(MouseGetStatus().x / 8, uint16_t(c.events.back()[1])) << c.name;
        } else {
            EXPECT_THROW(ShowCurrentClient(Status("ACME", false)), HostKeysExhausted) << c.name;
        }
    }
}

TEST_F(ClientPanelTest, ClicksCountOnlyWhileTheKitsMouseHandlerIsInstalled) {
    HostSetMousePresent(true);
    KitDetectMouse();
    HostPushMouseEvent(1, 3, 0);
    EXPECT_THROW(ShowCurrentClient(Status("ACME", false)), HostKeysExhausted);
}

TEST_F(ClientPanelTest, ThePanelOpensAndClosesInStagesAndLeavesTheScreenAsItWas) {
    FillScreenWithPattern();
    SetTextAttribute(0x1E);
    GoToXY(1, 2);
    ScreenCopy before = CaptureScreen();
    uint32_t free = HeapLargestFree();
    size_t delaysWhenOpen = 0;
    uint8_t cursorWhileWaiting = 0;
    AtFirstWait([&] {
        delaysWhenOpen = HostDelays().size();
        cursorWhileWaiting = GetCursor().startLine;
        HostPushKey(0x1051);   // Q
    });
    EXPECT_EQ(ShowCurrentClient(Status("ACME", true)), 'Q');
    EXPECT_GE(delaysWhenOpen, 2u);
    EXPECT_EQ(HostDelays().size(), 2 * delaysWhenOpen);
    for (uint16_t delay : HostDelays()) EXPECT_EQ(delay, 30);
    EXPECT_EQ(cursorWhileWaiting, 0x20);

    EXPECT_TRUE(CaptureScreen() == before);
    EXPECT_EQ(HeapLargestFree(), free);
    EXPECT_EQ(GetCursor().startLine, 6);
    EXPECT_EQ(GetCursor().endLine, 7);
    EXPECT_EQ(TextAttribute(), 0x1E);
    EXPECT_EQ(TextWindow().right, 80);
    EXPECT_EQ(WhereY(), 2);
}
}  // namespace
