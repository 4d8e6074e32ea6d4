// One client's events from the time log into the report store, and their order in time.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "reports/report_request.h"
#include "reports/entry_sort.h"
#include "reports/report_store.h"

// Entry numbers are 16-bit and entry 0 is never used, so a store holds at most this many.
constexpr uint16_t MaxReportEntries = 65534;

// The rows of the store for a log of that many records: one per record, capped, plus entry 0.
uint16_t StoreRowsFor(uint32_t logRecords);

// Opens "Client.tbd" for reading (it is never created here) and counts its whole records.
// Returns the DOS error, with nothing left open.
uint16_t OpenTimeLog(FileHandle& log, uint32_t& records);

enum class CollectResult : uint8_t {
    Complete,
    StoreFull,     // the selection filled the store and collection stopped there
    ReadFailed,    // the time log could not be read to its end
    StoreFailed,   // the store's medium failed; its error says how
    Cancelled,     // Esc on the progress line stopped it
};

// The phases' names on the progress line.
constexpr char ReadingLogWork[] = "Reading Client.tbd";
constexpr char SortingWork[] = "Sorting";

// What collecting leaves for the printing.
struct Selection {
    uint16_t entryCount;       // entries 1 to entryCount of the store
    uint32_t damagedRecords;   // the client's records left out for a date or time no clock gives
};

// The log is read this many records at a time, in a heap block taken for the collection
// (a record at a time when the heap has no room for it).
constexpr uint16_t LogBlockRecords = 128;

// Where the log's records come in: a heap block of LogBlockRecords, or, when the heap has no
// room for it, the one record given.
struct LogBlock {
    FarPtr buffer;
    uint16_t capacity;   // in records
};
LogBlock TakeLogBlock(LogRecord& single);
void GiveBackLogBlock(const LogBlock& block);

// Reads the next records of the log, at most the block's capacity and at most left, into the
// block; the number of whole records that came in, 0 after a failed read. Fewer than asked
// for means the log could not be read to its end.
uint16_t ReadLogBlock(FileHandle log, const LogBlock& block, uint32_t left);
// Record i (from 0) of the block.
LogRecord LogBlockRecord(const LogBlock& block, uint16_t i);

// Reads the records from the log's current position and stores, as entries 1 to entryCount,
// those of the requested client dated within the range, each with its place among them (its
// file order). A record of the client whose moment no clock gives (a date outside 1 January 1600
// to 31 December 3999, or a time of day outside 0 to 86399 seconds with a date in the range) is
// damaged: it is counted and left out, so it can bill nothing. A failed read of a block stops
// the collection with what the blocks before it gave. The records read are the steps of a
// phase "Reading Client.tbd" of the work under way (work_progress.h); when Esc cancels it the
// collection stops between blocks.
CollectResult CollectEntries(FileHandle log, uint32_t records, const ReportRequest& request,
                             ReportEntries& entries, Selection& selection);

// True when a's moment is later than b's, or the moments are equal and a comes later in the
// file.
bool EntryComesAfter(const ReportEntry& a, const ReportEntry& b);
