// Modify's checks over a client's periods (paired by reports/period_pairing, newest first in
// its list): which moment comes first, and which periods share time.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "reports/period_pairing.h"

// A moment of a record, for comparing: true when a's comes before b's.
bool MomentBefore(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB);

// Whether the period from start to stop (no stop: running on) shares time with the other
// period: touching ends do not overlap. A period with only one record shares none.
bool Overlaps(const LogRecord& start, const LogRecord* stop, const PairedPeriod& other);
