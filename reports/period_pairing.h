// A client's sorted entries taken as periods: the one pairing of starts and stops behind the
// report, the summary, the export and Modify's list.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "records/period_notes.h"
#include "reports/report_collect.h"
#include "reports/report_request.h"
#include "reports/report_store.h"

enum class PairedKind : uint8_t {
    Interval,           // a start and the stop right after it: it bills its length
    StartWithoutStop,   // a start with no stop right after it: bills nothing
    StopWithoutStart,   // a stop with no start right before it: bills nothing
    Running,            // the start the status file says is running: bills nothing yet
};

struct PairedPeriod {
    PairedKind kind;
    uint16_t first, last;   // its entries in the store: one, or the start and its stop
    LogRecord start;        // all but StopWithoutStart
    LogRecord stop;         // Interval and StopWithoutStart
};

// What the status file says is running: whose time, since which moment. The client's start
// of that moment (the last of them in time order), when no stop follows it, is the running
// period; any other start without its stop is a start without a stop.
struct RunningPeriod {
    bool running;
    ClientName key;   // the client key of the status record's name
    DayNumber startDate;
    ClockTime startTime;
};
RunningPeriod RunningPeriodOf(const StatusRecord& status);
// The running period "Client.tbr" names; without a whole status record, none is.
RunningPeriod RunningFromStatusFile();
inline RunningPeriod NothingRunning() { return RunningPeriod{false, ClientName{}, 0, 0}; }

// One client's entries as periods, from entry first to entryCount.
struct PeriodWalk {
    uint32_t first;        // after the stops that come before the selection's first start
    uint16_t entryCount;
    uint32_t next;         // the next entry NextPeriod reads
    uint16_t runningEntry; // the start of the running period, 0 when none of these is running
};

// The walk over a client's sorted selection. Unless the request keeps them, the stops that
// come before its first start in time order are left out: the first one's start lies before
// the range (or nowhere), and the selection begins with its first start.
PeriodWalk BeginPeriods(ReportEntries& entries, const Selection& selection, const ReportRequest& request,
                        const RunningPeriod& running);
// The same walk over entries first to last of a store that holds several clients, the
// client's entries among them.
PeriodWalk BeginPeriodsWithin(ReportEntries& entries, uint16_t first, uint16_t last, const ClientName& clientName,
                              bool keepsLeadingStop, const RunningPeriod& running);

// The period that begins at entry first, and the one that ends at entry last. A start and the
// stop right after it are an interval; every other entry stands alone. The two agree: walked
// forwards or backwards, the entries fall into the same periods.
PairedPeriod PeriodStartingAt(const PeriodWalk& walk, ReportEntries& entries, uint16_t first);
PairedPeriod PeriodEndingAt(const PeriodWalk& walk, ReportEntries& entries, uint16_t last);

// The next period in time order, false after the last.
bool NextPeriod(PeriodWalk& walk, ReportEntries& entries, PairedPeriod& period);

// The period's key in "Client.tbn": a period with no start is known by its stop, one with no
// stop (running, or a start alone) by its start.
PeriodKey NoteKeyOf(const ClientName& client, const PairedPeriod& period);

// The length of an interval in seconds, as the report adds it to its total.
uint32_t IntervalSeconds(const PairedPeriod& period);
