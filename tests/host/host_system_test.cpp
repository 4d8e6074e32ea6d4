// The simulated DOS clock, version, country case map, program path and arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/host/host_control.h"

namespace {
class HostSystemTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

TEST_F(HostSystemTest, TheClockStartsAtItsPowerOnMomentAndOnlyMovesWhenTold) {
    DosDate date = GetDosDate();
    DosTime time = GetDosTime();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 22);
    EXPECT_EQ(time.hour, 12);
    EXPECT_EQ(time.minute + time.second + time.hundredths, 0);
    HostAdvanceClock(61230);
    time = GetDosTime();
    EXPECT_EQ(time.minute, 1);
    EXPECT_EQ(time.second, 1);
    EXPECT_EQ(time.hundredths, 23);
}

TEST_F(HostSystemTest, AdvancingPastMidnightTurnsTheCalendar) {
    struct Case {
        uint16_t year;
        uint8_t month, day;
        uint16_t nextYear;
        uint8_t nextMonth, nextDay;
    } cases[] = {
        {2026, 12, 31, 2027, 1, 1}, {2024, 2, 28, 2024, 2, 29}, {2024, 2, 29, 2024, 3, 1},
        {2100, 2, 28, 2100, 3, 1},  {2000, 2, 28, 2000, 2, 29}, {2026, 4, 30, 2026, 5, 1},
    };
    for (const Case& c : cases) {
        HostSetClock(c.year, c.month, c.day, 23, 59, 59);
        HostAdvanceClock(1000);
        DosDate date = GetDosDate();
        EXPECT_EQ(date.year, c.nextYear) << int(c.month) << "/" << int(c.day);
        EXPECT_EQ(date.month, c.nextMonth) << int(c.month) << "/" << int(c.day);
        EXPECT_EQ(date.day, c.nextDay) << int(c.month) << "/" << int(c.day);
        EXPECT_EQ(GetDosTime().hour, 0);
    }
    HostSetClock(2026, 12, 22, 0, 0, 0);
    HostAdvanceClock(3u * 24 * 3600 * 1000 + 5000);
    EXPECT_EQ(GetDosDate().day, 25);
    EXPECT_EQ(GetDosTime().second, 5);
}

TEST_F(HostSystemTest, TheCountryMapNeedsDosThreeAndAService) {
    EXPECT_EQ(DosVersion(), 0x0500);
    uint8_t upper[0xA6 - 0x80];
    ASSERT_TRUE(CountryUpperCaseMap(upper));
    EXPECT_EQ(upper[0x81 - 0x80], 0x81);   // DOSBox folds nothing

    HostSetCountryCaseMap({0x9A, 0x9A});
    ASSERT_TRUE(CountryUpperCaseMap(upper));
    EXPECT_EQ(upper[0], 0x9A);
    EXPECT_EQ(upper[0xA5 - 0x80], 0xA5);   // beyond a short map nothing changes

    HostSetDosVersion(2, 11);
    EXPECT_EQ(DosVersion(), 0x020B);
    EXPECT_FALSE(CountryUpperCaseMap(upper));
    HostSetDosVersion(3, 30);
    HostSetCountryCaseMap({});
    EXPECT_FALSE(CountryUpperCaseMap(upper));
}

TEST_F(HostSystemTest, TheProgramPathAndItsDirectory) {
    char path[128];
    ProgramPath(path);
    EXPECT_STREQ(path, "C:\\CHRONEX.EXE");
    HostSetProgramPath("C:\\TOOLS\\TIME\\CHRONEX.EXE");
    ProgramPath(path);
    EXPECT_STREQ(path, "C:\\TOOLS\\TIME\\CHRONEX.EXE");
    uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes("C:\\TOOLS\\TIME", attributes), 0);   // the program lives there
    EXPECT_NE(attributes & FileAttribute::Directory, 0);
    HostSetProgramPath(std::string(200, 'X'));
    ProgramPath(path);
    EXPECT_EQ(std::string(path), std::string(127, 'X'));
}

TEST_F(HostSystemTest, ArgumentsAreNumberedFromOneAndCutToTheBuffer) {
    EXPECT_EQ(ArgumentCount(), 0);
    HostSetArguments({"/u", "extra"});
    EXPECT_EQ(ArgumentCount(), 2);
    char buffer[8];
    EXPECT_EQ(Argument(1, buffer, 8), 2);
    EXPECT_STREQ(buffer, "/u");
    EXPECT_EQ(Argument(2, buffer, 3), 2);
    EXPECT_STREQ(buffer, "ex");
    EXPECT_EQ(Argument(3, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Argument(0, buffer, 8), 0);
}
}  // namespace
