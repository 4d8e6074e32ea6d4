// S(tart): the dialog and its places, OK with a known, new, typed or picked client, Cancel,
// a long client-name file, every failure of the files it writes, and the bytes it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "dialog_test_support.h"
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "commands/start_command.h"
#include "records/status_file.h"
#include "screen_test_support.h"

namespace {
// Screen places: the interior spans columns 9-70 and rows 4-20.
constexpr int TimeColumn = 19, DateColumn = 49, FieldRow = 6;
constexpr int NameColumn = 27, NameRow = 9, ListTop = 10;
constexpr int OkColumn = 18, CancelColumn = 57, ButtonRow = 19;
const std::string EmptyNameMessage = "Type a client name: the client list is empty";

class StartCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    // A stopped client Acme, last stopped at 9:15 the day before, and two known clients.
    void EnterWithAcme(const std::vector<std::string>& names = {"Beta", "ACME"}) {
        EnterPopup(StatusBytes("Acme", 9 * 3600 + 15 * 60, Dec22nd2026 - 1, 0, 0x0102), names);
    }

    std::vector<std::string> Start(UserScript& script) {
        script.Start();
        StartClient();
        HostSetKeyPollHook(nullptr);
        return script.Messages();
    }
};

TEST_F(StartCommandTest, TheDialogStandsOnTheShadeWithItsElementsInPlace) {
    EnterWithAcme();
    FillScreenWithPattern();
    ScreenCopy shown;
    UserScript script;
    script.Snapshot(shown).Key(keys::Escape);
    Start(script);

    // The backdrop, before and after.
    for (int column : {1, 7, 72, 80}) EXPECT_EQ(shown.Char(column, 12), 0xB1);
    EXPECT_EQ(shown.Attr(1, 1), 0x07);
    ScreenCopy after = CaptureScreen();
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(after.Char(column, row), 0xB1) << column << "," << row;
            ASSERT_EQ(after.Attr(column, row), 0x07) << column << "," << row;
        }
    // The frame one cell outside the interior, no close mark.
    EXPECT_EQ(shown.Char(8, 3), 0xD5);
    EXPECT_EQ(shown.Char(71, 21), 0xBE);
    EXPECT_EQ(shown.Char(11, 3), 0xCD);
    EXPECT_EQ(shown.Text(4, 24, 55), "Start a New or Old Client's Time");
    EXPECT_EQ(shown.Text(5, TimeColumn, TimeColumn + 3), "Time");
    EXPECT_EQ(shown.Text(FieldRow, TimeColumn, TimeColumn + 7), "12:00:00");
    EXPECT_EQ(shown.Text(5, DateColumn, DateColumn + 3), "Date");
    EXPECT_EQ(shown.Text(FieldRow, DateColumn, DateColumn + 7), "12/22/26");
    EXPECT_EQ(shown.Text(NameRow, NameColumn, NameColumn + 24), "Acme                     ");
    EXPECT_EQ(shown.Attr(NameColumn + 24, NameRow), 0x30);
    EXPECT_EQ(shown.Attr(NameColumn + 25, NameRow), 0x70);
    EXPECT_EQ(shown.Text(8, 36, 41), "Client");
    // The sorted list, its first item highlighted.
    EXPECT_EQ(shown.Text(ListTop, NameColumn, NameColumn + 3), "ACME");
    EXPECT_EQ(shown.Text(ListTop + 1, NameColumn, NameColumn + 3), "Beta");
    EXPECT_EQ(shown.Attr(NameColumn, ListTop), 0x1E);
    EXPECT_EQ(shown.Attr(NameColumn, ListTop + 1), 0x17);
    EXPECT_EQ(shown.Attr(NameColumn + 24, ListTop + 8), 0x17);
    EXPECT_EQ(shown.Text(ButtonRow, OkColumn, OkColumn + 7), "   OK   ");
    EXPECT_EQ(shown.Text(ButtonRow, CancelColumn, CancelColumn + 7), " Cancel ");
    // The time field has the focus, its text marked for replacing.
    EXPECT_EQ(shown.Attr(TimeColumn, FieldRow), 0x1F);
}

TEST_F(StartCommandTest, OkAtOnceRestartsTheLastClientNowAndAddsNothing) {
    EnterWithAcme();
    UserScript script;
    script.Key(keys::Enter);
    EXPECT_TRUE(Start(script).empty());
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", Noon, Dec22nd2026, 1, 0x0102));
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Beta", "ACME"}));
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", "Start time", Noon, Dec22nd2026}}));
    EXPECT_EQ(ClientCount, 2);
}

TEST_F(StartCommandTest, StartingANewOrKnownNameWritesTheFilesAsTyped) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> names;   // in the file afterwards
        std::string logged;
    };
    const Case cases[] = {
        {"the first use starts None", "", {"Beta", "ACME"}, "NONE"},
        {"another case of a known name adds nothing", "acme", {"Beta", "ACME"}, "ACME"},
        {"blanks around a known name add nothing", "  acme ", {"Beta", "ACME"}, "  ACME "},
        {"a new name is added as typed", "Delta co", {"Beta", "ACME", "Delta co"}, "DELTA CO"},
        {"leading blanks are stored everywhere", "  Delta", {"Beta", "ACME", "  Delta"}, "  DELTA"},
        {"a name of 25 characters", "Abcdefghijklmnopqrstuvwxy", {"Beta", "ACME", "Abcdefghijklmnopqrstuvwxy"},
         "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"typing stops at 25 characters", "Abcdefghijklmnopqrstuvwxyz", {"Beta", "ACME", "Abcdefghijklmnopqrstuvwxy"},
         "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.typed.empty()) {
            EnterPopup(StatusBytes("None", 0, Dec22nd2026, 0), {});
        } else {
            EnterWithAcme();
        }
        UserScript script;
        // Tab twice reaches the name with its text marked: typing replaces it.
        if (!c.typed.empty()) script.Keys({keys::Tab, keys::Tab}).Type(c.typed);
        script.Key(keys::Enter);
        EXPECT_TRUE(Start(script).empty()) << c.what;
        std::string stored = c.typed.empty() ? "None" : c.typed.substr(0, 25);
        uint16_t reserved = c.typed.empty() ? 0 : 0x0102;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(stored, Noon, Dec22nd2026, 1, reserved)) << c.what;
        std::vector<std::string> names = c.names;
        if (c.typed.empty()) names = {"None"};
        EXPECT_EQ(HostReadFile(NamesPath), ClientBytes(names)) << c.what;
        EXPECT_EQ(ClientCount, int(names.size())) << c.what;
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{c.logged, "Start time", Noon, Dec22nd2026}})) << c.what;
    }
}

TEST_F(StartCommandTest, ATypedMomentIsRecordedAsTyped) {
    struct Case {
        std::string time, date;
        int32_t clock;
        DayNumber day;
    };
    const Case cases[] = {
        {"093000", "061595", 9 * 3600 + 30 * 60, DateToDayNumber(15, 6, 1995)},
        {"235959", "123126", 86399, DateToDayNumber(31, 12, 2026)},
        {"126000", "022896", 13 * 3600, DateToDayNumber(28, 2, 1996)},   // 60 carries within the day
        {"000001", "010203", 1, DateToDayNumber(2, 1, 2003)},
    };
    for (const Case& c : cases) {
        SetUp();
        EnterWithAcme();
        UserScript script;
        script.Type(c.time).Key(keys::AltD).Type(c.date).Key(keys::Enter);
        EXPECT_TRUE(Start(script).empty()) << c.time;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", c.clock, c.day, 1, 0x0102)) << c.time;
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", "Start time", c.clock, c.day}})) << c.time;
    }
}

TEST_F(StartCommandTest, CancelLeavesTheStatusRecordAndTheFilesExactlyAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(UserScript&)> cancel;
    };
    const Case cases[] = {
        {"the Cancel button", [](UserScript& s) { s.Keys({keys::Tab, keys::Tab, keys::Enter}); }},
        {"Escape", [](UserScript& s) { s.Key(keys::Escape); }},
        {"a click on Cancel", [](UserScript& s) { s.Click(CancelColumn + 2, ButtonRow); }},
        {"the right button", [](UserScript& s) { s.Click(40, 12, 2); }},
    };
    for (const Case& c : cases) {
        SetUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        EnterWithAcme();
        std::vector<uint8_t> before = RecordBytes(CurrentStatus);
        int operations = 0;
        UserScript script;
        // Every field edited first.
        script.Then([&operations] { operations = HostFileOperationCount(); });
        script.Type("101010").Key(keys::AltD).Type("010190").Key(keys::AltC).Key(keys::Down).Key(keys::Enter);
        c.cancel(script);
        EXPECT_TRUE(Start(script).empty()) << c.what;
        EXPECT_EQ(RecordBytes(CurrentStatus), before) << c.what;
        EXPECT_EQ(HostFileOperationCount(), operations) << c.what;
        EXPECT_FALSE(HostFileExists(LogPath)) << c.what;
        EXPECT_EQ(ClientCount, 2) << c.what;
    }
}

TEST_F(StartCommandTest, AChosenNameIsCopiedIntoTheNameField) {
    HostSetMousePresent(true);
    KitDetectMouse();
    struct Case {
        const char* what;
        std::function<void(UserScript&)> choose;
        std::string started;
    };
    const Case cases[] = {
        {"Enter on the second item", [](UserScript& s) { s.Keys({keys::AltC, keys::Down, keys::Enter}); }, "Beta"},
        {"a click on the second item", [](UserScript& s) { s.Click(NameColumn + 3, ListTop + 1); }, "Beta"},
        {"a chosen name can still be edited", [](UserScript& s) { s.Keys({keys::AltC, keys::Enter, keys::ShiftTab, keys::End}).Type(" Ltd"); },
         "ACME Ltd"},
    };
    for (const Case& c : cases) {
        SetUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        EnterWithAcme();
        ScreenCopy shown;
        UserScript script;
        c.choose(script);
        script.Snapshot(shown).Key(keys::AltK);
        EXPECT_TRUE(Start(script).empty()) << c.what;
        EXPECT_EQ(shown.Text(NameRow, NameColumn, NameColumn + 7), (c.started + "        ").substr(0, 8)) << c.what;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(c.started, Noon, Dec22nd2026, 1, 0x0102)) << c.what;
        std::string key = c.started == "Beta" ? "BETA" : "ACME LTD";
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{key, "Start time", Noon, Dec22nd2026}})) << c.what;
    }
}

TEST_F(StartCommandTest, ABlankNameFieldStartsTheHighlightedClient) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<uint16_t> inList;
        std::string started;
    };
    const Case cases[] = {
        {"an emptied field, the first item", "", {}, "ACME"},
        {"blanks only, the first item", "   ", {}, "ACME"},
        {"blanks only, the item moved to", "   ", {keys::AltC, keys::Down}, "Beta"},
    };
    for (const Case& c : cases) {
        SetUp();
        EnterWithAcme();
        UserScript script;
        script.Keys({keys::Tab, keys::Tab, keys::Backspace}).Type(c.typed);
        for (uint16_t key : c.inList) script.Key(key);
        script.Key(keys::AltK);
        EXPECT_TRUE(Start(script).empty()) << c.what;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(c.started, Noon, Dec22nd2026, 1, 0x0102)) << c.what;
        EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Beta", "ACME"})) << c.what;
        std::string logged = c.started == "Beta" ? "BETA" : "ACME";
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{logged, "Start time", Noon, Dec22nd2026}})) << c.what;
    }
}

TEST_F(StartCommandTest, ABlankNameWithAnEmptyListKeepsTheDialogOpenAndWritesNothing) {
    for (std::string typed : {"", "  "}) {
        SetUp();
        std::vector<uint8_t> status = StatusBytes("None", 100, Dec22nd2026, 0);
        EnterPopup(status, {});
        std::vector<uint8_t> statusAtMessage;
        UserScript script;
        script.Keys({keys::Tab, keys::Tab, keys::Backspace}).Type(typed).Key(keys::Enter);
        script.Then([&statusAtMessage] { statusAtMessage = HostReadFile(StatusPath); });
        // Still in the dialog: a name typed now starts that client.
        script.Key(keys::ShiftTab).Key(keys::Tab).Type("Zed").Key(keys::Enter);
        EXPECT_EQ(Start(script), std::vector<std::string>{EmptyNameMessage}) << "'" << typed << "'";
        EXPECT_EQ(statusAtMessage, status);
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Zed", Noon, Dec22nd2026, 1));
        EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Zed"}));
    }
    // Escape after the message writes nothing at all.
    SetUp();
    std::vector<uint8_t> status = StatusBytes("None", 100, Dec22nd2026, 0);
    EnterPopup(status, {});
    UserScript script;
    script.Keys({keys::Tab, keys::Tab, keys::Backspace, keys::Enter, keys::Escape});
    EXPECT_EQ(Start(script), std::vector<std::string>{EmptyNameMessage});
    EXPECT_EQ(HostReadFile(StatusPath), status);
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({}));
    EXPECT_FALSE(HostFileExists(LogPath));
}

// The list is no longer bounded by a fixed array: a client far down a long file is known, and
// a new one is added after it.
TEST_F(StartCommandTest, AClientIsKnownWhereverItStandsInALongFile) {
    std::vector<std::string> names;
    for (int i = 1; i <= 350; ++i) names.push_back("Client " + std::to_string(i));
    EnterWithAcme(names);
    ASSERT_EQ(ClientCount, 350);
    UserScript known;
    known.Keys({keys::Tab, keys::Tab}).Type("client 320").Key(keys::Enter);
    EXPECT_TRUE(Start(known).empty());
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes(names));
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"CLIENT 320", "Start time", Noon, Dec22nd2026}}));

    SetUp();
    EnterWithAcme(names);
    UserScript added;
    added.Keys({keys::Tab, keys::Tab}).Type("Newcomer").Key(keys::Enter);
    EXPECT_TRUE(Start(added).empty());
    names.push_back("Newcomer");
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes(names));
    EXPECT_EQ(ClientCount, 351);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Newcomer", Noon, Dec22nd2026, 1, 0x0102));
}

// OK's file operations for a new typed name, counted from the OK: 1 open Client.tbp to look
// for the client, 2 to 4 its reads (Beta, ACME, the end), 5 its close; 6 open Client.tbr, 7 write
// the record in place, 8 cut what follows it, 9 close it; 10 open Client.tbp, 11 and 12 the seeks
// that size it, 13 the seek to its end, 14 the write, 15 its close; 16 open Client.tbd (which is
// missing), 17 create it, 18 and 19 size it, 20 the write, 21 the close. After a failure the old
// status record goes back: open, read and close Client.tbr to look, then open, write, cut,
// close when it must.
TEST_F(StartCommandTest, EveryFailureOfTheFilesIsReportedAndLeavesTheStatusAsItWas) {
    struct Case {
        const char* what;
        std::vector<int> operations;
        uint16_t error;
        std::vector<std::string> messages;
        bool nameAdded;
        size_t logged;   // bytes in Client.tbd afterwards, 0 when it is missing or empty
        bool started;    // the status file says Delta is running
    };
    const Case cases[] = {
        {"client-name file not read", {1}, DosError::AccessDenied, {"Error opening Client.TBP file"}, false, 0, false},
        {"client-name file read error", {3}, DosError::ReadFault, {"Error opening Client.TBP file"}, false, 0, false},
        {"status file not opened", {6}, DosError::AccessDenied, {"Error in Client.TBR file"}, false, 0, false},
        {"status record not written", {7}, DosError::WriteFault, {"Error writing Client.TBR file"}, false, 0, false},
        {"status file not cut", {8}, DosError::WriteFault, {"Error writing Client.TBR file"}, false, 0, false},
        {"status file not closed", {9}, DosError::InvalidHandle, {"Error writing Client.TBR file"}, false, 0, false},
        {"client-name file not opened", {10}, DosError::AccessDenied, {"Error opening Client.TBP file"}, false, 0, false},
        {"client-name file not sized", {11}, DosError::InvalidHandle, {"Error opening Client.TBP file"}, false, 0, false},
        {"client-name file not positioned", {13}, DosError::InvalidHandle, {"Error opening Client.TBP file"}, false, 0, false},
        {"client record not written", {14}, DosError::WriteFault, {"Error writing Client.TBP file"}, false, 0, false},
        {"client-name file not closed", {15}, DosError::InvalidHandle, {"Error writing Client.TBP file"}, true, 0, false},
        {"time log not opened", {16}, DosError::AccessDenied, {"Error writing Client.TBD file"}, true, 0, false},
        {"log record not written", {20}, DosError::WriteFault, {"Error writing Client.TBD file"}, true, 0, false},
        {"time log not closed, the record there", {21}, DosError::InvalidHandle, {}, true, 45, true},
        {"time log and putting back both fail", {16, 20}, DosError::AccessDenied,
         {"Error writing Client.TBD file", "Error writing Client.TBR file"}, true, 0, true},
    };
    const std::vector<uint8_t> oldStatus = StatusBytes("Acme", 9 * 3600 + 15 * 60, Dec22nd2026 - 1, 0, 0x0102);
    const std::vector<uint8_t> started = StatusBytes("Delta", 8 * 3600 + 30 * 60, Dec22nd2026, 1, 0x0102);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterWithAcme();
        UserScript script;
        script.Type("083000").Keys({keys::Tab, keys::Tab}).Type("Delta");
        script.Then([&c] { for (int n : c.operations) HostFailFileOperation(n, c.error); }).Key(keys::Enter);
        EXPECT_EQ(Start(script), c.messages);
        std::vector<uint8_t> status = HostReadFile(StatusPath);
        EXPECT_EQ(status, c.started ? started : oldStatus);
        // The record in memory is the one the status file holds.
        EXPECT_EQ(RecordBytes(CurrentStatus), status);
        std::vector<std::string> names = {"Beta", "ACME"};
        if (c.nameAdded) names.push_back("Delta");
        EXPECT_EQ(HostReadFile(NamesPath), ClientBytes(names));
        EXPECT_EQ(HostReadFile(LogPath).size(), c.logged);
    }
}

TEST_F(StartCommandTest, AFailedWriteOfAPickedNameLogsNothing) {
    // A picked name: 1 open, 2 write, 3 cut, 4 close, 5 open of the log.
    for (int operation : {2, 3, 4}) {
        SetUp();
        EnterWithAcme();
        UserScript script;
        script.Keys({keys::Tab, keys::Tab, keys::Backspace});
        script.Then([operation] { HostFailFileOperation(operation, DosError::WriteFault); }).Key(keys::Enter);
        EXPECT_EQ(Start(script), std::vector<std::string>{"Error writing Client.TBR file"}) << operation;
        EXPECT_FALSE(HostFileExists(LogPath)) << operation;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", 9 * 3600 + 15 * 60, Dec22nd2026 - 1, 0, 0x0102)) << operation;
    }
}

TEST_F(StartCommandTest, AClientNameFileIsCreatedOnlyWhenItIsMissing) {
    // Missing: created with the new client as its only record.
    EnterWithAcme();
    UserScript script;
    script.Then([] { std::remove(HostPath(NamesPath).c_str()); });
    script.Keys({keys::Tab, keys::Tab}).Type("Delta").Key(keys::Enter);
    EXPECT_TRUE(Start(script).empty());
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Delta"}));
    EXPECT_EQ(ClientCount, 1);
    // There but not to be opened: left alone, whatever it holds.
    SetUp();
    EnterWithAcme();
    UserScript refused;
    refused.Keys({keys::Tab, keys::Tab}).Type("Delta");
    refused.Then([] { HostFailFileOperation(4, DosError::TooManyOpenFiles); }).Key(keys::Enter);
    EXPECT_EQ(Start(refused), std::vector<std::string>{"Error opening Client.TBP file"});
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Beta", "ACME"}));
}

TEST_F(StartCommandTest, APartialLastClientRecordIsOverwritten) {
    EnterWithAcme();
    std::vector<uint8_t> damaged = ClientBytes({"Beta", "ACME"});
    damaged.resize(damaged.size() + 10, 0x55);
    HostWriteFile(NamesPath, damaged);
    UserScript script;
    script.Keys({keys::Tab, keys::Tab}).Type("Delta").Key(keys::Enter);
    EXPECT_TRUE(Start(script).empty());
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Beta", "ACME", "Delta"}));
    EXPECT_EQ(ClientCount, 3);
}

TEST_F(StartCommandTest, WhatCannotBeBuiltEndsTheProgram) {
    struct Case {
        const char* what;
        uint32_t leftFree;
        std::string message;
    };
    const Case cases[] = {
        {"no room for the list", 2000, "Error initializing PickList: 8"},
        {"no room for the dialog", 1200, "Error initializing DialogBox: 8"},
    };
    // A hundred names need more than the 2,000 bytes left; two names need 52.
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("Client " + std::to_string(i));
    for (const Case& c : cases) {
        SetUp();
        if (c.leftFree == 2000) EnterWithAcme(hundred);
        else EnterWithAcme();
        std::vector<uint8_t> status = HostReadFile(StatusPath);
        // Every free block is cut down, so that none holds more than what is left free.
        while (HeapLargestFree() > c.leftFree)
            if (IsNil(HeapAlloc(HeapLargestFree() - c.leftFree))) break;
        UserScript script;
        script.Start();
        int code = -1;
        try {
            StartClient();
        } catch (const HostProgramExit& end) {
            code = end.code;
        }
        EXPECT_EQ(code, 1) << c.what;
        EXPECT_EQ(script.Messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(HostReadFile(StatusPath), status) << c.what;
    }
}
}  // namespace
