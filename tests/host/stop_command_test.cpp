// E(nd): the Stop dialog and its places, OK at once or with a typed moment, every way of
// cancelling, the status file's failure, and the retry after the log could not be written.
#include <gtest/gtest.h>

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
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "commands/stop_command.h"
#include "screen_test_support.h"

namespace {
// Screen places: the interior spans columns 9-70 and rows 4-20.
constexpr int TimeColumn = 19, DateColumn = 49, FieldRow = 14;
constexpr int OkColumn = 18, CancelColumn = 57, ButtonRow = 19;
constexpr int32_t StartedAt = 9 * 3600;
constexpr int32_t StartedOn = Dec22nd2026 - 1;
const std::vector<std::string> NoMessages;

class StopCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
        HostSetMousePresent(true);
        KitDetectMouse();
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    void EnterRunning(const std::string& name = "Acme") {
        EnterPopup(StatusBytes(name, StartedAt, StartedOn, 1, 0x0304), {"Beta", "ACME"});
    }
    std::vector<std::string> Stop(UserScript& script) {
        script.Start();
        StopClient();
        HostSetKeyPollHook(nullptr);
        return script.Messages();
    }
};

TEST_F(StopCommandTest, TheDialogShowsTheStartAndProposesNow) {
    EnterRunning();
    FillScreenWithPattern();
    ScreenCopy shown;
    UserScript script;
    script.Snapshot(shown).Key(keys::Escape);
    Stop(script);
    EXPECT_EQ(shown.Char(1, 1), 0xB1);
    EXPECT_EQ(shown.Attr(80, 25), 0x07);
    EXPECT_EQ(CaptureScreen().Char(40, 12), 0xB1);
    EXPECT_EQ(CaptureScreen().Attr(40, 12), 0x07);
    // The frame with its close mark near the top-left corner.
    EXPECT_EQ(shown.Char(8, 3), 0xD5);
    EXPECT_EQ(shown.Text(3, 9, 13), "\xCD[\xFE]\xCD");
    EXPECT_EQ(shown.Attr(11, 3), 0x7A);
    EXPECT_EQ(shown.Text(4, 30, 49), "Stop a Client's Time");
    EXPECT_EQ(shown.Text(5, TimeColumn, TimeColumn + 9), "Start time");
    EXPECT_EQ(shown.Text(6, TimeColumn, TimeColumn + 7), "09:00:00");
    EXPECT_EQ(shown.Text(5, DateColumn, DateColumn + 9), "Start date");
    EXPECT_EQ(shown.Text(6, DateColumn, DateColumn + 7), "12/21/26");
    EXPECT_EQ(shown.Attr(TimeColumn, 6), 0x70);   // static text, not a field
    EXPECT_EQ(shown.Text(9, 37, 42), " Acme ");
    EXPECT_EQ(shown.Text(FieldRow - 1, TimeColumn, TimeColumn + 8), "Stop Time");
    EXPECT_EQ(shown.Attr(TimeColumn + 5, FieldRow - 1), 0x7E);
    EXPECT_EQ(shown.Text(FieldRow, TimeColumn, TimeColumn + 7), "12:00:00");
    EXPECT_EQ(shown.Text(FieldRow - 1, DateColumn, DateColumn + 8), "Stop Date");
    EXPECT_EQ(shown.Text(FieldRow, DateColumn, DateColumn + 7), "12/22/26");
    EXPECT_EQ(shown.Attr(DateColumn, FieldRow), 0x30);
    EXPECT_EQ(shown.Text(ButtonRow, OkColumn, OkColumn + 7), "   OK   ");
    EXPECT_EQ(shown.Text(ButtonRow, CancelColumn, CancelColumn + 7), " Cancel ");
}

TEST_F(StopCommandTest, OkStopsTheTimeAtTheMomentInTheFields) {
    struct Case {
        const char* what;
        std::function<void(UserScript&)> play;
        int32_t time, date;
    };
    const Case cases[] = {
        {"OK at once: now", [](UserScript& s) { s.Key(keys::Enter); }, Noon, Dec22nd2026},
        {"a click on OK", [](UserScript& s) { s.Click(OkColumn + 3, ButtonRow); }, Noon, Dec22nd2026},
        {"a typed time and date", [](UserScript& s) { s.Type("174500").Key(keys::Tab).Type("122326").Key(keys::AltK); },
         17 * 3600 + 45 * 60, Dec22nd2026 + 1},
        {"earlier than the start, recorded as typed", [](UserScript& s) { s.Key(keys::AltD).Type("010590").Key(keys::Enter); },
         Noon, DateToDayNumber(5, 1, 1990)},
    };
    for (const Case& c : cases) {
        SetUp();
        EnterRunning();
        UserScript script;
        c.play(script);
        EXPECT_EQ(Stop(script), NoMessages) << c.what;
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", c.time, c.date, 0, 0x0304)) << c.what;
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", "Stop time", c.time, c.date}})) << c.what;
        EXPECT_EQ(RecordBytes(CurrentStatus), HostReadFile(StatusPath)) << c.what;
    }
}

// 23:59:60 on the stop date would be taken as the start of that date, a day early.
TEST_F(StopCommandTest, AStopTimeThatCarriesPastMidnightIsRefused) {
    EnterRunning();
    const std::vector<uint8_t> running = HostReadFile(StatusPath);
    UserScript script;
    script.Type("235960").Key(keys::Enter).Key(keys::Escape);
    EXPECT_EQ(Stop(script), std::vector<std::string>{"Invalid time"});
    EXPECT_EQ(HostReadFile(StatusPath), running);
    EXPECT_FALSE(HostFileExists(LogPath));
}

TEST_F(StopCommandTest, AClientNamedNoneOrWithBlanksStopsLikeAnyOther) {
    for (std::string name : {"None", "  acme co "}) {
        SetUp();
        EnterRunning(name);
        UserScript script;
        script.Key(keys::Enter);
        EXPECT_EQ(Stop(script), NoMessages) << name;
        std::string upper = name == "None" ? "NONE" : "  ACME CO ";
        EXPECT_EQ(HostReadFile(LogPath), LogBytes({{upper, "Stop time", Noon, Dec22nd2026}})) << name;
    }
}

TEST_F(StopCommandTest, CancelLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        std::function<void(UserScript&)> cancel;
    };
    const Case cases[] = {
        {"the Cancel button", [](UserScript& s) { s.Keys({keys::Tab, keys::Tab, keys::Tab, keys::Enter}); }},
        {"Escape", [](UserScript& s) { s.Key(keys::Escape); }},
        {"a click on Cancel", [](UserScript& s) { s.Click(CancelColumn, ButtonRow); }},
        {"the right button", [](UserScript& s) { s.Click(OkColumn, ButtonRow, 2); }},
        {"the close mark", [](UserScript& s) { s.Click(11, 3); }},
    };
    for (const Case& c : cases) {
        SetUp();
        EnterRunning();
        std::vector<uint8_t> before = RecordBytes(CurrentStatus);
        int operations = -1;
        UserScript script;
        script.Then([&operations] { operations = HostFileOperationCount(); });
        script.Type("130000").Key(keys::Tab).Type("010127").Key(keys::ShiftTab);
        c.cancel(script);
        EXPECT_EQ(Stop(script), NoMessages) << c.what;
        EXPECT_EQ(RecordBytes(CurrentStatus), before) << c.what;
        EXPECT_EQ(HostFileOperationCount(), operations) << c.what;
        EXPECT_FALSE(HostFileExists(LogPath)) << c.what;
    }
}

TEST_F(StopCommandTest, AStatusFileThatCannotBeWrittenClosesTheDialogWithTheClientRunning) {
    // OK's operations: 1 open Client.tbr, 2 write the record in place, 3 cut what follows, 4 close;
    // then open, read, close it to see whether the running record is still there, and open,
    // write, cut, close to put it back.
    const std::vector<uint8_t> running = StatusBytes("Acme", StartedAt, StartedOn, 1, 0x0304);
    for (int operation : {1, 2, 3, 4}) {
        SetUp();
        EnterRunning();
        UserScript script;
        script.Type("124500").Then([operation] { HostFailFileOperation(operation, DosError::AccessDenied); }).Key(keys::Enter);
        EXPECT_EQ(Stop(script), std::vector<std::string>{"File error writing file CLIENT.TBR"}) << operation;
        EXPECT_FALSE(HostFileExists(LogPath)) << operation;
        // The file and the record in memory both still say running since the start moment.
        EXPECT_EQ(HostReadFile(StatusPath), running) << operation;
        EXPECT_EQ(RecordBytes(CurrentStatus), running) << operation;
    }
}

// With a log already there, OK's operations are: 1-4 the status file, 5 open Client.tbd, 6 and
// 7 size it, 8 seek to its last record, 9 read it, 10 write, 11 close, and after a failed close
// 12 to 16 to read the last record back.
TEST_F(StopCommandTest, ALogThatCannotBeWrittenKeepsTheDialogForAnotherTry) {
    const std::vector<uint8_t> earlierLog = LogBytes({{"ACME", "Start time", StartedAt, StartedOn}});
    const std::vector<uint8_t> running = StatusBytes("Acme", StartedAt, StartedOn, 1, 0x0304);
    struct Case {
        const char* what;
        std::vector<int> failing;                 // at the first OK
        std::function<void(UserScript&)> after;   // what the user does after the message
        int32_t time;                             // of the stop, when one is recorded
        bool logged;
    };
    const Case cases[] = {
        {"OK again writes both", {5}, [](UserScript& s) { s.Key(keys::Enter); }, Noon, true},
        {"OK again with a new time", {5}, [](UserScript& s) { s.Key(keys::AltT).Type("130500").Key(keys::AltK); },
         13 * 3600 + 5 * 60, true},
        {"Cancel gives up", {5}, [](UserScript& s) { s.Key(keys::Escape); }, Noon, false},
        {"the close mark gives up", {5}, [](UserScript& s) { s.Click(11, 3); }, Noon, false},
        // The record reached the log, but neither the close nor the look after it said so:
        // the second OK finds it there and does not append it again.
        {"OK again after a failed close", {11, 12}, [](UserScript& s) { s.Key(keys::Enter); }, Noon, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterRunning();
        HostWriteFile(LogPath, earlierLog);
        UserScript script;
        script.Then([&c] { for (int n : c.failing) HostFailFileOperation(n, DosError::AccessDenied); }).Key(keys::Enter);
        c.after(script);
        EXPECT_EQ(Stop(script), std::vector<std::string>{"Error writing file Client.TBD"});
        EXPECT_EQ(HostReadFile(StatusPath), c.logged ? StatusBytes("Acme", c.time, Dec22nd2026, 0, 0x0304) : running);
        std::vector<uint8_t> log = earlierLog;
        if (c.logged) {
            std::vector<uint8_t> stop = LogBytes({{"ACME", "Stop time", c.time, Dec22nd2026}});
            log.insert(log.end(), stop.begin(), stop.end());
        }
        EXPECT_EQ(HostReadFile(LogPath), log);
        // The record in memory says what the status file says, also after giving up.
        EXPECT_EQ(RecordBytes(CurrentStatus), HostReadFile(StatusPath));
    }
    // A failure on every try: each OK shows the message again, until the user gives up.
    SetUp();
    EnterRunning();
    UserScript script;
    script.Then([] { HostFailFileOperation(5, DosError::AccessDenied); }).Key(keys::Enter);
    script.Then([] { HostFailFileOperation(5, DosError::AccessDenied); }).Key(keys::Enter).Key(keys::Escape);
    EXPECT_EQ(Stop(script), (std::vector<std::string>{"Error writing file Client.TBD", "Error writing file Client.TBD"}));
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_EQ(HostReadFile(StatusPath), running);
}

TEST_F(StopCommandTest, ADialogThatCannotBeBuiltEndsTheProgram) {
    EnterRunning();
    FarPtr taken = HeapAlloc(HeapLargestFree() - 1200);
    UserScript script;
    script.Start();
    int code = -1;
    try {
        StopClient();
    } catch (const HostProgramExit& end) {
        code = end.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Error initializing DialogBox: 8"});
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", StartedAt, StartedOn, 1, 0x0304));
    (void)taken;
}
}  // namespace
