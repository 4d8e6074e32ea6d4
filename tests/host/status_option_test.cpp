// "/S": the lines on standard output for each state of the resident copy and of the status
// file, and the exit code a batch file reads.
#include <gtest/gtest.h>
#include <cstddef>
#include <string>
#include <vector>
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_start.h"
#include "records/date_time.h"
#include "resident/kernel_link.h"
#include "resident/manager_block.h"
#include "shell/command_line.h"
#include "resident_copy_support.h"

namespace {
// 11/03/26 09:15:30; the simulated clock stands at 12/22/26 12:00:00 after a reset.
std::vector<uint8_t> StatusBytes(const char* name, uint8_t running, ClockTime time = TimeToClockTime(9, 15, 30),
                                 DayNumber date = DateToDayNumber(3, 11, 2026)) {
    StatusRecord status{};
    status.hotKey = DefaultHotKey;
    status.clientName.Assign(name);
    status.eventTime = time;
    status.eventDate = date;
    status.running = running;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&status);
    return std::vector<uint8_t>(bytes, bytes + sizeof status);
}

class StatusOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
    int Run(const std::string& option = "/S") {
        HostSetArguments({option});
        return RunCommandLine();
    }
};

const std::string NotResident = "Chronex is not resident\r\n";

TEST_F(StatusOptionTest, EachStateOfTheStatusFileHasItsLinesAndExitCode) {
    std::vector<uint8_t> midnight = StatusBytes("Night Shift", 1, TimeToClockTime(23, 0, 0), DateToDayNumber(21, 12, 2026));
    struct Case {
        const char* what;
        std::vector<uint8_t> file;   // empty: no status file
        int exitCode;
        std::string lines;
    } cases[] = {
        {"running for weeks", StatusBytes("Acme Ltd", 1), 0,
         "Client: Acme Ltd\r\nTime running since 11/03/26 09:15:30, for 1178:44:30\r\n"},
        {"running past midnight", midnight, 0,
         "Client: Night Shift\r\nTime running since 12/21/26 23:00:00, for 13:00:00\r\n"},
        {"stopped", StatusBytes("Acme Ltd", 0), 1, "Client: Acme Ltd\r\nTime stopped since 11/03/26 09:15:30\r\n"},
        {"no client started yet", StatusBytes("None", 0), 1, "Client: None\r\nTime stopped since 11/03/26 09:15:30\r\n"},
        {"a start later than the clock", StatusBytes("Ahead", 1, 0, DateToDayNumber(1, 1, 2027)), 0,
         "Client: Ahead\r\nTime running since 01/01/27 00:00:00, for 0:00:00\r\n"},
        {"no status file", {}, 1, "No client yet: there is no Client.TBR file\r\n"},
        {"short", std::vector<uint8_t>(midnight.begin(), midnight.begin() + 30), 2,
         "Client.TBR is damaged: shorter than one record\r\n"},
        {"running byte 7", StatusBytes("Acme", 7), 2,
         "Client.TBR is damaged: its date, time or running flag is not valid\r\n"},
        {"a time past the day", StatusBytes("Acme", 1, 86400), 2,
         "Client.TBR is damaged: its date, time or running flag is not valid\r\n"},
        {"a date no clock gives", StatusBytes("Acme", 1, 0, -5), 2,
         "Client.TBR is damaged: its date, time or running flag is not valid\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (!c.file.empty()) HostWriteFile("C:\\CLIENT.TBR", c.file);
        EXPECT_EQ(Run(), c.exitCode) << c.what;
        EXPECT_EQ(HostStandardOutput(), NotResident + c.lines) << c.what;
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), c.file) << c.what << ": the file is never written";
    }
}

TEST_F(StatusOptionTest, AFileThatCannotBeOpenedOrReadGivesItsErrorAndExitTwo) {
    HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Acme", 1));
    HostFailFileNamed("C:\\CLIENT.TBR", 5);
    EXPECT_EQ(Run("/s"), 2);
    EXPECT_EQ(HostStandardOutput(), NotResident + "Error opening Client.TBR file, error: 5\r\n");

    SetUp();
    HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Acme", 1));
    HostSetArguments({"/S"});
    // The open, then the read.
    HostFailFileOperation(2, 30);
    EXPECT_EQ(RunCommandLine(), 2);
    EXPECT_EQ(HostStandardOutput(), NotResident + "Error reading Client.TBR file, error: 30\r\n");
}

TEST_F(StatusOptionTest, AResidentCopyIsNamedWithItsHotKeyAndItsMemoryBlock) {
    struct Case { bool withMemoryBlock; std::string line; } cases[] = {
        {true, "Chronex is resident, hot key <Ctrl><Alt><F10>, 6144 bytes in memory\r\n"},
        // No memory block names the copy: no figure, rather than the whole image's 74560 bytes.
        {false, "Chronex is resident, hot key <Ctrl><Alt><F10>\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        PlaceResidentCopy(c.withMemoryBlock);
        HostWriteFile("C:\\CLIENT.TBR", StatusBytes("Acme", 0));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(HostStandardOutput(), c.line + "Client: Acme\r\nTime stopped since 11/03/26 09:15:30\r\n");
    }
}
}  // namespace
