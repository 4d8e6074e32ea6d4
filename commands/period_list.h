// A client's periods, newest first, from the report's sorted store: what Modify lists.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "reports/report_store.h"

enum class PeriodKind : uint8_t {
    Closed,     // a start and its stop
    Running,    // the client's last start while its time runs: the status names it
    StartOnly,  // a start with no stop
    StopOnly,   // a stop with no start
};

// One line of the list: its records (entries first to last of the store, one or two).
struct Period {
    PeriodKind kind;
    uint16_t first, last;
    LogRecord start, stop;   // the one of a StartOnly or StopOnly is in its own field
};

// The period whose last entry is last (1 to count), paired as the report pairs: the entry
// before it is its partner when the two are a start and its stop. running: the client's time
// runs, so a start that is the last entry is the running period.
Period PeriodEndingAt(ReportEntries& entries, uint16_t last, uint16_t count, bool running);

// A moment of a record, for comparing: true when a's comes before b's.
bool MomentBefore(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB);

// Whether the period from start to stop (no stop: running on) shares time with the other
// period: touching ends do not overlap. A period with only one record shares none.
bool Overlaps(const LogRecord& start, const LogRecord* stop, const Period& other);
