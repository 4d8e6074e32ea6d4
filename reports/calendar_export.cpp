// The calendar's frame and its events.
#include "reports/calendar_export.h"
#include "records/client_key.h"
#include "resident/module_record.h"

bool IsCalendarName(const char* fileName) {
    int length = 0;
    while (fileName[length] != 0) ++length;
    // Four characters is the least that can pass: with "ICS" the index length - 4 would be -1. A
    // bare ".ics" passes.
    if (length < 4 || fileName[length - 4] != '.') return false;
    const char* extension = fileName + length - 3;
    // Only the capital and its own small letter match: 'I' + 32 is 'i'.
    auto is = [](char c, char upper) { return c == upper || c == char(upper + 'a' - 'A'); };
    return is(extension[0], 'I') && is(extension[1], 'C') && is(extension[2], 'S');
}

void WriteCalendarHead(ReportOutput& output) {
    WriteContentLine(output, "BEGIN", "VCALENDAR");
    WriteContentLine(output, "VERSION", "2.0");
    // The fixed parts take 24 characters, which leaves 16 of the 40 for the version.
    PString<40> product;
    product.Assign("-//Chronex//Chronex ");
    product.Append(ChronexVersion);
    product.Append("//EN");
    WriteContentLine(output, "PRODID", product.text, product.Length(), false);
    WriteContentLine(output, "CALSCALE", "GREGORIAN");
}

void WriteCalendarTail(ReportOutput& output) { WriteContentLine(output, "END", "VCALENDAR"); }

void WriteCalendarEvent(ReportOutput& output, const ClientName& client, const PairedPeriod& period,
                        const PeriodNote& note, const CalendarMoment& stamp) {
    // This return stands before BEGIN, so a skipped period leaves no half-open event behind.
    if (period.kind != PairedKind::Interval) return;
    // The id rests on the key, not on the trimmed name shown as the summary, so spellings that
    // share a key share the id.
    CalendarUid uid = CalendarEventUid(ClientKey(client), period.start, period.stop);
    CalendarMoment start = CalendarMomentText(period.start.eventDate, period.start.eventTime, false);
    CalendarMoment stop = CalendarMomentText(period.stop.eventDate, period.stop.eventTime, false);
    ClientName name = Trimmed(client);
    WriteContentLine(output, "BEGIN", "VEVENT");
    WriteContentLine(output, "UID", uid.text, uid.Length(), false);
    WriteContentLine(output, "DTSTAMP", stamp.text, stamp.Length(), false);
    WriteContentLine(output, "DTSTART", start.text, start.Length(), false);
    WriteContentLine(output, "DTEND", stop.text, stop.Length(), false);
    // Names and notes are free text and need escaping: "Miller, Jones" goes out as "Miller\,
    // Jones".
    WriteContentLine(output, "SUMMARY", name.text, name.Length(), true);
    if (note.Length() > 0) WriteContentLine(output, "DESCRIPTION", note.text, note.Length(), true);
    WriteContentLine(output, "END", "VEVENT");
}
