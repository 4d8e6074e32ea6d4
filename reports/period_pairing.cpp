// Pairing starts and stops into periods, one period at a time, so that a caller in either
// code segment can walk them without a callback.
#include "reports/period_pairing.h"
#include "records/time_log.h"
#include "reports/report_print.h"

PeriodWalk BeginPeriods(uint16_t entryCount) {
    PeriodWalk walk{};
    walk.entryCount = entryCount;
    walk.next = 1;
    return walk;
}

bool NextPeriod(PeriodWalk& walk, ReportEntries& entries, PairedPeriod& period) {
    while (walk.next <= walk.entryCount) {
        LogRecord entry;
        GetEntry(entries, uint16_t(walk.next++), entry);
        if (IsStopRecord(entry)) {
            period.kind = walk.open ? PairedKind::Interval : PairedKind::StopWithoutStart;
            period.start = walk.start;
            period.stop = entry;
            walk.open = false;
            return true;
        }
        bool wasOpen = walk.open;
        period.kind = PairedKind::StartWithoutStop;
        period.start = walk.start;
        walk.start = entry;
        walk.open = true;
        if (wasOpen) return true;
    }
    if (!walk.open) return false;
    period.kind = PairedKind::Running;
    period.start = walk.start;
    walk.open = false;
    return true;
}

uint32_t IntervalSeconds(const PairedPeriod& period) {
    TimeDistance distance = DateTimeDifference(period.start.eventDate, period.start.eventTime,
                                               period.stop.eventDate, period.stop.eventTime);
    return distance.days * 86400u + uint32_t(distance.seconds);
}
