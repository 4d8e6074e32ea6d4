// Idle time: the moment of the last key, kept by the resident kernel as a BIOS tick count, as
// a date and a time of day.
#pragma once
#include <cstdint>
#include "records/data_records.h"

// The BIOS counts 1,573,040 ticks (1800B0h) from midnight to midnight, 18.2 a second.
constexpr uint32_t BiosTicksPerDay = 0x1800B0;
constexpr uint8_t LongestIdleMinutes = 240;

// The time of day of a tick count: whole seconds since midnight.
ClockTime ClockTimeOfTicks(uint32_t ticks);

struct KeyMoment {
    DayNumber date;
    ClockTime time;
};
// The last key's moment seen from now: today when its time of day is not after now's, else
// the day before. Since the tick count starts again at midnight, an idle time under a day is
// read exactly; the question's longest wait, 240 minutes, is well within that.
KeyMoment LastKeyMoment(uint32_t ticks, DayNumber today, ClockTime now);
