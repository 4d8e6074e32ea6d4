// The report store: which medium it takes, entries read back exactly on each, EMS manners,
// release, and the failures of its disk file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "reports/report_store.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

// A record whose every byte, the unused ends of its strings included, depends on n.
LogRecord Patterned(uint32_t n) {
    LogRecord record;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    for (uint32_t i = 0; i < sizeof record; ++i) bytes[i] = uint8_t(n * 31u + i * 7u + (n >> 8));
    return record;
}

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
        {"fits the budget", 711, 32000, true, 948, StoreMedium::Heap},          // 31995 bytes
        {"one entry over, no EMS", 712, 32000, false, 0, StoreMedium::Disk},     // 32040 bytes
        {"one entry over, EMS", 712, 32000, true, 948, StoreMedium::Ems},
        {"EMS a page short", 2000, 32000, true, 5, StoreMedium::Disk},           // needs 6 pages
        {"EMS just enough", 2000, 32000, true, 6, StoreMedium::Ems},
        {"budget beyond the heap", 2000, 1000000, true, 948, StoreMedium::Ems},  // 90000 bytes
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
            EXPECT_EQ(HostReadFile("C:\\TEMP.ARR").size(), size_t(c.rows) * 45);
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
        std::vector<LogRecord> model(c.rows);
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
            LogRecord got;
            ASSERT_TRUE(GetEntry(entries, index, got));
            ASSERT_EQ(RecordBytes(got), RecordBytes(model[index])) << "entry " << index;
        }
        EXPECT_EQ(entries.error, 0);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportStoreTest, AnEntryAcrossAnEmsPageEndIsWhole) {
    HostSetEms(true);
    ASSERT_EQ(CreateReportEntries(entries, 800, 1000), 0);
    ASSERT_EQ(entries.medium, StoreMedium::Ems);
    // Entry 364 takes bytes 16380 to 16424: four on page 0, the rest on page 1.
    LogRecord across = Patterned(364), before = Patterned(363), after = Patterned(365);
    ASSERT_TRUE(PutEntry(entries, 364, across));
    ASSERT_TRUE(PutEntry(entries, 363, before));
    ASSERT_TRUE(PutEntry(entries, 365, after));
    LogRecord got;
    ASSERT_TRUE(GetEntry(entries, 364, got));
    EXPECT_EQ(RecordBytes(got), RecordBytes(across));
    ASSERT_TRUE(GetEntry(entries, 363, got));
    EXPECT_EQ(RecordBytes(got), RecordBytes(before));
    ASSERT_TRUE(GetEntry(entries, 365, got));
    EXPECT_EQ(RecordBytes(got), RecordBytes(after));
}

TEST_F(ReportStoreTest, ReleasingGivesTheInterruptedProgramItsEmsPageBack) {
    HostSetEms(true);
    // The interrupted program has a page of its own in the frame.
    uint16_t frame = 0, own = 0;
    EmsPageFrame(frame);
    ASSERT_EQ(EmsAllocate(1, own), 0);
    ASSERT_EQ(EmsMapPage(0, 0, own), 0);
    FarWrite32(MakeFar(frame, 100), 0xC0FFEE42u);

    ASSERT_EQ(CreateReportEntries(entries, 2000, 1000), 0);
    ASSERT_EQ(entries.medium, StoreMedium::Ems);
    for (uint16_t i = 0; i < 2000; i += 50) ASSERT_TRUE(PutEntry(entries, i, Patterned(i)));
    EXPECT_NE(FarRead32(MakeFar(frame, 100)), 0xC0FFEE42u) << "the store's own pages were mapped";
    ReleaseReportEntries(entries);
    EXPECT_EQ(FarRead32(MakeFar(frame, 100)), 0xC0FFEE42u);
    // The store's pages went back; the program's own page stays its own.
    uint16_t freePages = 0;
    EmsUnallocatedPages(freePages);
    EXPECT_EQ(freePages, 948 - 1);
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
    LogRecord got = Patterned(7);
    EXPECT_FALSE(GetEntry(entries, 0, got));
    EXPECT_EQ(RecordBytes(got), RecordBytes(LogRecord{}));
    EXPECT_EQ(entries.error, DosError::WriteFault);
    // The first error is kept.
    EXPECT_FALSE(GetEntry(entries, 100, got));
    EXPECT_EQ(entries.error, DosError::WriteFault);
}

TEST_F(ReportStoreTest, NumbersBeyondTheStoreAreRefused) {
    ASSERT_EQ(CreateReportEntries(entries, 10, 32000), 0);
    LogRecord got;
    EXPECT_FALSE(PutEntry(entries, 10, Patterned(1)));
    EXPECT_FALSE(GetEntry(entries, 10, got));
    EXPECT_EQ(entries.error, StoreStatus::NoSuchEntry);
    ReleaseReportEntries(entries);
    EXPECT_FALSE(GetEntry(entries, 0, got)) << "a released store holds nothing";
}

}  // namespace
