// The report's entry store: numbered log records in a heap block, in EMS, or in "TEMP.ARR".
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/dos_file.h"
#include "platform/far_pointer.h"
#include "records/data_records.h"

// Where a store keeps its entries; None before it is created and after it is released.
enum class StoreMedium : uint8_t { None, Heap, Ems, Disk };

constexpr const char* SpillFileName = "TEMP.ARR";   // in the current directory

// An entry is the whole log record and its place among the entries as they were collected,
// which is their order in the file: entries of equal moments keep that order, whatever sort
// puts them in time order. The two bytes cost the store 47 bytes an entry instead of 45.
#pragma pack(push, 1)
struct ReportEntry {
    LogRecord record;
    uint16_t fileOrder;
};
#pragma pack(pop)
static_assert(sizeof(ReportEntry) == 47, "a report entry is a log record and its file order");
constexpr uint16_t EntryBytes = sizeof(ReportEntry);

constexpr uint32_t MaxHeapStoreBytes = 0xFFF0;

// Status codes of the store's own; every other status is a DOS or EMS error code.
namespace StoreStatus {
constexpr uint16_t OutOfMemory = 8;     // not even a two-entry cache fits the budget
constexpr uint16_t NoSuchEntry = 9;     // an entry number beyond the store
}

// The disk file is read and written in blocks of whole entries, kept in a cache that the
// budget pays for. A Shell sort walks two regions of the store at once, so the cache always
// has at least two blocks.
constexpr uint16_t CacheBlockEntries = 64;
constexpr int MaxCacheBlocks = 16;

// EMS entries are read through all four pages of the page frame, so that the two regions a
// sort walks (and an entry across a page end in each) stay mapped.
constexpr int EmsFramePages = 4;

struct FramePage {
    int32_t page;       // the logical page this physical page shows, -1 for none
    uint32_t lastUse;
};

struct CacheSlot {
    int32_t block;      // block number of the file it holds, -1 when empty
    uint32_t lastUse;
    bool dirty;
};

// EMS and "TEMP.ARR" hold a second area of as many rows beside the entries, where the sort
// keeps the part of a run it is merging; the heap block is sorted where it lies.
enum class StoreArea : uint8_t { Entries, Spare };

struct ReportEntries {
    StoreMedium medium;
    uint16_t rows;        // entries 0 to rows - 1
    uint32_t storedRows;  // rows, and the spare area's rows after them on EMS or disk
    uint32_t budget;      // the heap the store may use, its own block included
    uint16_t error;       // the first failed put or get; 0 while all went well
    uint32_t entriesRow;  // the stored row of entry 0: 0, or rows while the areas are swapped
    FarPtr block;         // the entries on the heap, or the disk cache
    uint32_t blockBytes;
    // EMS
    uint16_t emsHandle;
    uint16_t emsFrame;
    FramePage frame[EmsFramePages];
    int32_t shownPage;      // the page an entry was last moved through, -1 for none
    uint16_t shownSegment;  // where the frame shows it
    // disk
    FileHandle file;
    uint16_t blockEntries;
    int cacheSlots;
    int32_t writtenBlocks;  // blocks from this one on were never written: nothing to read
    int recentSlots[2];   // the slots of the last two blocks used, looked at first
    bool cacheLent;       // the cache's memory serves the sort for now
    bool cacheHolds;      // a slot holds a block: entries moved one by one may pass it over
    uint32_t useClock;    // EMS pages and disk blocks alike
    CacheSlot cache[MaxCacheBlocks];
};

// Places rows entries in the first medium that takes them all: a heap block of at most
// budget bytes (and of one segment, MaxHeapStoreBytes), EMS pages, or a new "TEMP.ARR" with a
// cache of at most budget bytes. Returns 0,
// or the status of the last medium tried with the store left released.
uint16_t CreateReportEntries(ReportEntries& entries, uint16_t rows, uint32_t budget);

// Entries read back exactly as put. False, with the store's error set, when the medium fails
// or the number lies beyond the store; a failed get gives a zeroed entry. The get of a
// LogRecord reads the entry's record alone.
bool PutEntry(ReportEntries& entries, uint16_t index, const ReportEntry& entry);
bool GetEntry(ReportEntries& entries, uint16_t index, ReportEntry& entry);
bool GetEntry(ReportEntries& entries, uint16_t index, LogRecord& record);

// Entries first to first + count - 1 of an area copied to or from a far buffer in one piece
// per EMS page or per DOS call. The disk cache is written back and emptied first. False,
// with the store's error set, when the medium fails or a number lies beyond the store.
bool GetEntries(ReportEntries& entries, StoreArea area, uint16_t first, uint16_t count, FarPtr buffer);
bool PutEntries(ReportEntries& entries, StoreArea area, uint16_t first, uint16_t count, FarPtr buffer);
// Whether the store holds the spare area a merge needs.
bool HasSpareArea(const ReportEntries& entries);
// The spare area becomes the entries and the entries the spare area, nothing moved: a run of
// moves that leaves every entry in the spare area spares the copy back.
void SwapStoreAreas(ReportEntries& entries);

// The disk cache's memory lent to the sort for its buffers, written back and emptied first;
// nil for the other media. Only GetEntries and PutEntries may be used until it is given back.
FarPtr BorrowDiskCache(ReportEntries& entries, uint32_t& bytes);
void GiveBackDiskCache(ReportEntries& entries);

// The part of an entry that orders it, as it lies at the end of the entry (the record's time
// and date, then the file order): read on its own, it spares the sort the copy of the whole
// entry for every comparison.
#pragma pack(push, 1)
struct EntryMoment {
    ClockTime eventTime;
    DayNumber eventDate;
    uint16_t fileOrder;
};
#pragma pack(pop)
static_assert(sizeof(EntryMoment) == sizeof(ReportEntry) - offsetof(LogRecord, eventTime), "the moment ends the entry");
static_assert(offsetof(LogRecord, eventDate) - offsetof(LogRecord, eventTime) == offsetof(EntryMoment, eventDate),
              "the moment's fields lie as in the record");
static_assert(offsetof(ReportEntry, fileOrder) - offsetof(LogRecord, eventTime) == offsetof(EntryMoment, fileOrder),
              "the file order follows the record's moment");
bool GetEntryMoment(ReportEntries& entries, uint16_t index, EntryMoment& moment);
// The moments of entries first to first + count - 1, looking up the medium's page or block
// once for all the entries it holds. False, with the store's error set, when one fails.
bool GetEntryMoments(ReportEntries& entries, uint16_t first, uint16_t count, EntryMoment* moments);

// Frees the heap block, gives back the EMS pages with the page map as it was found, or closes
// and deletes "TEMP.ARR". Releasing a released store does nothing.
void ReleaseReportEntries(ReportEntries& entries);
