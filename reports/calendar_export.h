// The export as an iCalendar file (RFC 5545): one event for every closed period.
#pragma once
#include "reports/calendar_text.h"
#include "reports/export_line.h"
#include "reports/period_pairing.h"

// A name whose extension is .ICS (in any case) asks for a calendar; any other for CSV.
bool IsCalendarName(const char* fileName);

// The calendar's opening lines, and its last one.
void WriteCalendarHead(ReportOutput& output);
void WriteCalendarTail(ReportOutput& output);

// One closed period as an event: its id from the client's key and the two moments, the
// export's moment as its stamp, start and end in local time, the client as its summary and the
// note, where there is one, as its description. Periods that bill nothing give no event.
void WriteCalendarEvent(ReportOutput& output, const ClientName& client, const PairedPeriod& period,
                        const PeriodNote& note, const CalendarMoment& stamp);
