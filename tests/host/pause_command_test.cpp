// Pause flips running and stopped at this moment, with one log record per flip, and a flip
// that cannot be recorded whole does not happen.
#include <gtest/gtest.h>
#include <set>
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/data_files.h"
#include "commands/pause_command.h"
#include "records/status_file.h"
#include "command_test_support.h"
#include "message_recorder.h"
#include "screen_test_support.h"

namespace {
class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        BuildFileNames();
        HostSetClock(2026, 12, 22, 9, 30, 15);
        CurrentStatus = StatusRecord{};
        CurrentStatus.hotKey = 0x0A14;
        CurrentStatus.clientName.Assign(" Acme ");
        CurrentStatus.running = 1;
        HostSetKeyPollHook([this] {
            ScreenCopy screen = CaptureScreen();
            for (int row = 7; row <= 16; ++row) seen += screen.Text(row, 1, 80);
        });
    }
    std::string seen;
};

TEST_F(PauseTest, TwoPausesStopAndStartAgainAtTheMoment) {
    PauseClient();
    HostAdvanceClock(2000);
    PauseClient();
    std::vector<uint8_t> log = HostReadFile("C:\\CLIENT.TBD");
    ASSERT_EQ(log.size(), 90u);
    EXPECT_EQ(std::string(log.begin() + 1, log.begin() + 7), " ACME ") << "capitals, blanks kept";
    EXPECT_EQ(std::string(log.begin() + 27, log.begin() + 27 + log[26]), "Stop time");
    EXPECT_EQ(std::string(log.begin() + 45 + 27, log.begin() + 45 + 27 + log[45 + 26]), "Start time");
    int32_t firstTime = log[37] | log[38] << 8 | log[39] << 16 | log[40] << 24;
    int32_t secondTime = log[45 + 37] | log[45 + 38] << 8;
    EXPECT_EQ(firstTime, 9 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(secondTime, firstTime + 2);
    EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR")[36], 1);
}

// Whatever step fails, the status file and the record in memory keep the state they had and
// the log gains nothing, unless the flip was recorded whole; the message names the file.
// File operations: open, write, cut, close "Client.tbr" (the record is written in place); open,
// size (two seeks), seek, read, write, close "Client.tbd"; after a failed log, open, read, close
// to look at the status file and, when it no longer holds the old record, open, write, cut,
// close to put it back.
TEST_F(PauseTest, FailuresSayWhichFileAndLeaveTheFilesAgreeing) {
    const std::vector<uint8_t> log = {};
    struct Case {
        const char* what;
        std::vector<int> failing;
        std::vector<std::string> messages;
        bool flipped;   // the status file and the log both hold the flip
    } cases[] = {
        {"opening the status file", {1}, {"Error in Client.TBR"}, false},
        {"writing the status file", {2}, {"Error in Client.TBR"}, false},
        {"cutting the status file", {3}, {"Error in Client.TBR"}, false},
        {"closing the status file", {4}, {"Error in Client.TBR"}, false},
        {"opening the log", {5}, {"Error in Client.TBD"}, false},
        {"writing the log", {10}, {"Error in Client.TBD"}, false},
        {"closing the log, the record there", {11}, {}, true},
        {"the log, then putting the status back", {5, 6, 7}, {"Error in Client.TBD", "Error in Client.TBR"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StatusRecord before = CurrentStatus;
        ASSERT_EQ(WriteStatus(before), 0);
        HostWriteFile("C:\\CLIENT.TBD", LogBytes({{" ACME ", "Start time", 9 * 3600, Dec22nd2026}}));
        for (int n : c.failing) HostFailFileOperation(n, 29);
        MessageRecorder messages;
        messages.Install();
        PauseClient();
        HostSetKeyPollHook(nullptr);
        EXPECT_EQ(messages.texts, c.messages);
        std::vector<uint8_t> status = HostReadFile("C:\\CLIENT.TBR");
        size_t logged = HostReadFile("C:\\CLIENT.TBD").size() / 45;
        if (c.failing.size() == 3) {
            // Neither file could be put right: the status file says stopped without a Stop,
            // and the record in memory says what the file says.
            EXPECT_EQ(status.size(), 39u);
            EXPECT_EQ(CurrentStatus.running, 0);
            EXPECT_EQ(status[36], 0);
            EXPECT_EQ(logged, 1u);
            continue;
        }
        EXPECT_EQ(logged, c.flipped ? 2u : 1u);
        EXPECT_EQ(CurrentStatus.running, c.flipped ? 0 : 1);
        EXPECT_EQ(status, c.flipped ? RecordBytes(CurrentStatus) : RecordBytes(before));
    }
}
}  // namespace
