// What the user asks a report for: whose time, over which dates, and where it goes.
#pragma once
#include "platform/pstring.h"
#include "records/data_records.h"

constexpr int OutputFileCapacity = 30;
using OutputFileName = PString<OutputFileCapacity>;

struct ReportRequest {
    ClientName clientName;     // as picked, in its stored case
    DayNumber fromDate;        // both ends inclusive
    DayNumber toDate;
    OutputFileName outputFile; // blank: the printer; otherwise the file to create, as typed
    // A report leaves out the Stops that come before the selection's first Start in time
    // order: the start of the first lies before the range. Over the whole log such a Stop has
    // no start at all, and Modify keeps it to be put right.
    bool keepsLeadingStop = false;
};

// A fresh request: no client, from 1 January 1990 to today, to the printer. Nothing is kept
// from an earlier report.
ReportRequest DefaultReportRequest();
