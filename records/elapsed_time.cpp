// Lengths of periods in seconds, and their "h:mm:ss" text.
#include "records/elapsed_time.h"

namespace {
constexpr int32_t SecondsPerDay = 86400;
// 49,710 days still fit 32 bits of seconds.
constexpr int32_t LongestDays = 49709;
}  // namespace

uint32_t SecondsBetween(DayNumber startDate, ClockTime startTime, DayNumber endDate, ClockTime endTime) {
    int32_t days = endDate - startDate;
    int32_t seconds = endTime - startTime;
    if (days < 0 || (days == 0 && seconds <= 0)) return 0;
    if (days > LongestDays) return 0xFFFFFFFFu;
    return uint32_t(days) * uint32_t(SecondsPerDay) + uint32_t(seconds);
}

LengthText LengthToText(uint32_t seconds) {
    LengthText text;
    text.Clear();
    text.AppendDecimal(int32_t(seconds / 3600));
    const uint32_t parts[2] = {seconds / 60 % 60, seconds % 60};
    for (uint32_t part : parts) {
        text.Append(':');
        text.Append(char('0' + part / 10));
        text.Append(char('0' + part % 10));
    }
    return text;
}
