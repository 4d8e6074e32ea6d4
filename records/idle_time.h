// Idle time: the moment of the last key, from the timer ticks the resident kernel counted
// since it.
#pragma once
#include <cstdint>
#include "records/data_records.h"

// The BIOS counts 1,573,040 ticks (1800B0h) from midnight to midnight, 18.2 a second.
constexpr uint32_t BiosTicksPerDay = 0x1800B0;

// Whole seconds in a count of ticks, over any span: each day of ticks is a day of seconds.
uint32_t SecondsOfTicks(uint32_t ticks);

struct KeyMoment {
    DayNumber date;
    ClockTime time;
};
// The last key's moment: that many ticks before now, across as many midnights as they span.
KeyMoment LastKeyMoment(uint32_t ticksSinceKey, DayNumber today, ClockTime now);
