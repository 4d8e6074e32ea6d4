// Comparing moments and periods for Modify's checks.
#include "commands/period_list.h"

bool MomentBefore(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB) {
    return dateA < dateB || (dateA == dateB && timeA < timeB);
}

namespace {
bool Before(const LogRecord& a, const LogRecord& b) {
    return MomentBefore(a.eventDate, a.eventTime, b.eventDate, b.eventTime);
}
}  // namespace

bool Overlaps(const LogRecord& start, const LogRecord* stop, const PairedPeriod& other) {
    if (other.kind != PairedKind::Interval && other.kind != PairedKind::Running) return false;
    // Each starts before the other ends; a period without a stop never ends.
    bool otherEndsAfterStart = other.kind == PairedKind::Running || Before(start, other.stop);
    bool endsAfterOtherStart = stop == nullptr || Before(other.start, *stop);
    return otherEndsAfterStart && endsAfterOtherStart;
}
