// Idle time noticed: the last key's moment across midnights and days, /IDLE:n on the command
// line (with a copy resident too, and in /S), and the question's three answers, whose records
// are exactly those End and Start write.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "commands/idle_question.h"
#include "commands/pause_command.h"
#include "commands/stop_command.h"
#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_start.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/idle_time.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/manager_block.h"
#include "resident_copy_support.h"
#include "screen_test_support.h"
#include "shell/command_line.h"
#include "tests/host/file_bytes.h"

namespace {
constexpr int32_t Hour = 3600, Minute = 60;
constexpr int32_t Today = Dec22nd2026;

constexpr int32_t Day = 24 * Hour;

// The fewest ticks that hold the given whole seconds (under a day).
uint32_t TicksOf(int32_t seconds) { return uint32_t((uint64_t(seconds) * 19663 + 1079) / 1080); }

// The kernel's count: the timer adds a tick, a key zeroes it.
void SetTicksSinceKey(uint32_t ticks) { FarWrite32(BlockField(offsetof(ManagerBlock, ticksSinceKey)), ticks); }

TEST(IdleTimeTest, TheLastKeysMomentIsExactAcrossMidnightsAndDays) {
    const struct {
        const char* what;
        uint32_t ticks;
        ClockTime now;
        KeyMoment moment;
    } cases[] = {
        {"earlier today", TicksOf(47 * Minute), 11 * Hour + 29 * Minute, {Today, 10 * Hour + 42 * Minute}},
        {"this very second", 0, 11 * Hour, {Today, 11 * Hour}},
        {"a tick short of a second", TicksOf(1) - 1, 11 * Hour, {Today, 11 * Hour}},
        {"back to midnight itself", TicksOf(11 * Hour), 11 * Hour, {Today, 0}},
        {"before midnight, seen after it", TicksOf(20 * Minute), 10 * Minute, {Today - 1, 23 * Hour + 50 * Minute}},
        // A tick stamp would take these for today or yesterday.
        {"a whole day of ticks", BiosTicksPerDay, 9 * Hour, {Today - 1, 9 * Hour}},
        {"over a weekend", 2 * BiosTicksPerDay + TicksOf(17 * Hour + 30 * Minute), 9 * Hour,
         {Today - 3, 15 * Hour + 30 * Minute}},
        {"a week and a second", 7 * BiosTicksPerDay + TicksOf(1), 0, {Today - 8, Day - 1}},
        {"the largest count", 0xFFFFFFFFu, 12 * Hour, {Today - 2730, 12 * Hour - 31202}},
    };
    for (const auto& c : cases) {
        KeyMoment moment = LastKeyMoment(c.ticks, Today, c.now);
        EXPECT_EQ(moment.date, c.moment.date) << c.what;
        EXPECT_EQ(moment.time, c.moment.time) << c.what;
    }
    for (int32_t second : {0, 1, 59, 3599, 43200, 86399}) EXPECT_EQ(SecondsOfTicks(TicksOf(second)), uint32_t(second));
    EXPECT_EQ(SecondsOfTicks(3 * BiosTicksPerDay - 1), uint32_t(3 * Day - 1));
}

class IdleOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
    int Run(std::vector<std::string> arguments) {
        HostSetArguments(arguments);
        for (int i = 0; i < 8; ++i) HostPushKey(keys::Enter);
        return RunCommandLine();
    }
};

TEST_F(IdleOptionTest, MinutesOutOfRangeOrMissingAreRefusedWithExitTwo) {
    const std::string help = ". CHRONEX /? lists the options\r\n";
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"/IDLE:0"}, "/IDLE:0 needs the minutes without a key, from 1 to 240"},
        {{"/idle:241"}, "/IDLE:241 needs the minutes without a key, from 1 to 240"},
        {{"/IDLE:"}, "/IDLE: needs the minutes without a key, from 1 to 240"},
        {{"/IDLE"}, "/IDLE needs the minutes without a key, from 1 to 240"},
        {{"/IDLE:1x"}, "/IDLE:1X needs the minutes without a key, from 1 to 240"},
        {{"/IDLE:99999"}, "/IDLE:99999 needs the minutes without a key, from 1 to 240"},
        {{"/IDLE:5", "/U"}, "/IDLE: cannot be combined with /U"},
        {{"/IDLE:5/Q", "/IDLE:6"}, "Option /IDLE:6 given twice"},
        {{"/IDLEX"}, "Unknown option /IDLEX"},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.arguments), 2) << c.line;
        EXPECT_EQ(HostStandardOutput(), c.line + help);
        EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR"));
    }
}

// With a copy resident, /IDLE:n changes its setting and says so; /S then names it.
TEST_F(IdleOptionTest, AResidentCopyTakesTheNewSettingAndStatusNamesIt) {
    FarPtr block = PlaceResidentCopy(false);
    EXPECT_EQ(Run({"/IDLE:15", "/Q"}), 0);
    EXPECT_EQ(HostStandardOutput(), "Chronex asks after 15 minutes without a key\r\n");
    EXPECT_EQ(FarRead8(FarAdvance(block, offsetof(ManagerBlock, idleMinutes))), 15);
    SetUp();
    PlaceResidentCopy(false);
    FarWrite8(FarAdvance(block, offsetof(ManagerBlock, idleMinutes)), 1);
    Run({"/S"});
    EXPECT_EQ(HostStandardOutput().substr(0, HostStandardOutput().find("\r\n")),
              "Chronex is resident, hot key <Ctrl><Alt><F10>, idle after 1 minute");
    SetUp();
    PlaceResidentCopy(false);
    Run({"/S"});
    EXPECT_EQ(HostStandardOutput().substr(0, HostStandardOutput().find("\r\n")),
              "Chronex is resident, hot key <Ctrl><Alt><F10>");
}

TEST_F(IdleOptionTest, InstallingKeepsTheSettingAndTheMomentOfInstalling) {
    SetTicksSinceKey(TicksOf(5 * Hour));
    HostSetInterruptHandler(0x21, [](Registers& r) {
        if (r.ah() == 0x36) r.eax = 1, r.ecx = 512, r.ebx = 0xFFFF;   // room for the swap files
        if (r.ah() == 0x31) throw HostProgramExit{r.al()};
    });
    HostSetArguments({"/Q", "/IDLE:240"});
    EXPECT_THROW(RunCommandLine(), HostProgramExit);
    EXPECT_EQ(IdleMinutes(), 240);
    EXPECT_EQ(TicksSinceLastKey(), 0u);
}

class IdleQuestionTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        BuildFileNames();
        HostSetClock(2026, 12, 22, 11, 29, 0);
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    // Acme running since 09:00, the last key at lastKey, asking after 15 minutes.
    void EnterRunning(int32_t lastKey, bool running = true) {
        HostWriteFile(LogPath, LogBytes({{"ACME", StartLabel, 9 * Hour, Today}}));
        EnterPopup(StatusBytes("Acme Ltd", 9 * Hour, Today, running ? 1 : 0), {"Acme Ltd"});
        SetIdleMinutes(15);
        // The clock says 11:29:00; the kernel counted the ticks since the key.
        SetTicksSinceKey(TicksOf(11 * Hour + 29 * Minute - lastKey));
    }

    // Runs the question with the keys; the screen's text while it waits is kept.
    std::string Ask(std::vector<uint16_t> keys) {
        std::string screen;
        UserScript script;
        script.Then([&] {
            ScreenCopy copy = CaptureScreen();
            for (int row = 1; row <= 25; ++row) screen += copy.Text(row, 1, 80) + "\n";
        });
        for (uint16_t key : keys) script.Key(key);
        script.Start();
        AskAboutIdleTime();
        HostSetKeyPollHook(nullptr);
        EXPECT_TRUE(script.Messages().empty());
        return screen;
    }
};

TEST_F(IdleQuestionTest, KeepChangesNothingDropAndStopWriteWhatEndAndStartWrite) {
    // What End with the stop at 10:42 writes, then a Pause that starts the client now.
    EnterRunning(10 * Hour + 42 * Minute);
    UserScript end;
    end.Type("104200").Key(keys::Enter);
    end.Start();
    StopClient();
    const Bytes endLog = HostReadFile(LogPath), endStatus = HostReadFile(StatusPath);
    PauseClient();
    const Bytes startLog = HostReadFile(LogPath), startStatus = HostReadFile(StatusPath);
    HostSetKeyPollHook(nullptr);

    const struct {
        const char* what;
        uint16_t key;
        Bytes log, status;
    } cases[] = {
        {"Keep", keys::AltK, LogBytes({{"ACME", StartLabel, 9 * Hour, Today}}), StatusBytes("Acme Ltd", 9 * Hour, Today, 1)},
        {"Esc", keys::Escape, LogBytes({{"ACME", StartLabel, 9 * Hour, Today}}), StatusBytes("Acme Ltd", 9 * Hour, Today, 1)},
        {"Drop", keys::AltD, startLog, startStatus},
        {"Stop", keys::AltT, endLog, endStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterRunning(10 * Hour + 42 * Minute);
        std::string screen = Ask({c.key});
        EXPECT_NE(screen.find("No key pressed since 10:42 (47 minutes)."), std::string::npos) << screen;
        EXPECT_NE(screen.find("Was that time work for Acme Ltd?"), std::string::npos);
        EXPECT_EQ(HostReadFile(LogPath), c.log);
        EXPECT_EQ(HostReadFile(StatusPath), c.status);
        EXPECT_EQ(RecordBytes(CurrentStatus), c.status);
        // Answered, the question is not asked again about the same time.
        EXPECT_EQ(Ask({}).find("No key pressed"), std::string::npos);
    }
}

// Running since Friday 09:00 and asked on Tuesday at 11:29: a key on Friday at 17:30 stops the
// period on Friday; a key on Thursday at 10:00 lies before the start, though its time of day
// lies after the start's and before now's.
TEST_F(IdleQuestionTest, ATimerLeftOverAWeekendStopsOnTheDayOfItsLastKey) {
    const int32_t friday = Today - 4;
    const auto enter = [&](uint32_t ticksSinceKey) {
        SetUp();
        HostWriteFile(LogPath, LogBytes({{"ACME", StartLabel, 9 * Hour, friday}}));
        EnterPopup(StatusBytes("Acme Ltd", 9 * Hour, friday, 1), {"Acme Ltd"});
        SetIdleMinutes(15);
        SetTicksSinceKey(ticksSinceKey);
    };
    enter(3 * BiosTicksPerDay + TicksOf(17 * Hour + 59 * Minute));
    EXPECT_NE(Ask({keys::AltT}).find("No key pressed since 12/18/26 17:30 (5399 minutes)."), std::string::npos);
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", StartLabel, 9 * Hour, friday},
                                               {"ACME LTD", StopLabel, 17 * Hour + 30 * Minute, friday}}));
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme Ltd", 17 * Hour + 30 * Minute, friday, 0));

    enter(5 * BiosTicksPerDay + TicksOf(1 * Hour + 29 * Minute));
    const Bytes log = HostReadFile(LogPath), status = HostReadFile(StatusPath);
    EXPECT_EQ(Ask({}).find("No key pressed"), std::string::npos);
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_EQ(HostReadFile(StatusPath), status);
}

TEST_F(IdleQuestionTest, NoQuestionForAStoppedClientAShortWaitOrAKeyBeforeTheStart) {
    const struct {
        const char* what;
        int32_t lastKey;
        bool running;
        uint8_t minutes;
    } cases[] = {
        {"a stopped client", 10 * Hour, false, 15},
        {"14 minutes without a key", 11 * Hour + 15 * Minute, true, 15},
        {"the last key before the start", 8 * Hour, true, 15},
        {"the last key in the start's own second", 9 * Hour, true, 15},
        {"idle time off", 10 * Hour, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterRunning(c.lastKey, c.running);
        SetIdleMinutes(c.minutes);
        const Bytes log = HostReadFile(LogPath), status = HostReadFile(StatusPath);
        EXPECT_EQ(Ask({}).find("No key pressed"), std::string::npos);
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(StatusPath), status);
    }
    // Exactly 15 minutes asks.
    SetUp();
    EnterRunning(11 * Hour + 14 * Minute);
    EXPECT_NE(Ask({keys::Escape}).find("No key pressed since 11:14 (15 minutes)."), std::string::npos);
}
}  // namespace
