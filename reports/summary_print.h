// The all-clients summary: one line per client with its total, paged and headed like the
// report, and the grand total at the end.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "reports/report_output.h"

constexpr char SummaryTitle[] = "All Clients Summary";

// Where the printing stands, and the grand total in seconds.
struct SummaryPage {
    ReportOutput* output;
    int page;
    int line;
    uint32_t totalSeconds;
};

// The first page's header.
SummaryPage BeginSummary(ReportOutput& output);
// The trimmed name under "Client" and its total (h:mm:ss) under "Elapsed Time", where the
// report's interval lines stand; past the 45th line a new page with its header.
void PrintSummaryLine(SummaryPage& summary, const ClientName& name, uint32_t seconds);
// The grand total on the report's total line, the damaged records left out (only when there
// are any) and the last page's form feed.
void EndSummary(SummaryPage& summary, uint32_t damagedRecords);
