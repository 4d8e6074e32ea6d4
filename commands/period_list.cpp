// Walking the sorted store backwards into periods.
#include "commands/period_list.h"
#include "records/time_log.h"

Period PeriodEndingAt(ReportEntries& entries, uint16_t last, uint16_t count, bool running) {
    Period period = {};
    period.first = period.last = last;
    LogRecord record;
    GetEntry(entries, last, record);
    if (!IsStopRecord(record)) {
        period.start = record;
        period.kind = running && last == count ? PeriodKind::Running : PeriodKind::StartOnly;
        return period;
    }
    period.stop = record;
    period.kind = PeriodKind::StopOnly;
    if (last > 1) {
        LogRecord earlier;
        GetEntry(entries, uint16_t(last - 1), earlier);
        if (ArePartners(earlier, record)) {
            period.start = earlier;
            period.first = uint16_t(last - 1);
            period.kind = PeriodKind::Closed;
        }
    }
    return period;
}

bool MomentBefore(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB) {
    return dateA < dateB || (dateA == dateB && timeA < timeB);
}

namespace {
bool Before(const LogRecord& a, const LogRecord& b) {
    return MomentBefore(a.eventDate, a.eventTime, b.eventDate, b.eventTime);
}
}  // namespace

bool Overlaps(const LogRecord& start, const LogRecord* stop, const Period& other) {
    if (other.kind != PeriodKind::Closed && other.kind != PeriodKind::Running) return false;
    // Each starts before the other ends; a period without a stop never ends.
    bool otherEndsAfterStart = other.kind == PeriodKind::Running || Before(start, other.stop);
    bool endsAfterOtherStart = stop == nullptr || Before(other.start, *stop);
    return otherEndsAfterStart && endsAfterOtherStart;
}
