// Producing a report from a request: the time log and the store, collection, sorting, printing.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "records/client_names.h"
#include "reports/report_request.h"
#include "reports/report_store.h"

// What a report holds open between its opening and its end.
struct ReportRun {
    FileHandle log;
    bool logOpen;
    uint32_t logRecords;
    ReportEntries entries;
    char outputName[OutputFileCapacity + 1];   // the output as opened, for a delete after Esc
};

// Opens the time log and creates the store sized from it. On failure the message has been
// shown, nothing is left open, and the result is false: the command returns to the menu.
bool OpenReport(ReportRun& run);

// Closes the log, releases the store and puts back the row under the progress line; for a
// request that was cancelled. Closing a closed run does nothing.
void CloseReport(ReportRun& run);

// After a successful OpenReport: collects and sorts the client's entries and prints
// them, showing any failure in a message; the run is closed on every way out. A client
// name of blanks only counts as a cancelled request. Over a long log the progress line shows
// the reading, the sorting and the printing; Esc there ends the report with "Report
// cancelled", a file of it begun deleted and the printer's output stopped before the total.
void ProduceReport(ReportRun& run, const ReportRequest& request);

// After a successful OpenReport: every client (client_roster.h: one line for each client key,
// in the order of the keys, under its first spelling in "Client.tbp", and the clients only the
// log holds) with its total over the request's dates, collected, sorted and paired as the
// report does it, then the grand total, the sum of the lines; failures shown as in
// ProduceReport, the run closed on every way out, Esc on the progress line as there.
void ProduceSummary(ReportRun& run, const ReportRequest& request);

// The whole report for an accepted request: open, produce, close.
void RunReport(const ReportRequest& request);
