// Collecting a client's events from the time log (key, dates, a full store, logs beyond 16-bit
// counts) and the Shell sort that puts them in time order, equal moments in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "records/data_files.h"
#include "reports/report_collect.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

const DayNumber Nov30 = Date(2026, 11, 30), Dec1 = Date(2026, 12, 1), Dec2 = Date(2026, 12, 2),
                Dec3 = Date(2026, 12, 3), Dec4 = Date(2026, 12, 4);

ReportRequest Request(const char* client, DayNumber from, DayNumber to) {
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign(client);
    request.fromDate = from;
    request.toDate = to;
    return request;
}

struct Collected {
    CollectResult result;
    std::vector<ClockTime> times;   // each collected entry's time: the tests' records are told apart by it
    uint32_t damaged;
};

class ReportCollectTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        BuildFileNames();
    }
    void TearDown() override { ReleaseReportEntries(entries); }

    // Collects from the log on the disk into a store of the given rows (0: sized from the log).
    Collected Collect(const ReportRequest& request, uint16_t rows = 0) {
        FileHandle log;
        uint32_t records = 0;
        EXPECT_EQ(OpenTimeLog(log, records), 0);
        EXPECT_EQ(CreateReportEntries(entries, rows != 0 ? rows : StoreRowsFor(records), 32000), 0);
        Collected collected;
        Selection selection;
        collected.result = CollectEntries(log, records, request, entries, selection);
        FileClose(log);
        collected.times = Times(selection.entryCount);
        collected.damaged = selection.damagedRecords;
        return collected;
    }

    std::vector<ClockTime> Times(uint16_t count) {
        std::vector<ClockTime> times;
        for (uint32_t i = 1; i <= count; ++i) {
            LogRecord record;
            EXPECT_TRUE(GetEntry(entries, uint16_t(i), record));
            times.push_back(record.eventTime);
        }
        return times;
    }

    void Store(const std::vector<LogRecord>& records) {
        ASSERT_EQ(CreateReportEntries(entries, uint16_t(records.size() + 1), 32000), 0);
        for (size_t i = 0; i < records.size(); ++i) ASSERT_TRUE(PutEntry(entries, uint16_t(i + 1), Entry(records, i)));
    }

    // Record i of a log as its entry: its file order is its place in the log.
    static ReportEntry Entry(const std::vector<LogRecord>& records, size_t i) {
        return ReportEntry{records[i], uint16_t(i + 1)};
    }

    std::vector<std::string> StoredBytes(size_t count) {
        std::vector<std::string> bytes;
        for (size_t i = 1; i <= count; ++i) {
            LogRecord record;
            EXPECT_TRUE(GetEntry(entries, uint16_t(i), record));
            bytes.push_back(RecordBytes(record));
        }
        return bytes;
    }

    ReportEntries entries{};
};

TEST_F(ReportCollectTest, TheSelectionFollowsKeyAndDates) {
    struct Case {
        const char* name;
        ReportRequest request;
        std::vector<LogRecord> log;
        std::vector<ClockTime> expected;
    };
    const Case cases[] = {
        {"the key ignores case and surrounding blanks",
         Request(" Acme ", Dec1, Dec3),
         {LogEvent("ACME", StartLabel, Dec1, 1), LogEvent("  acme\t", StartLabel, Dec1, 2),
          LogEvent("ACME CO", StartLabel, Dec1, 3), LogEvent("ACM", StartLabel, Dec1, 4),
          LogEvent("A CME", StartLabel, Dec1, 5), LogEvent("Acme", StopLabel, Dec1, 6)},
         {1, 2, 6}},
        {"both ends of the range are included",
         Request("Acme", Dec1, Dec3),
         {LogEvent("ACME", StartLabel, Nov30, 1), LogEvent("ACME", StartLabel, Dec1, 2),
          LogEvent("ACME", StartLabel, Dec2, 3), LogEvent("ACME", StartLabel, Dec3, 4),
          LogEvent("ACME", StartLabel, Dec4, 5)},
         {2, 3, 4}},
        {"a range that ends before it starts selects nothing",
         Request("Acme", Dec3, Dec1),
         {LogEvent("ACME", StartLabel, Dec1, 1), LogEvent("ACME", StopLabel, Dec2, 2),
          LogEvent("ACME", StartLabel, Dec3, 3)},
         {}},
        {"stops at the head are collected: the pairing decides what they are",
         Request("Acme", Dec1, Dec3),
         {LogEvent("ACME", StopLabel, Dec1, 1), LogEvent("ACME", StopLabel, Dec1, 2),
          LogEvent("ACME", StartLabel, Dec1, 3), LogEvent("ACME", StopLabel, Dec1, 4)},
         {1, 2, 3, 4}},
        {"the start of an interval before the range and its stop after it are not",
         Request("Acme", Dec1, Dec3),
         {LogEvent("ACME", StartLabel, Nov30, 1), LogEvent("OTHER", StartLabel, Dec1, 2),
          LogEvent("ACME", StopLabel, Dec1, 3), LogEvent("ACME", StartLabel, Dec2, 4),
          LogEvent("ACME", StopLabel, Dec4, 5)},
         {3, 4}},
        {"only the exact label counts as a stop",
         Request("Acme", Dec1, Dec3),
         {LogEvent("ACME", "STOP TIME", Dec1, 1), LogEvent("ACME", StopLabel, Dec1, 2)},
         {1, 2}},
        {"an empty log", Request("Acme", Dec1, Dec3), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        BuildFileNames();
        WriteTimeLog(c.log);
        Collected collected = Collect(c.request);
        EXPECT_EQ(collected.result, CollectResult::Complete);
        EXPECT_EQ(collected.times, c.expected);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportCollectTest, RecordsWithAMomentNoClockGivesAreCountedAndLeftOut) {
    struct Case {
        const char* name;
        std::vector<LogRecord> log;
        std::vector<ClockTime> expected;
        uint32_t damaged;
    };
    const ClockTime Huge = 0x7FFFFFFF;
    const Case cases[] = {
        {"times past the day or below it",
         {LogEvent("ACME", StartLabel, Dec1, 0), LogEvent("ACME", StopLabel, Dec1, Huge),
          LogEvent("ACME", StopLabel, Dec1, 86400), LogEvent("ACME", StartLabel, Dec2, -1),
          LogEvent("ACME", StopLabel, Dec2, 86399)},
         {0, 86399}, 3},
        {"dates before 1600 or after 3999 are damaged whatever the range",
         {LogEvent("ACME", StartLabel, -1, 1), LogEvent("ACME", StartLabel, Dec1, 2),
          LogEvent("ACME", StopLabel, Date(3999, 12, 31) + 1, 3), LogEvent("ACME", StopLabel, 0x7FFFFFFF, 4),
          LogEvent("ACME", StopLabel, Dec1, 5)},
         {2, 5}, 3},
        {"a bad time outside the range is simply not selected",
         {LogEvent("ACME", StartLabel, Nov30, Huge), LogEvent("ACME", StartLabel, Dec4, -5),
          LogEvent("ACME", StartLabel, Dec1, 6)},
         {6}, 0},
        {"other clients' damaged records are not this report's",
         {LogEvent("OTHER", StartLabel, Dec1, Huge), LogEvent("OTHER", StartLabel, -1, 1),
          LogEvent("ACME", StartLabel, Dec1, 7)},
         {7}, 0},
        {"a damaged record takes no place in the selection",
         {LogEvent("ACME", StartLabel, Dec1, Huge), LogEvent("ACME", StopLabel, Dec1, 8),
          LogEvent("ACME", StartLabel, Dec1, 9)},
         {8, 9}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        BuildFileNames();
        WriteTimeLog(c.log);
        Collected collected = Collect(Request("Acme", Dec1, Dec3));
        EXPECT_EQ(collected.result, CollectResult::Complete);
        EXPECT_EQ(collected.times, c.expected);
        EXPECT_EQ(collected.damaged, c.damaged);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportCollectTest, TheLogIsOpenedForReadingOnlyAndCountedInWholeRecords) {
    FileHandle log;
    uint32_t records = 7;
    EXPECT_EQ(OpenTimeLog(log, records), DosError::FileNotFound);
    EXPECT_EQ(records, 0u);
    EXPECT_FALSE(HostFileExists(LogPath)) << "a missing log is not created";
    EXPECT_EQ(FreeHandles(), 15);

    std::vector<uint8_t> bytes = Bytes({LogEvent("ACME", StartLabel, Dec1, 1), LogEvent("ACME", StopLabel, Dec1, 2)});
    bytes.resize(bytes.size() + 20, 0x41);   // a record cut short by a failed write
    HostWriteFile(LogPath, bytes);
    ASSERT_EQ(OpenTimeLog(log, records), 0);
    EXPECT_EQ(records, 2u);
    FileClose(log);
}

TEST_F(ReportCollectTest, AFailedReadStopsTheCollection) {
    // Two blocks and three records: a failed read of the second block keeps what the first gave,
    // a short read keeps the whole records that came in, and a failed first read keeps nothing.
    std::vector<LogRecord> log;
    for (int i = 0; i < LogBlockRecords + 3; ++i) log.push_back(LogEvent("ACME", i % 2 ? StopLabel : StartLabel, Dec1, i));
    WriteTimeLog(log);
    const struct { int failedRead; uint32_t cutAt; size_t kept; } cases[] = {
        {2, 0, LogBlockRecords}, {1, 0, 0}, {0, LogBlockRecords + 1, LogBlockRecords + 1}};
    for (const auto& c : cases) {
        if (c.cutAt != 0) {
            std::vector<uint8_t> bytes = Bytes(log);
            bytes.resize(c.cutAt * sizeof(LogRecord) + 7);
            HostWriteFile(LogPath, bytes);
        }
        FileHandle log;
        uint32_t records = 0;
        ASSERT_EQ(OpenTimeLog(log, records), 0);
        ASSERT_EQ(CreateReportEntries(entries, StoreRowsFor(records), 32000), 0);
        // The size counted whole records of the full log before it was cut.
        if (c.cutAt != 0) records = LogBlockRecords + 3;
        if (c.failedRead != 0) HostFailFileOperation(c.failedRead, DosError::ReadFault);
        Selection selection;
        EXPECT_EQ(CollectEntries(log, records, Request("Acme", Dec1, Dec3), entries, selection), CollectResult::ReadFailed);
        EXPECT_EQ(selection.entryCount, c.kept) << "read " << c.failedRead << ", cut at " << c.cutAt;
        if (c.kept != 0) {
            EXPECT_EQ(Times(selection.entryCount).back(), ClockTime(c.kept - 1));
        }
        FileClose(log);
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportCollectTest, ASelectionThatFillsTheStoreStopsThere) {
    std::vector<LogRecord> log;
    for (int i = 1; i <= 5; ++i) log.push_back(LogEvent("ACME", i % 2 ? StartLabel : StopLabel, Dec1, i));
    log.insert(log.begin() + 3, LogEvent("OTHER", StartLabel, Dec1, 99));
    WriteTimeLog(log);
    Collected full = Collect(Request("Acme", Dec1, Dec3), 4);   // room for three entries
    EXPECT_EQ(full.result, CollectResult::StoreFull);
    EXPECT_EQ(full.times, (std::vector<ClockTime>{1, 2, 3}));
    ReleaseReportEntries(entries);

    // Exactly as many selected entries as there is room for is not too many.
    log.resize(4);
    WriteTimeLog(log);
    Collected exact = Collect(Request("Acme", Dec1, Dec3), 4);
    EXPECT_EQ(exact.result, CollectResult::Complete);
    EXPECT_EQ(exact.times, (std::vector<ClockTime>{1, 2, 3}));
}

TEST_F(ReportCollectTest, TheStoreIsSizedFromTheLogWithinSixteenBits) {
    const std::pair<uint32_t, uint16_t> cases[] = {
        {0, 1}, {1, 2}, {65533, 65534}, {65534, 65535}, {65535, 65535}, {100000, 65535}, {0xFFFFFFFFu, 65535},
    };
    for (const auto& c : cases) EXPECT_EQ(StoreRowsFor(c.first), c.second) << c.first << " records";
}

TEST_F(ReportCollectTest, ALogBeyondSixteenBitsIsReadToItsEnd) {
    // 65,540 records of one client: the store holds 65,534 of them, then collection stops.
    HostSetEms(true);
    std::vector<LogRecord> log;
    for (int i = 0; i < 65540; ++i) log.push_back(LogEvent("ACME", i % 2 ? StopLabel : StartLabel, Dec1, i));
    WriteTimeLog(log);
    Collected full = Collect(Request("Acme", Dec1, Dec1));
    ASSERT_EQ(entries.rows, 65535);
    EXPECT_EQ(full.result, CollectResult::StoreFull);
    ASSERT_EQ(full.times.size(), 65534u);
    EXPECT_EQ(full.times.back(), 65533);
    ReleaseReportEntries(entries);

    // The client's only records lie beyond record 65,536: a 16-bit count would never get there.
    for (int i = 0; i < 65540; ++i) log[size_t(i)] = LogEvent("OTHER", StartLabel, Dec1, i);
    log.push_back(LogEvent("ACME", StartLabel, Dec1, 70000));
    log.push_back(LogEvent("ACME", StopLabel, Dec1, 70001));
    WriteTimeLog(log);
    Collected late = Collect(Request("Acme", Dec1, Dec1));
    EXPECT_EQ(late.result, CollectResult::Complete);
    EXPECT_EQ(late.times, (std::vector<ClockTime>{70000, 70001}));
}

TEST_F(ReportCollectTest, AnEntryComesAfterAnotherByDateThenTimeThenFileOrder) {
    struct Case {
        DayNumber dateA;
        ClockTime timeA;
        DayNumber dateB;
        ClockTime timeB;
        bool after;
    };
    const Case cases[] = {
        {Dec2, 0, Dec1, 86399, true},  {Dec1, 86399, Dec2, 0, false}, {Dec1, 10, Dec1, 9, true},
        {Dec1, 9, Dec1, 10, false},    {Dec1, 10, Dec1, 10, false},   {0, 0, -1, 5, true},
        {-1, 5, 0, 0, false},          {Dec1, 0, Dec1, -1, true},
    };
    for (const Case& c : cases) {
        // The file order decides only between equal moments.
        for (uint16_t orderA : {1, 2}) {
            bool after = c.after || (c.dateA == c.dateB && c.timeA == c.timeB && orderA == 2);
            EXPECT_EQ(EntryComesAfter(ReportEntry{LogEvent("A", StartLabel, c.dateA, c.timeA), orderA},
                                      ReportEntry{LogEvent("A", StartLabel, c.dateB, c.timeB), uint16_t(3 - orderA)}),
                      after)
                << c.dateA << " " << c.timeA << " / " << c.dateB << " " << c.timeB << ", order " << orderA;
        }
    }
}

TEST_F(ReportCollectTest, EntriesInTimeOrderKeepTheirFileOrderExactly) {
    // Runs of equal moments, told apart by their names only.
    std::vector<LogRecord> records;
    const std::pair<DayNumber, ClockTime> moments[] = {
        {Dec1, 100}, {Dec1, 100}, {Dec1, 100}, {Dec1, 200}, {Dec2, 0}, {Dec2, 0},
        {Dec2, 5},   {Dec3, 5},   {Dec3, 5},   {Dec3, 5},   {Dec3, 5}, {Dec4, 1},
    };
    int n = 0;
    for (const auto& m : moments) records.push_back(LogEvent(("E" + std::to_string(n++)).c_str(), StartLabel, m.first, m.second));
    Store(records);
    std::vector<std::string> before = StoredBytes(records.size());
    SortEntries(entries, uint16_t(records.size()));
    EXPECT_EQ(StoredBytes(records.size()), before);
}

TEST_F(ReportCollectTest, AnEarlierEntryMovesBackToItsPlace) {
    Store({LogEvent("ACME", StartLabel, Dec1, 10), LogEvent("ACME", StopLabel, Dec1, 20),
           LogEvent("ACME", StartLabel, Dec2, 30), LogEvent("ACME", StopLabel, Dec1, 40),   // dated a day early
           LogEvent("ACME", StartLabel, Dec2, 50), LogEvent("ACME", StopLabel, Dec2, 5)});  // timed too early
    SortEntries(entries, 6);
    EXPECT_EQ(Times(6), (std::vector<ClockTime>{10, 20, 40, 5, 30, 50}));
}

// The order every sort must give: by moment, and entries of equal moments in file order.
std::vector<LogRecord> InFileOrderByMoment(std::vector<LogRecord> records) {
    std::stable_sort(records.begin(), records.end(), [](const LogRecord& a, const LogRecord& b) {
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.eventTime < b.eventTime;
    });
    return records;
}

TEST_F(ReportCollectTest, EqualMomentsKeepTheirFileOrderOnEveryMedium) {
    // Logs of many equal moments out of order: few days and seconds, starts and stops mixed,
    // in sizes of one run and of many runs to merge (the disk's small caches give short runs),
    // on every medium.
    const struct { bool ems; uint32_t budget; StoreMedium medium; } media[] = {
        {false, 64000, StoreMedium::Heap}, {true, 0, StoreMedium::Ems}, {true, 2000, StoreMedium::Ems},
        {false, 100, StoreMedium::Disk}, {false, 1000, StoreMedium::Disk}};
    for (int size : {2, 3, 7, 64, 365, 1000, 5000}) {
        std::vector<LogRecord> records;
        uint32_t seed = uint32_t(size) * 7919u;
        for (int i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            records.push_back(LogEvent(("E" + std::to_string(i)).c_str(), (seed >> 20) % 2 ? StartLabel : StopLabel,
                                       Dec1 + DayNumber((seed >> 28) % 3), ClockTime((seed >> 8) % 4)));
        }
        std::vector<std::string> expected;
        for (const LogRecord& r : InFileOrderByMoment(records)) expected.push_back(RecordBytes(r));
        for (const auto& m : media) {
            bool fitsBudget = uint32_t(size + 1) * EntryBytes <= m.budget;
            if (m.medium == StoreMedium::Heap && !fitsBudget) continue;
            HostReset();
            HostSetEms(m.ems);
            ASSERT_EQ(CreateReportEntries(entries, uint16_t(records.size() + 1), m.budget), 0);
            if (!fitsBudget) {
                ASSERT_EQ(entries.medium, m.medium);
            }
            for (size_t i = 0; i < records.size(); ++i) ASSERT_TRUE(PutEntry(entries, uint16_t(i + 1), Entry(records, i)));
            SortEntries(entries, uint16_t(records.size()));
            EXPECT_EQ(entries.error, 0);
            EXPECT_EQ(StoredBytes(records.size()), expected) << size << " entries, medium " << int(m.medium);
            ReleaseReportEntries(entries);
        }
    }
}

TEST_F(ReportCollectTest, ALogOfBackDatedPeriodsSortsLikeAStableSort) {
    // A log almost in time order: every eighth record entered late by up to four days, in
    // runs that overlap only near their ends, and a few far in the past or future.
    std::vector<LogRecord> records;
    for (int i = 0; i < 9000; ++i) {
        DayNumber day = Dec1 + i / 40;
        if (i % 8 == 7) day -= 1 + i % 4;
        if (i % 1999 == 3) day += 400;
        if (i % 2999 == 5) day -= 400;
        records.push_back(LogEvent(("E" + std::to_string(i)).c_str(), i % 2 ? StopLabel : StartLabel, day,
                                   ClockTime(i % 40 * 600 % 86400)));
    }
    std::vector<std::string> expected;
    for (const LogRecord& r : InFileOrderByMoment(records)) expected.push_back(RecordBytes(r));
    for (bool ems : {true, false}) {
        HostReset();
        HostSetEms(ems);
        ASSERT_EQ(CreateReportEntries(entries, uint16_t(records.size() + 1), 32000), 0);
        for (size_t i = 0; i < records.size(); ++i) ASSERT_TRUE(PutEntry(entries, uint16_t(i + 1), Entry(records, i)));
        SortEntries(entries, uint16_t(records.size()));
        EXPECT_EQ(entries.error, 0);
        EXPECT_EQ(StoredBytes(records.size()), expected) << (ems ? "EMS" : "disk");
        // The heap is given back whole and the spill file left as the store's.
        ReleaseReportEntries(entries);
    }
}

TEST_F(ReportCollectTest, NoEntryOrOneIsLeftAlone) {
    Store({LogEvent("ACME", StopLabel, Dec2, 7)});
    SortEntries(entries, 0);
    SortEntries(entries, 1);
    EXPECT_EQ(Times(1), std::vector<ClockTime>{7});
}

}  // namespace
