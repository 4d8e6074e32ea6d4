// Collecting and ordering a client's events for the report.
#include "reports/report_collect.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/time_log.h"

namespace {
constexpr ClockTime SecondsPerDay = 86400;

// The day of a date outside the calendar's range comes back as year 0.
bool IsValidDate(DayNumber date) {
    int day, month, year;
    DayNumberToDate(date, day, month, year);
    return year != 0;
}

bool IsValidTime(ClockTime time) { return time >= 0 && time < SecondsPerDay; }
}  // namespace

uint16_t StoreRowsFor(uint32_t logRecords) {
    uint32_t capped = logRecords < MaxReportEntries ? logRecords : MaxReportEntries;
    return uint16_t(capped + 1);
}

uint16_t OpenTimeLog(FileHandle& log, uint32_t& records) {
    records = 0;
    uint16_t error = FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, log);
    if (error != DosError::None) return error;
    uint32_t size = 0;
    error = FileSize(log, size);
    if (error != DosError::None) {
        FileClose(log);
        return error;
    }
    records = size / sizeof(LogRecord);   // a partial record at the end is not counted
    return DosError::None;
}

CollectResult CollectEntries(FileHandle log, uint32_t records, const ReportRequest& request,
                             ReportEntries& entries, Selection& selection) {
    selection = Selection{0, 0};
    uint16_t& entryCount = selection.entryCount;
    ClientName key = ClientKey(request.clientName);
    uint16_t capacity = entries.rows == 0 ? 0 : uint16_t(entries.rows - 1);
    // The log may hold more records than a 16-bit count reaches.
    for (uint32_t n = 0; n < records; ++n) {
        LogRecord record;
        uint16_t read = 0;
        uint16_t error = FileRead(log, &record, sizeof record, read);
        if (error != DosError::None || read != sizeof record) return CollectResult::ReadFailed;
        if (!(ClientKey(record.clientName) == key)) continue;
        // A date no clock gives may stand for any day, inside the range or not.
        if (!IsValidDate(record.eventDate)) {
            ++selection.damagedRecords;
            continue;
        }
        if (record.eventDate < request.fromDate || record.eventDate > request.toDate) continue;
        if (!IsValidTime(record.eventTime)) {
            ++selection.damagedRecords;
            continue;
        }
        // Its start lies before the range.
        if (entryCount == 0 && record.eventLabel.Equals(StopLabel)) continue;
        if (entryCount == capacity) return CollectResult::StoreFull;
        if (!PutEntry(entries, uint16_t(entryCount + 1), record)) return CollectResult::StoreFailed;
        ++entryCount;
    }
    return CollectResult::Complete;
}

bool EntryComesAfter(const LogRecord& a, const LogRecord& b) {
    if (a.eventDate != b.eventDate) return a.eventDate > b.eventDate;
    return a.eventTime > b.eventTime;
}

void SortEntries(ReportEntries& entries, uint16_t entryCount) {
    int32_t count = entryCount;
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        for (int32_t j = gap + 1; j <= count; ++j) {
            if (entries.error != 0) return;   // a failing medium: the caller reports it
            for (int32_t k = j - gap; k >= 1; k -= gap) {
                LogRecord earlier, later;
                GetEntry(entries, uint16_t(k), earlier);
                GetEntry(entries, uint16_t(k + gap), later);
                if (!EntryComesAfter(earlier, later)) break;
                PutEntry(entries, uint16_t(k), later);
                PutEntry(entries, uint16_t(k + gap), earlier);
            }
        }
    }
}
