// The report store: which medium it takes, entries read back exactly on each, EMS manners,
// release, and the failures of its disk file.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "reports/report_store.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

// An entry whose every byte, the unused ends of its strings and its file order included,
// depends on n.
ReportEntry Patterned(uint32_t n) {
    ReportEntry entry;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&entry);
    for (uint32_t i = 0; i < sizeof entry; ++i) bytes[i] = uint8_t(n * 31u + i * 7u + (n >> 8));
    return entry;
}

std::string EntryText(const ReportEntry& entry) { return std::string(reinterpret_cast<const char*>(&entry), sizeof entry); }

struct MediumCase {
    const char* name;
    uint16_t rows;
    uint32_t budget;
    bool ems;
    uint16_t emsPages;
    StoreMedium expected;
};

class ReportStoreTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
    ReportEntries entries{};
};

TEST_F(ReportStoreTest, TheFirstMediumThatTakesAllEntriesIsChosen) {
    const MediumCase cases[] = {
        {"fits the budget", 680, 32000, true, 948, StoreMedium::Heap},          // 31960 bytes
        {"one entry over, no EMS", 681, 32000, false, 0, StoreMedium::Disk},     // 32007 bytes
        {"one entry over, EMS", 681, 32000, true, 948, StoreMedium::Ems},
        // The entries and the sort's spare area, 188,000 bytes: 12 pages.
        {"EMS a page short", 2000, 32000, true, 11, StoreMedium::Disk},
        {"EMS just enough", 2000, 32000, true, 12, StoreMedium::Ems},
        {"budget beyond the heap", 2000, 1000000, true, 948, StoreMedium::Ems},  // 94000 bytes
        {"all of a 16-bit store", 65535, 32000, true, 948, StoreMedium::Ems},
    };
    for (const MediumCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        HostSetEms(c.ems, c.emsPages);
        uint32_t heapBefore = HeapLargestFree();
        uint16_t freePagesBefore = 0;
        EmsUnallocatedPages(freePagesBefore);
        ASSERT_EQ(CreateReportEntries(entries, c.rows, c.budget), 0);
        EXPECT_EQ(entries.medium, c.expected);
        EXPECT_EQ(entries.rows, c.rows);
        EXPECT_EQ(HostFileExists("C:\\TEMP.ARR"), c.expected == StoreMedium::Disk);
        if (c.expected == StoreMedium::Disk) {
            EXPECT_EQ(HostReadFile("C:\\TEMP.ARR").size(), size_t(c.rows) * 94) << "the entries and the spare area";
            EXPECT_LE(heapBefore - HeapLargestFree(), c.budget) << "the cache keeps to the budget";
        }
        ReleaseReportEntries(entries);
        EXPECT_EQ(entries.medium, StoreMedium::None);
        EXPECT_EQ(HeapLargestFree(), heapBefore);
        uint16_t freePagesAfter = 0;
        EmsUnallocatedPages(freePagesAfter);
        EXPECT_EQ(freePagesAfter, freePagesBefore);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
    }
}

TEST_F(ReportStoreTest, EntriesReadBackExactlyAsPutOnEveryMedium) {
    const MediumCase cases[] = {
        {"heap", 500, 32000, false, 0, StoreMedium::Heap},
        {"EMS, entries across page ends", 1100, 32000, true, 948, StoreMedium::Ems},
        {"disk with a roomy cache", 2000, 32000, false, 0, StoreMedium::Disk},
        {"disk with a two-block cache of two entries", 301, 200, false, 0, StoreMedium::Disk},
    };
    for (const MediumCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        HostSetEms(c.ems, c.emsPages);
        ASSERT_EQ(CreateReportEntries(entries, c.rows, c.budget), 0);
        ASSERT_EQ(entries.medium, c.expected);
        std::vector<ReportEntry> model(c.rows);
        // Scattered order, so that every cache slot is evicted and written back many times.
        for (uint32_t step = 0; step < c.rows; ++step) {
            uint16_t index = uint16_t(step * 7919u % c.rows);
            model[index] = Patterned(index);
            ASSERT_TRUE(PutEntry(entries, index, model[index]));
        }
        for (uint32_t index = 0; index < c.rows; index += 3) {
            model[index] = Patterned(index + 100000u);
            ASSERT_TRUE(PutEntry(entries, uint16_t(index), model[index]));
        }
        for (uint32_t step = 0; step < c.rows; ++step) {
            uint16_t index = uint16_t(c.rows - 1 - step);
            ReportEntry got;
            ASSERT_TRUE(GetEntry(entries, index, got));
            ASSERT_EQ(EntryText(got), EntryText(model[index])) << "entry " << index;
            LogRecord record;
            ASSERT_TRUE(GetEntry(entries, index, record));
            ASSERT_EQ(RecordBytes(record), RecordBytes(model[index].record)) << "the record alone of entry " << index;
        }
        // The moments alone, one at a time and in runs that start and end anywhere (across page
        // ends and cache blocks), are the end of the entries as put.
        auto momentBytes = [](const EntryMoment& m) { return std::string(reinterpret_cast<const char*>(&m), sizeof m); };
        auto modelMoment = [&](uint32_t index) { return EntryText(model[index]).substr(offsetof(LogRecord, eventTime)); };
        for (uint32_t index = 0; index < c.rows; index += 5) {
            EntryMoment moment;
            ASSERT_TRUE(GetEntryMoment(entries, uint16_t(index), moment));
            ASSERT_EQ(momentBytes(moment), modelMoment(index)) << "entry " << index;
        }
        for (uint32_t first = 0, length = 1; first < c.rows; first += length, length = length * 3 % 200 + 1) {
            uint16_t count = uint16_t(first + length > c.rows ? c.rows - first : length);
            std::vector<EntryMoment> moments(count);
            ASSERT_TRUE(GetEntryMoments(entries, uint16_t(first), count, moments.data()));
            for (uint16_t i = 0; i < count; ++i)
                ASSERT_EQ(momentBytes(moments[i]), modelMoment(first + i)) << "entry " << first + i << " of a run from " << first;
        }
        EXPECT_EQ(entries.error, 0);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportStoreTest, AnEntryAcrossAnEmsPageEndIsWhole) {
    HostSetEms(true);
    ASSERT_EQ(CreateReportEntries(entries, 800, 1000), 0);
    ASSERT_EQ(entries.medium, StoreMedium::Ems);
    // Entry 348 takes bytes 16356 to 16402: 28 on page 0, the rest on page 1.
    ReportEntry across = Patterned(348), before = Patterned(347), after = Patterned(349);
    ASSERT_TRUE(PutEntry(entries, 348, across));
    ASSERT_TRUE(PutEntry(entries, 347, before));
    ASSERT_TRUE(PutEntry(entries, 349, after));
    ReportEntry got;
    ASSERT_TRUE(GetEntry(entries, 348, got));
    EXPECT_EQ(EntryText(got), EntryText(across));
    ASSERT_TRUE(GetEntry(entries, 347, got));
    EXPECT_EQ(EntryText(got), EntryText(before));
    ASSERT_TRUE(GetEntry(entries, 349, got));
    EXPECT_EQ(EntryText(got), EntryText(after));
}

TEST_F(ReportStoreTest, ReleasingGivesTheInterruptedProgramItsEmsPagesBack) {
    HostSetEms(true);
    // The interrupted program has pages of its own in all four pages of the frame.
    uint16_t frame = 0, own = 0;
    EmsPageFrame(frame);
    ASSERT_EQ(EmsAllocate(EmsFramePages, own), 0);
    auto inPage = [&](int physical) { return MakeFar(uint16_t(frame + physical * (EmsPageBytes / 16)), 100); };
    for (int p = 0; p < EmsFramePages; ++p) {
        ASSERT_EQ(EmsMapPage(uint8_t(p), uint16_t(p), own), 0);
        FarWrite32(inPage(p), 0xC0FFEE40u + uint32_t(p));
    }

    ASSERT_EQ(CreateReportEntries(entries, 2000, 1000), 0);
    ASSERT_EQ(entries.medium, StoreMedium::Ems);
    for (uint16_t i = 0; i < 2000; i += 50) ASSERT_TRUE(PutEntry(entries, i, Patterned(i)));
    for (int p = 0; p < EmsFramePages; ++p)
        EXPECT_NE(FarRead32(inPage(p)), 0xC0FFEE40u + uint32_t(p)) << "the store's own pages were mapped in page " << p;
    ReleaseReportEntries(entries);
    for (int p = 0; p < EmsFramePages; ++p) EXPECT_EQ(FarRead32(inPage(p)), 0xC0FFEE40u + uint32_t(p)) << "page " << p;
    // The store's pages went back; the program's own pages stay its own.
    uint16_t freePages = 0;
    EmsUnallocatedPages(freePages);
    EXPECT_EQ(freePages, 948 - EmsFramePages);
}

TEST_F(ReportStoreTest, AFailedCreationLeavesNothingBehind) {
    struct Case {
        const char* name;
        int failingOperation;   // 0: none
        uint16_t dosError;
        uint32_t budget;
        uint16_t expected;
    };
    const Case cases[] = {
        {"no room for a two-entry cache", 0, 0, 89, StoreStatus::OutOfMemory},
        {"TEMP.ARR cannot be created", 1, DosError::AccessDenied, 1000, DosError::AccessDenied},
        {"the disk cannot hold TEMP.ARR", 3, DosError::WriteFault, 1000, DosError::WriteFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        uint32_t heapBefore = HeapLargestFree();
        if (c.failingOperation != 0) HostFailFileOperation(c.failingOperation, c.dosError);
        EXPECT_EQ(CreateReportEntries(entries, 100, c.budget), c.expected);
        EXPECT_EQ(entries.medium, StoreMedium::None);
        EXPECT_EQ(HeapLargestFree(), heapBefore);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
        EXPECT_EQ(FreeHandles(), 15);
    }
}

TEST_F(ReportStoreTest, AFailingSpillFileIsReportedNotHidden) {
    ASSERT_EQ(CreateReportEntries(entries, 100, 200), 0);   // two slots of two entries
    ASSERT_EQ(entries.medium, StoreMedium::Disk);
    for (uint16_t i = 0; i < 10; ++i) ASSERT_TRUE(PutEntry(entries, i, Patterned(i)));
    // Entry 0 is no longer cached: a dirty block is written back (seek, write) first.
    HostFailFileOperation(2, DosError::WriteFault);
    ReportEntry got = Patterned(7);
    EXPECT_FALSE(GetEntry(entries, 0, got));
    EXPECT_EQ(EntryText(got), EntryText(ReportEntry{}));
    EXPECT_EQ(entries.error, DosError::WriteFault);
    // The first error is kept.
    EXPECT_FALSE(GetEntry(entries, 100, got));
    EXPECT_EQ(entries.error, DosError::WriteFault);
}

// Runs of an area moved through a heap buffer of a hundred entries.
bool MoveArea(ReportEntries& entries, StoreArea area, std::vector<ReportEntry>& rows, bool put) {
    constexpr uint16_t Run = 100;
    FarPtr buffer = HeapAlloc(Run * EntryBytes);
    bool moved = !IsNil(buffer);
    for (uint32_t first = 0; moved && first < rows.size(); first += Run) {
        uint16_t count = uint16_t(rows.size() - first < Run ? rows.size() - first : Run);
        if (put) FarCopyOut(buffer, &rows[first], uint16_t(count * EntryBytes));
        moved = put ? PutEntries(entries, area, uint16_t(first), count, buffer)
                    : GetEntries(entries, area, uint16_t(first), count, buffer);
        if (!put) FarCopyIn(&rows[first], buffer, uint16_t(count * EntryBytes));
    }
    HeapFree(buffer, Run * EntryBytes);
    return moved;
}

// Once the areas are swapped, what was put in the spare area is the entries, by every way of
// reading them (one at a time, their moments, in runs), and the old entries are the spare
// area; the cache and the frame, filled before the swap, give nothing of the other area.
TEST_F(ReportStoreTest, SwappedAreasGiveTheSpareAreaAsTheEntries) {
    const MediumCase cases[] = {
        {"EMS, entries across page ends", 1100, 32000, true, 948, StoreMedium::Ems},
        {"disk with a roomy cache", 2000, 32000, false, 0, StoreMedium::Disk},
        {"disk with a two-block cache of two entries", 301, 200, false, 0, StoreMedium::Disk},
    };
    for (const MediumCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        HostSetEms(c.ems, c.emsPages);
        ASSERT_EQ(CreateReportEntries(entries, c.rows, c.budget), 0);
        ASSERT_EQ(entries.medium, c.expected);
        std::vector<ReportEntry> old(c.rows), spare(c.rows);
        for (uint32_t i = 0; i < c.rows; ++i) {
            old[i] = Patterned(i);
            spare[i] = Patterned(i + 50000u);
            ASSERT_TRUE(PutEntry(entries, uint16_t(i), old[i]));
        }
        ASSERT_TRUE(MoveArea(entries, StoreArea::Spare, spare, true));
        // The cache and the frame hold the old entries' blocks and pages as the areas swap.
        ReportEntry got;
        ASSERT_TRUE(GetEntry(entries, uint16_t(c.rows - 1), got));
        ASSERT_TRUE(GetEntry(entries, 0, got));
        SwapStoreAreas(entries);
        for (uint32_t step = 0; step < c.rows; ++step) {
            uint16_t index = uint16_t(step * 7919u % c.rows);
            ASSERT_TRUE(GetEntry(entries, index, got));
            ASSERT_EQ(EntryText(got), EntryText(spare[index])) << "entry " << index;
        }
        std::vector<EntryMoment> moments(c.rows);
        ASSERT_TRUE(GetEntryMoments(entries, 0, c.rows, moments.data()));
        for (uint32_t i = 0; i < c.rows; ++i)
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(&moments[i]), sizeof moments[i]),
                      EntryText(spare[i]).substr(offsetof(LogRecord, eventTime)))
                << "the moment of entry " << i;
        // Entries put now are read back as put, and the old entries lie in the spare area.
        ReportEntry changed = Patterned(90000);
        ASSERT_TRUE(PutEntry(entries, 7, changed));
        std::vector<ReportEntry> run(c.rows);
        ASSERT_TRUE(MoveArea(entries, StoreArea::Entries, run, false));
        EXPECT_EQ(EntryText(run[7]), EntryText(changed));
        EXPECT_EQ(EntryText(run[c.rows - 1]), EntryText(spare[c.rows - 1]));
        ASSERT_TRUE(MoveArea(entries, StoreArea::Spare, run, false));
        for (uint32_t i = 0; i < c.rows; ++i) ASSERT_EQ(EntryText(run[i]), EntryText(old[i])) << "spare row " << i;
        // Swapped back, the first area is the entries again.
        SwapStoreAreas(entries);
        ASSERT_TRUE(GetEntry(entries, 7, got));
        EXPECT_EQ(EntryText(got), EntryText(old[7]));
        EXPECT_EQ(entries.error, 0);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportStoreTest, NumbersBeyondTheStoreAreRefused) {
    ASSERT_EQ(CreateReportEntries(entries, 10, 32000), 0);
    ReportEntry got;
    EXPECT_FALSE(PutEntry(entries, 10, Patterned(1)));
    EXPECT_FALSE(GetEntry(entries, 10, got));
    EntryMoment moments[3];
    EXPECT_FALSE(GetEntryMoments(entries, 8, 3, moments)) << "a run past the end";
    EXPECT_EQ(entries.error, StoreStatus::NoSuchEntry);
    ReleaseReportEntries(entries);
    EXPECT_FALSE(GetEntry(entries, 0, got)) << "a released store holds nothing";
}

}  // namespace
