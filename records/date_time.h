// Calendar dates and times of day: their encodings and their pictures.
#pragma once
#include "records/data_records.h"

using DateText = PString<10>;   // "mm/dd/yy", "mm/dd/yyyy" or "hh:mm:ss"

constexpr const char* DatePicture = "mm/dd/yy";
constexpr const char* LongDatePicture = "mm/dd/yyyy";
constexpr const char* TimePicture = "hh:mm:ss";

DayNumber DateToDayNumber(int day, int month, int year);     // -1 when not a valid date
void DayNumberToDate(DayNumber n, int& day, int& month, int& year);  // -1 gives 0, 0, 0
ClockTime TimeToClockTime(int hours, int minutes, int seconds);       // -1 when not valid
void ClockTimeToTime(ClockTime t, int& hours, int& minutes, int& seconds);

DayNumber Today();
ClockTime CurrentTime();
DateText DateToText(const char* picture, DayNumber date);
DateText TimeToText(const char* picture, ClockTime time);
DayNumber TextToDate(const char* picture, const DateText& text);
ClockTime TextToTime(const char* picture, const DateText& text);
// The same, but a text that would carry past midnight (23:59:60, 23:60:00) is -1 too: a time
// typed beside a date belongs to that date, and 0 would put the moment a whole day early.
ClockTime TextToTimeOfDay(const char* picture, const DateText& text);
