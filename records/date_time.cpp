// Calendar dates as day numbers from 1 January 1600, times of day as seconds, and their pictures.
#include "records/date_time.h"
#include "platform/dos_system.h"

namespace {
constexpr DayNumber LastDayNumber = 876581;   // 31 December 3999
constexpr ClockTime SecondsPerDay = 86400;
constexpr int FieldCount = 3;

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int MonthLength(int month, int32_t year) {
    switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

// The conversion for a full year, without the two-digit rule, so that Today can use it.
DayNumber DayNumberOfFullYear(int32_t day, int32_t month, int32_t year) {
    if (year < 1600 || year > 3999 || month < 1 || month > 12 || day < 1 || day > MonthLength(int(month), year))
        return -1;
    if (year == 1600 && month < 3) return month == 1 ? day - 1 : day + 30;
    // Counting months from March puts the leap day at the end of the counted year.
    if (month > 2) {
        month -= 3;
    } else {
        month += 9;
        --year;
    }
    int32_t y = year - 1600;
    return (y % 100) * 1461 / 4 + (y / 100) * 146097 / 4 + (153 * month + 2) / 5 + day + 59;
}

// A two-digit year lands in the hundred years from 80 years before this year to 19 after it,
// so that both past dates and dates of the coming years can be typed with two digits.
int32_t WindowedYear(int32_t twoDigitYear) {
    int day, month, thisYear;
    DayNumberToDate(Today(), day, month, thisYear);
    int32_t first = int32_t(thisYear) - 80;
    int32_t year = first - first % 100 + twoDigitYear;
    if (year < first) year += 100;
    return year;
}

int FieldOf(const char* letters, char c) {
    for (int f = 0; f < FieldCount; ++f)
        if (letters[f] == c) return f;
    return -1;
}

// Each run of a field's letter gets the field's value right-aligned with leading zeros; a run
// shorter than the number keeps its last digits (a year in two positions). Without values
// every letter position becomes a blank and only the separators remain.
DateText FormatPicture(const char* picture, const char* letters, const int32_t* values, bool haveValues) {
    DateText text;
    text.Clear();
    int i = 0;
    while (picture[i] != 0 && i < DateText::capacity) {
        int field = FieldOf(letters, picture[i]);
        if (field < 0) {
            text.Append(picture[i]);
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < DateText::capacity && picture[i + run] == picture[i]) ++run;
        char digits[DateText::capacity];
        int32_t value = values[field];
        for (int k = run - 1; k >= 0; --k) {
            digits[k] = haveValues ? char('0' + value % 10) : ' ';
            value /= 10;
        }
        for (int k = 0; k < run; ++k) text.Append(digits[k]);
        i += run;
    }
    return text;
}

// Collects each field's characters at its letter positions, blanks dropped. False when a field
// is left empty or holds anything but digits.
bool ReadPicture(const char* picture, const DateText& text, const char* letters, int32_t (&values)[FieldCount]) {
    bool seen[FieldCount] = {false, false, false};
    for (int f = 0; f < FieldCount; ++f) values[f] = 0;
    for (int i = 0; picture[i] != 0 && i < DateText::capacity; ++i) {
        int field = FieldOf(letters, picture[i]);
        if (field < 0) continue;
        char c = i < text.Length() ? text[i] : ' ';
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        // The bound keeps a long run of digits from overflowing; such a value is invalid anyway.
        if (values[field] < 100000) values[field] = values[field] * 10 + (c - '0');
        seen[field] = true;
    }
    return seen[0] && seen[1] && seen[2];
}

constexpr char DateLetters[FieldCount] = {'m', 'd', 'y'};
constexpr char TimeLetters[FieldCount] = {'h', 'm', 's'};
}  // namespace

DayNumber DateToDayNumber(int day, int month, int year) {
    int32_t fullYear = year;
    if (year >= 0 && year < 100) fullYear = WindowedYear(year);
    return DayNumberOfFullYear(day, month, fullYear);
}

void DayNumberToDate(DayNumber n, int& day, int& month, int& year) {
    if (n < 0 || n > LastDayNumber) {
        day = month = year = 0;
        return;
    }
    if (n < 60) {   // January and February 1600 come before the first counted March
        year = 1600;
        month = n < 31 ? 1 : 2;
        day = int(n < 31 ? n + 1 : n - 30);
        return;
    }
    int32_t j = 4 * (n - 59) - 1;
    int32_t century = j / 146097;
    j = (j - 146097 * century) / 4;          // day within the century, from 0
    j = 4 * j + 3;
    int32_t yearInCentury = j / 1461;
    j = (j - 1461 * yearInCentury + 4) / 4;  // day of the year counted from March, from 1
    int32_t m = (5 * j - 3) / 153;
    int32_t d = (5 * j - 3 - 153 * m + 5) / 5;
    int32_t y = 1600 + 100 * century + yearInCentury;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        ++y;
    }
    day = int(d);
    month = int(m);
    year = int(y);
}

ClockTime TimeToClockTime(int hours, int minutes, int seconds) {
    // 60 is accepted for minutes and seconds and carries into the next minute or hour.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 60 || seconds < 0 || seconds > 60) return -1;
    return (int32_t(hours) * 3600 + int32_t(minutes) * 60 + seconds) % SecondsPerDay;
}

void ClockTimeToTime(ClockTime t, int& hours, int& minutes, int& seconds) {
    if (t < 0 || t >= SecondsPerDay) {
        hours = minutes = seconds = 0;
        return;
    }
    hours = int(t / 3600);
    minutes = int((t - 3600 * int32_t(hours)) / 60);
    seconds = int(t % 60);
}

DayNumber Today() {
    DosDate date = GetDosDate();
    return DayNumberOfFullYear(date.day, date.month, date.year);
}

ClockTime CurrentTime() {
    DosTime time = GetDosTime();
    return TimeToClockTime(time.hour, time.minute, time.second);
}

// A value outside the valid range (a damaged record) is shown like "none", never as garbage.
DateText DateToText(const char* picture, DayNumber date) {
    int day, month, year;
    DayNumberToDate(date, day, month, year);
    int32_t values[FieldCount] = {month, day, year};
    return FormatPicture(picture, DateLetters, values, date >= 0 && date <= LastDayNumber);
}

DateText TimeToText(const char* picture, ClockTime time) {
    int hours, minutes, seconds;
    ClockTimeToTime(time, hours, minutes, seconds);
    int32_t values[FieldCount] = {hours, minutes, seconds};
    return FormatPicture(picture, TimeLetters, values, time >= 0 && time < SecondsPerDay);
}

DayNumber TextToDate(const char* picture, const DateText& text) {
    int32_t values[FieldCount];
    if (!ReadPicture(picture, text, DateLetters, values)) return -1;
    return DateToDayNumber(int(values[1]), int(values[0]), int(values[2]));
}

ClockTime TextToTime(const char* picture, const DateText& text) {
    int32_t values[FieldCount];
    if (!ReadPicture(picture, text, TimeLetters, values)) return -1;
    return TimeToClockTime(int(values[0]), int(values[1]), int(values[2]));
}

ClockTime TextToTimeOfDay(const char* picture, const DateText& text) {
    int32_t values[FieldCount];
    if (!ReadPicture(picture, text, TimeLetters, values)) return -1;
    ClockTime time = TimeToClockTime(int(values[0]), int(values[1]), int(values[2]));
    if (time != -1 && values[0] * 3600 + values[1] * 60 + values[2] >= SecondsPerDay) return -1;
    return time;
}
