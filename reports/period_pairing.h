// A client's sorted entries taken as periods, paired as the printed report pairs them.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "reports/report_store.h"

enum class PairedKind : uint8_t {
    Interval,           // a start and the next stop: it bills its length
    StartWithoutStop,   // a start followed by another start: bills nothing
    StopWithoutStart,   // a stop with no open period: bills nothing
    Running,            // the start still open after the last entry: bills nothing
};

struct PairedPeriod {
    PairedKind kind;
    LogRecord start;   // all but StopWithoutStart
    LogRecord stop;    // Interval and StopWithoutStart
};

// Where the walk over entries 1 to entryCount stands.
struct PeriodWalk {
    uint16_t entryCount;
    uint32_t next;       // the next entry to read
    bool open;           // start holds a start not yet closed
    LogRecord start;
};

PeriodWalk BeginPeriods(uint16_t entryCount);

// The next period in time order, false after the last. A start opens a period and the next
// stop closes it; a stop with no open period, and a start while one is open, stand alone.
bool NextPeriod(PeriodWalk& walk, ReportEntries& entries, PairedPeriod& period);

// The length of an interval in seconds, as the report adds it to its total.
uint32_t IntervalSeconds(const PairedPeriod& period);
