// Day numbers, clock times, their pictures, and the window that places two-digit years.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_control.h"
#include "records/date_time.h"

namespace {
DateText Text(const std::string& s) {
    DateText text;
    text.Assign(s.c_str());
    return text;
}

std::string Str(const DateText& text) { return std::string(text.text, size_t(text.Length())); }

class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }   // clock at 2026-12-22 12:00:00
};

struct Date {
    int day, month, year;
};

TEST_F(DateTimeTest, ReferenceDatesHaveTheirDayNumbers) {
    struct Case {
        Date date;
        DayNumber number;
    } cases[] = {
        {{1, 1, 1600}, 0},       {{31, 1, 1600}, 30},      {{1, 2, 1600}, 31},
        {{29, 2, 1600}, 59},     {{1, 3, 1600}, 60},       {{1, 1, 1900}, 109573},
        {{1, 3, 1900}, 109632},  {{1, 1, 2000}, 146097},   {{29, 2, 2000}, 146156},
        {{22, 12, 2026}, 155949}, {{31, 12, 3999}, 876581},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(DateToDayNumber(c.date.day, c.date.month, c.date.year), c.number);
        int day, month, year;
        DayNumberToDate(c.number, day, month, year);
        EXPECT_EQ(day, c.date.day);
        EXPECT_EQ(month, c.date.month);
        EXPECT_EQ(year, c.date.year);
    }
}

// Every day number maps to the day after the one before it, and back to itself.
TEST_F(DateTimeTest, EveryDayNumberIsTheNextCalendarDay) {
    auto monthLength = [](int month, int year) {
        bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return lengths[month - 1];
    };
    Date expected{1, 1, 1600};
    for (DayNumber n = 0; n <= 876581; ++n) {
        Date got;
        DayNumberToDate(n, got.day, got.month, got.year);
        if (got.day != expected.day || got.month != expected.month || got.year != expected.year) {
            FAIL() << "day " << n << " gave " << got.month << "/" << got.day << "/" << got.year;
        }
        if (DateToDayNumber(got.day, got.month, got.year) != n) FAIL() << "day " << n << " does not read back";
        if (++expected.day > monthLength(expected.month, expected.year)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
    }
}

TEST_F(DateTimeTest, ImpossibleDatesAreMinusOne) {
    Date cases[] = {
        {29, 2, 1900}, {29, 2, 2100}, {30, 2, 2000}, {31, 4, 2026}, {31, 6, 2026}, {0, 1, 2026},
        {32, 1, 2026}, {1, 0, 2026},  {1, 13, 2026}, {31, 12, 1599}, {1, 1, 4000},  {-1, 1, 2026},
    };
    for (const Date& d : cases) {
        EXPECT_EQ(DateToDayNumber(d.day, d.month, d.year), -1) << d.month << "/" << d.day << "/" << d.year;
    }
    EXPECT_NE(DateToDayNumber(29, 2, 2000), -1);
    EXPECT_NE(DateToDayNumber(29, 2, 2024), -1);
}

TEST_F(DateTimeTest, NoDateAndValuesOutOfRangeGiveZeros) {
    for (DayNumber n : {-1, -2, 876582, 2000000000}) {
        int day = 9, month = 9, year = 9;
        DayNumberToDate(n, day, month, year);
        EXPECT_EQ(day + month + year, 0) << n;
    }
    for (ClockTime t : {-1, -7, 86400}) {
        int h = 9, m = 9, s = 9;
        ClockTimeToTime(t, h, m, s);
        EXPECT_EQ(h + m + s, 0) << t;
    }
}

TEST_F(DateTimeTest, TwoDigitYearsFallWithinEightyYearsBackAndNineteenAhead) {
    struct Case {
        const char* text;
        int year;
    } cases[] = {
        {"12/22/26", 2026}, {"01/01/90", 1990}, {"12/31/45", 2045},
        {"01/01/46", 1946}, {"01/01/00", 2000}, {"06/15/99", 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int day, month, year;
        DayNumberToDate(TextToDate(DatePicture, Text(c.text)), day, month, year);
        EXPECT_EQ(year, c.year);
    }
    // The year 2000 had a 29 February; read as 1900 the date would not exist.
    EXPECT_EQ(TextToDate(DatePicture, Text("02/29/00")), DateToDayNumber(29, 2, 2000));
    EXPECT_EQ(DateToDayNumber(22, 12, 26), 155949);
}

TEST_F(DateTimeTest, TheYearWindowMovesWithTheClock) {
    HostSetClock(1999, 6, 1, 8, 0, 0);
    struct Case {
        const char* text;
        int year;
    } cases[] = {{"01/01/19", 1919}, {"12/31/18", 2018}, {"01/01/99", 1999}, {"01/01/00", 2000}};
    for (const Case& c : cases) {
        int day, month, year;
        DayNumberToDate(TextToDate(DatePicture, Text(c.text)), day, month, year);
        EXPECT_EQ(year, c.year) << c.text;
    }
}

TEST_F(DateTimeTest, TodayShownAndReadBackIsToday) {
    DayNumber today = Today();
    EXPECT_EQ(today, 155949);
    EXPECT_EQ(Str(DateToText(DatePicture, today)), "12/22/26");
    EXPECT_EQ(TextToDate(DatePicture, DateToText(DatePicture, today)), today);
    EXPECT_EQ(Str(DateToText(LongDatePicture, today)), "12/22/2026");
    EXPECT_EQ(TextToDate(LongDatePicture, DateToText(LongDatePicture, today)), today);
}

TEST_F(DateTimeTest, DatesAreWrittenIntoTheirPictures) {
    struct Case {
        const char* picture;
        DayNumber date;
        const char* text;
    } cases[] = {
        {DatePicture, 144336, "03/07/95"},     {DatePicture, 147924, "01/01/05"},
        {LongDatePicture, 147924, "01/01/2005"}, {LongDatePicture, 0, "01/01/1600"},
        {DatePicture, -1, "  /  /  "},         {LongDatePicture, -1, "  /  /    "},
        {DatePicture, 876582, "  /  /  "},     {DatePicture, -100, "  /  /  "},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(DateToText(c.picture, c.date)), c.text) << c.date;
}

TEST_F(DateTimeTest, TimesAreWrittenIntoTheirPicture) {
    struct Case {
        ClockTime time;
        const char* text;
    } cases[] = {
        {0, "00:00:00"}, {45296, "12:34:56"}, {86399, "23:59:59"},
        {-1, "  :  :  "}, {86400, "  :  :  "}, {-5, "  :  :  "},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(TimeToText(TimePicture, c.time)), c.text) << c.time;
}

TEST_F(DateTimeTest, DateTextsAreReadPositionByPosition) {
    struct Case {
        const char* picture;
        const char* text;
        Date date;   // day 0: invalid
    } cases[] = {
        {DatePicture, "12/25/95", {25, 12, 1995}},
        {DatePicture, " 1/ 5/95", {5, 1, 1995}},     // blanks inside a field are dropped
        {DatePicture, "1 /5 /95", {5, 1, 1995}},
        {DatePicture, "02/29/96", {29, 2, 1996}},
        {DatePicture, "02/29/97", {0, 0, 0}},
        {DatePicture, "12/  /95", {0, 0, 0}},        // blank day
        {DatePicture, "  /25/95", {0, 0, 0}},
        {DatePicture, "12/25/  ", {0, 0, 0}},
        {DatePicture, "12/25", {0, 0, 0}},           // the year's positions are missing
        {DatePicture, "1a/25/95", {0, 0, 0}},
        {DatePicture, "13/01/95", {0, 0, 0}},
        {DatePicture, "00/01/95", {0, 0, 0}},
        {DatePicture, "", {0, 0, 0}},
        {LongDatePicture, "07/04/1776", {4, 7, 1776}},
        {LongDatePicture, "01/01/1599", {0, 0, 0}},
        {LongDatePicture, "07/04/  76", {4, 7, 1976}},   // a year below 100 is a two-digit year
    };
    for (const Case& c : cases) {
        DayNumber expected = c.date.day == 0 ? -1 : DateToDayNumber(c.date.day, c.date.month, c.date.year);
        EXPECT_EQ(TextToDate(c.picture, Text(c.text)), expected) << c.text;
    }
}

TEST_F(DateTimeTest, TimeTextsAreReadAndMinutesAndSecondsMayBeSixty) {
    struct Case {
        const char* text;
        ClockTime time;
    } cases[] = {
        {"12:34:56", 45296}, {"00:00:00", 0},     {" 9: 5: 0", 32700},
        {"12:60:00", 46800},                       // the value of 13:00:00
        {"23:59:60", 0},                           // midnight
        {"10:59:60", 39600},
        {"24:00:00", -1},    {"12:61:00", -1},     {"12:00:61", -1},
        {"12:34:  ", -1},    {"  :34:56", -1},     {"1x:00:00", -1},  {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToTime(TimePicture, Text(c.text)), c.time) << c.text;
    EXPECT_EQ(TimeToClockTime(10, 60, 0), TimeToClockTime(11, 0, 0));
    EXPECT_EQ(TimeToClockTime(-1, 0, 0), -1);
}

// A time typed beside a date belongs to that date: one that would carry into the next day
// would become 0, the start of the same date, a whole day early.
TEST_F(DateTimeTest, ATimeOfDayNeverCarriesPastMidnight) {
    struct Case {
        const char* text;
        ClockTime time;
    } cases[] = {
        {"23:59:59", 86399}, {"22:60:00", 23 * 3600}, {"12:59:60", 13 * 3600}, {"00:00:00", 0},
        {"23:59:60", -1},    {"23:60:00", -1},        {"23:60:60", -1},        {"24:00:00", -1},
        {"12:34:  ", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToTimeOfDay(TimePicture, Text(c.text)), c.time) << c.text;
}

TEST_F(DateTimeTest, CurrentTimeDropsHundredthsAndTodayFollowsMidnight) {
    HostSetClock(2026, 12, 31, 23, 59, 58);
    EXPECT_EQ(CurrentTime(), 86398);
    HostAdvanceClock(990);
    EXPECT_EQ(CurrentTime(), 86398);
    HostAdvanceClock(1010);
    EXPECT_EQ(CurrentTime(), 0);
    EXPECT_EQ(Today(), DateToDayNumber(1, 1, 2027));
}
}  // namespace
