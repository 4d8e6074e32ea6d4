// The length of a running period: seconds from its start moment to now, and its text.
#pragma once
#include <cstdint>
#include "records/data_records.h"

using LengthText = PString<16>;

// Seconds from the start moment to the end moment; 0 when the end comes first, and the
// largest count when they lie more than 136 years apart.
uint32_t SecondsBetween(DayNumber startDate, ClockTime startTime, DayNumber endDate, ClockTime endTime);

// Hours without leading zeros, then two-digit minutes and seconds: "0:05:07", "49:00:00".
LengthText LengthToText(uint32_t seconds);
