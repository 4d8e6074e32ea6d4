// Collecting and ordering a client's events for the report.
#include "reports/report_collect.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/time_log.h"
#include "reports/work_progress.h"
#include "platform/runtime.h"

namespace {
constexpr ClockTime SecondsPerDay = 86400;

// The calendar's days run from 0 (1 January 1600) to this one; a day outside them is no date.
DayNumber LastCalendarDay() { return DateToDayNumber(31, 12, 3999); }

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

LogBlock TakeLogBlock(LogRecord& single) {
    FarPtr buffer = HeapAlloc(uint32_t(LogBlockRecords) * sizeof(LogRecord));
    if (IsNil(buffer)) return LogBlock{FarAddressOf(&single), 1};
    return LogBlock{buffer, LogBlockRecords};
}

void GiveBackLogBlock(const LogBlock& block) {
    if (block.capacity > 1) HeapFree(block.buffer, uint32_t(block.capacity) * sizeof(LogRecord));
}

uint16_t ReadLogBlock(FileHandle log, const LogBlock& block, uint32_t left) {
    uint16_t wanted = uint16_t(left < block.capacity ? left : block.capacity);
    uint16_t read = 0;
    uint16_t error = FileReadFar(log, block.buffer, uint16_t(wanted * sizeof(LogRecord)), read);
    // The records that came in whole before a short read still count.
    return error == DosError::None ? uint16_t(read / sizeof(LogRecord)) : 0;
}

LogRecord LogBlockRecord(const LogBlock& block, uint16_t i) {
    LogRecord record;
    FarCopyIn(&record, FarAdvance(block.buffer, uint32_t(i) * sizeof(LogRecord)), sizeof record);
    return record;
}

namespace {

CollectResult CollectFrom(FileHandle log, uint32_t records, const ReportRequest& request, LogBlock block,
                          ReportEntries& entries, Selection& selection) {
    uint16_t& entryCount = selection.entryCount;
    ClientName key = ClientKey(request.clientName);
    // Log records carry their names as keys: one that equals the key needs no key of its own,
    // as long as the key is its own key (a case map could in principle fold a capital again).
    bool keyIsItsOwnKey = ClientKey(key) == key;
    const DayNumber lastDay = LastCalendarDay();
    uint16_t capacity = entries.rows == 0 ? 0 : uint16_t(entries.rows - 1);
    // The log may hold more records than a 16-bit count reaches.
    for (uint32_t n = 0; n < records;) {
        uint32_t wanted = records - n < block.capacity ? records - n : block.capacity;
        uint16_t whole = ReadLogBlock(log, block, records - n);
        for (uint16_t i = 0; i < whole; ++i) {
            LogRecord record = LogBlockRecord(block, i);
            bool sameClient = (keyIsItsOwnKey && record.clientName == key) || ClientKey(record.clientName) == key;
            if (!sameClient) continue;
            // A date no clock gives may stand for any day, inside the range or not.
            if (record.eventDate < 0 || record.eventDate > lastDay) {
                ++selection.damagedRecords;
                continue;
            }
            if (record.eventDate < request.fromDate || record.eventDate > request.toDate) continue;
            if (!IsValidTime(record.eventTime)) {
                ++selection.damagedRecords;
                continue;
            }
            if (entryCount == capacity) return CollectResult::StoreFull;
            ++entryCount;
            if (!PutEntry(entries, entryCount, ReportEntry{record, entryCount})) return CollectResult::StoreFailed;
        }
        if (whole != wanted) return CollectResult::ReadFailed;
        n += whole;
        if (!StepWork(whole)) return CollectResult::Cancelled;
    }
    return CollectResult::Complete;
}
}  // namespace

CollectResult CollectEntries(FileHandle log, uint32_t records, const ReportRequest& request,
                             ReportEntries& entries, Selection& selection) {
    selection = Selection{0, 0};
    BeginPhase(ReadingLogWork, records);
    LogRecord single;
    LogBlock block = TakeLogBlock(single);
    CollectResult result = CollectFrom(log, records, request, block, entries, selection);
    GiveBackLogBlock(block);
    return result;
}

namespace {
// Entries of equal moments come in their file order: no two entries are equal in this order,
// so every sort gives the same one.
bool MomentComesAfter(const EntryMoment& a, const EntryMoment& b) {
    if (a.eventDate != b.eventDate) return a.eventDate > b.eventDate;
    if (a.eventTime != b.eventTime) return a.eventTime > b.eventTime;
    return a.fileOrder > b.fileOrder;
}
}  // namespace

bool EntryComesAfter(const ReportEntry& a, const ReportEntry& b) {
    return MomentComesAfter(EntryMoment{a.record.eventTime, a.record.eventDate, a.fileOrder},
                            EntryMoment{b.record.eventTime, b.record.eventDate, b.fileOrder});
}
