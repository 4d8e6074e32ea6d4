// The pieces of an iCalendar file: moments, the events' unique ids, and content lines in UTF-8.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "reports/report_output.h"

// A longer content line goes on over several lines, each after the first opening with a blank.
constexpr int CalendarLineOctets = 75;

// A moment as iCalendar writes a date with a time: 20260302T090000. DOS knows no time zone, so
// the same local time with a Z after it stands for UTC.
using CalendarMoment = PString<16>;
CalendarMoment CalendarMomentText(DayNumber date, ClockTime time, bool utc);

// The unique id of a period's event: the same client key and moments give the same id in every
// export, so a calendar that reads the file again updates its events instead of doubling them.
using CalendarUid = PString<96>;
CalendarUid CalendarEventUid(const ClientName& key, const LogRecord& start, const LogRecord& stop);

// The code point that a code page 437 character shows (the characters that show nothing, below
// 20h and 7Fh, give a question mark: iCalendar text holds no control characters).
uint16_t CodePoint437(uint8_t character);

// Writes "name:value" and CR LF, the value's code page 437 characters converted to UTF-8, folded
// so that no line holds more than 75 octets and no character is split. As text, a backslash,
// semicolon and comma get a backslash before them (a value of names and notes); otherwise the
// value goes as it is (dates, ids, fixed words).
void WriteContentLine(ReportOutput& output, const char* name, const char* value, int length, bool asText);
void WriteContentLine(ReportOutput& output, const char* name, const char* zeroTerminated);
