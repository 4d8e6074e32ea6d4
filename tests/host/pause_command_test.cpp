// Pause flips running and stopped at this moment, with one log record per flip.
#include <gtest/gtest.h>
#include <set>
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/data_files.h"
#include "records/pause_command.h"
#include "records/status_file.h"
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

TEST_F(PauseTest, FailuresSayWhichFile) {
    // No status file yet: 1 the open that finds none, 2 create, 3 write, 4 cut, 5 close,
    // 6 opening the log.
    struct Case { int failing; const char* message; bool logged; } cases[] = {
        {1, "Error in Client.TBR", false},   // open
        {2, "Error in Client.TBR", false},   // create
        {3, "Error in Client.TBR", false},   // write
        {6, "Error in Client.TBD", false},   // opening the log
    };
    for (const Case& c : cases) {
        SetUp();
        HostFailFileOperation(c.failing, 29);
        HostPushKey(0x1C0D);
        PauseClient();
        EXPECT_NE(seen.find(c.message), std::string::npos) << c.failing;
        EXPECT_EQ(HostFileExists("C:\\CLIENT.TBD") && !HostReadFile("C:\\CLIENT.TBD").empty(), c.logged);
        EXPECT_EQ(CurrentStatus.running, 0) << "the record in memory keeps the flipped state";
    }
}
}  // namespace
