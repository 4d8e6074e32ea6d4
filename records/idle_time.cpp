// The last key's moment from the kernel's tick count.
#include "records/idle_time.h"

ClockTime ClockTimeOfTicks(uint32_t ticks) {
    if (ticks >= BiosTicksPerDay) ticks = BiosTicksPerDay - 1;
    // 86400 / 1800B0h is 1080 / 19663; the product stays within 32 bits.
    return ClockTime(ticks * 1080u / 19663u);
}

KeyMoment LastKeyMoment(uint32_t ticks, DayNumber today, ClockTime now) {
    ClockTime time = ClockTimeOfTicks(ticks);
    return KeyMoment{time <= now ? today : DayNumber(today - 1), time};
}
