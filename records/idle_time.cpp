// The last key's moment from the kernel's count of ticks since it.
#include "records/idle_time.h"

namespace {
constexpr int32_t SecondsPerDay = 86400;
}

uint32_t SecondsOfTicks(uint32_t ticks) {
    uint32_t days = ticks / BiosTicksPerDay, rest = ticks % BiosTicksPerDay;
    // 86400 / 1800B0h is 1080 / 19663; the product of a day's ticks stays within 32 bits.
    return days * uint32_t(SecondsPerDay) + rest * 1080u / 19663u;
}

KeyMoment LastKeyMoment(uint32_t ticksSinceKey, DayNumber today, ClockTime now) {
    uint32_t seconds = SecondsOfTicks(ticksSinceKey);
    DayNumber date = today - DayNumber(seconds / SecondsPerDay);
    ClockTime time = now - ClockTime(seconds % SecondsPerDay);
    if (time < 0) time += SecondsPerDay, --date;
    return KeyMoment{date, time};
}
