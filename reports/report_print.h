// The paged report: a header on every page, one line per interval, the total at the end.
#pragma once
#include <cstdint>
#include "platform/pstring.h"
#include "records/data_records.h"
#include "reports/period_pairing.h"
#include "reports/report_output.h"
#include "reports/report_store.h"

constexpr int FirstIntervalLine = 11;
constexpr int LastIntervalLine = 55;   // 45 lines of intervals a page

// The distance between two moments, whichever comes first: whole days and the seconds
// (below 86400 for times of day) left over.
struct TimeDistance {
    uint32_t days;
    int32_t seconds;
};
TimeDistance DateTimeDifference(DayNumber dateA, ClockTime timeA, DayNumber dateB, ClockTime timeB);

// Hours without leading zeros, then two-digit minutes and seconds: "0:05:07", "49:00:00".
using ElapsedText = PString<16>;
ElapsedText ElapsedTimeText(uint32_t hours, uint32_t minutes, uint32_t seconds);

// Both advance the line counter past what they print; the header also counts the page.
void PrintColumnHeadings(ReportOutput& output, int& line);
void PrintPageHeader(ReportOutput& output, int& page, int& line, const ClientName& clientName);

// Walks the client's periods (period_pairing.h) under page headers: an interval line for each
// start and its stop; a stop with no start before it, and a start with no stop after it, get a
// line of their own and bill nothing; the running period is left out. Then the total, the count of damaged records left out (only when there are any)
// and the last page's form feed. Entries that alternate start, stop pair as 1 and 2, 3 and 4.
// The entries are the steps of a phase "Printing" of the work under way (work_progress.h);
// when Esc cancels it the printing stops there, before the total, so that a cut report never
// shows one.
constexpr char PrintingWork[] = "Printing";
void PrintReport(ReportOutput& output, ReportEntries& entries, PeriodWalk walk, uint32_t damagedRecords,
                 const ClientName& clientName);
