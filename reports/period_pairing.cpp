// Pairing starts and stops into periods, one period at a time, so that a caller in either
// code segment can walk them without a callback.
#include "reports/period_pairing.h"
#include "records/client_key.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "reports/report_print.h"

RunningPeriod RunningPeriodOf(const StatusRecord& status) {
    if (status.running == 0) return NothingRunning();
    return RunningPeriod{true, ClientKey(status.clientName), status.eventDate, status.eventTime};
}

RunningPeriod RunningFromStatusFile() {
    StatusRecord status{};
    if (ReadStatusFields(status).state != StatusFileState::Whole) return NothingRunning();
    return RunningPeriodOf(status);
}

namespace {
// The last start in time order of the running period's moment, when no stop follows it; 0 when
// there is none. Only the entries from that moment on are read, from the last one back.
uint16_t RunningEntry(ReportEntries& entries, const PeriodWalk& walk, const RunningPeriod& running) {
    for (uint32_t at = walk.entryCount; at >= walk.first; --at) {
        LogRecord record;
        if (!GetEntry(entries, uint16_t(at), record)) return 0;
        bool sameMoment = record.eventDate == running.startDate && record.eventTime == running.startTime;
        bool earlier = record.eventDate < running.startDate ||
                       (record.eventDate == running.startDate && record.eventTime < running.startTime);
        if (earlier) return 0;
        if (!sameMoment || IsStopRecord(record)) continue;
        LogRecord after;
        bool stopped = at < walk.entryCount && GetEntry(entries, uint16_t(at + 1), after) && ArePartners(record, after);
        return stopped ? 0 : uint16_t(at);
    }
    return 0;
}
}  // namespace

PeriodWalk BeginPeriods(ReportEntries& entries, const Selection& selection, const ReportRequest& request,
                        const RunningPeriod& running) {
    return BeginPeriodsWithin(entries, 1, selection.entryCount, request.clientName, request.keepsLeadingStop, running);
}

PeriodWalk BeginPeriodsWithin(ReportEntries& entries, uint16_t first, uint16_t last, const ClientName& clientName,
                              bool keepsLeadingStop, const RunningPeriod& running) {
    PeriodWalk walk{};
    walk.first = first;
    walk.entryCount = last;
    LogRecord head;
    if (!keepsLeadingStop)
        while (walk.first <= walk.entryCount && GetEntry(entries, uint16_t(walk.first), head) && IsStopRecord(head)) ++walk.first;
    walk.next = walk.first;
    if (running.running && ClientKey(clientName) == running.key)
        walk.runningEntry = RunningEntry(entries, walk, running);
    return walk;
}

namespace {
// An entry with no partner: a stop, a start, or the running period's start.
PairedPeriod Alone(const PeriodWalk& walk, uint16_t at, const LogRecord& record) {
    PairedPeriod period{};
    period.first = period.last = at;
    if (IsStopRecord(record)) {
        period.kind = PairedKind::StopWithoutStart;
        period.stop = record;
        return period;
    }
    period.start = record;
    period.kind = at == walk.runningEntry ? PairedKind::Running : PairedKind::StartWithoutStop;
    return period;
}

PairedPeriod Interval(uint16_t first, const LogRecord& start, const LogRecord& stop) {
    PairedPeriod period{};
    period.kind = PairedKind::Interval;
    period.first = first;
    period.last = uint16_t(first + 1);
    period.start = start;
    period.stop = stop;
    return period;
}
}  // namespace

PairedPeriod PeriodStartingAt(const PeriodWalk& walk, ReportEntries& entries, uint16_t first) {
    LogRecord record, after;
    GetEntry(entries, first, record);
    if (first < walk.entryCount && GetEntry(entries, uint16_t(first + 1), after) && ArePartners(record, after))
        return Interval(first, record, after);
    return Alone(walk, first, record);
}

PairedPeriod PeriodEndingAt(const PeriodWalk& walk, ReportEntries& entries, uint16_t last) {
    LogRecord record, before;
    GetEntry(entries, last, record);
    if (last > walk.first && GetEntry(entries, uint16_t(last - 1), before) && ArePartners(before, record))
        return Interval(uint16_t(last - 1), before, record);
    return Alone(walk, last, record);
}

bool NextPeriod(PeriodWalk& walk, ReportEntries& entries, PairedPeriod& period) {
    if (walk.next > walk.entryCount) return false;
    period = PeriodStartingAt(walk, entries, uint16_t(walk.next));
    walk.next = uint32_t(period.last) + 1;
    return true;
}

uint32_t IntervalSeconds(const PairedPeriod& period) {
    TimeDistance distance = DateTimeDifference(period.start.eventDate, period.start.eventTime,
                                               period.stop.eventDate, period.stop.eventTime);
    return distance.days * 86400u + uint32_t(distance.seconds);
}

PeriodKey NoteKeyOf(const ClientName& client, const PairedPeriod& period) {
    bool hasStart = period.kind != PairedKind::StopWithoutStart;
    bool hasStop = period.kind == PairedKind::Interval || period.kind == PairedKind::StopWithoutStart;
    return KeyOfPeriod(client, hasStart ? &period.start : nullptr, hasStop ? &period.stop : nullptr);
}
