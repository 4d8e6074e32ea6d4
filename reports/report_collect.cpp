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

namespace {
// Where the log's records come in: a heap block of LogBlockRecords, or, when the heap has no
// room for it, the one record on the stack.
struct LogBlock {
    FarPtr buffer;
    uint16_t capacity;   // in records
};

LogBlock TakeLogBlock(LogRecord& single) {
    FarPtr buffer = HeapAlloc(uint32_t(LogBlockRecords) * sizeof(LogRecord));
    if (IsNil(buffer)) return LogBlock{FarAddressOf(&single), 1};
    return LogBlock{buffer, LogBlockRecords};
}

void GiveBackLogBlock(const LogBlock& block) {
    if (block.capacity > 1) HeapFree(block.buffer, uint32_t(block.capacity) * sizeof(LogRecord));
}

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
        uint16_t read = 0;
        uint16_t error = FileReadFar(log, block.buffer, uint16_t(wanted * sizeof(LogRecord)), read);
        // The records that came in whole before a short read still count.
        uint16_t whole = error == DosError::None ? uint16_t(read / sizeof(LogRecord)) : 0;
        // The records kept move to the front of the block, which goes to the store in one piece.
        uint16_t kept = 0;
        bool full = false;
        for (uint16_t i = 0; i < whole; ++i) {
            LogRecord record;
            FarPtr at = FarAdvance(block.buffer, uint32_t(i) * sizeof(LogRecord));
            FarCopyIn(&record, at, sizeof record);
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
            // Its start lies before the range.
            if (entryCount + kept == 0 && !request.keepsLeadingStop && record.eventLabel.Equals(StopLabel)) continue;
            if (entryCount + kept == capacity) {
                full = true;
                break;
            }
            if (kept != i) FarCopyOut(FarAdvance(block.buffer, uint32_t(kept) * sizeof(LogRecord)), &record, sizeof record);
            ++kept;
        }
        if (!PutEntries(entries, StoreArea::Entries, uint16_t(entryCount + 1), kept, block.buffer))
            return CollectResult::StoreFailed;
        entryCount = uint16_t(entryCount + kept);
        if (full) return CollectResult::StoreFull;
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
bool MomentComesAfter(const EntryMoment& a, const EntryMoment& b) {
    if (a.eventDate != b.eventDate) return a.eventDate > b.eventDate;
    return a.eventTime > b.eventTime;
}
}  // namespace

bool EntryComesAfter(const LogRecord& a, const LogRecord& b) {
    return MomentComesAfter(EntryMoment{a.eventTime, a.eventDate}, EntryMoment{b.eventTime, b.eventDate});
}
