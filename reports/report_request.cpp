// The values a report request starts from.
#include "reports/report_request.h"
#include "records/date_time.h"

ReportRequest DefaultReportRequest() {
    ReportRequest request = {};
    request.clientName.Clear();
    // A four-digit year: read through the two-digit window, "01/01/90" would become 2090 once
    // the window has moved past it.
    request.fromDate = DateToDayNumber(1, 1, 1990);
    request.toDate = Today();
    request.outputFile.Clear();
    return request;
}
