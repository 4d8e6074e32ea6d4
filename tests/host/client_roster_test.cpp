// The clients of the summary and the export from one collection of the log: every client's
// entries under its key, in key order, the same whether the store holds the whole log or only
// a few clients at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "platform/host/host_control.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "reports/client_roster.h"
#include "reports/report_collect.h"
#include "report_test_support.h"

namespace {
using report_test::LogEvent;
using report_test::RecordBytes;

const DayNumber Day1 = DateToDayNumber(1, 3, 2024);

// What the walk gives for one client: its name, and its entries as stored.
struct Given {
    std::string name;
    std::vector<std::string> entries;
    bool cut;
    bool operator==(const Given& other) const {
        return name == other.name && entries == other.entries && cut == other.cut;
    }
};

std::string Text(const ClientName& name) { return std::string(name.text, size_t(name.Length())); }

class ClientRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        BuildFileNames();
    }

    // Every client the roster gives over the whole calendar, with a store of that many rows
    // and that budget.
    std::vector<Given> Walk(uint16_t rows, uint32_t& damaged, uint32_t budget = 4000) {
        FileHandle log;
        uint32_t records = 0;
        EXPECT_EQ(OpenTimeLog(log, records), 0);
        ReportEntries entries;
        EXPECT_EQ(CreateReportEntries(entries, rows, budget), 0);
        ClientRoster roster;
        EXPECT_TRUE(OpenRoster(roster));
        std::vector<Given> given;
        for (;;) {
            RosterClient client;
            uint16_t error = 0;
            RosterStep step = NextRosterClient(roster, entries, log, true, records, 0, DateToDayNumber(31, 12, 3999),
                                               client, error);
            if (step != RosterStep::Client) {
                EXPECT_EQ(step, RosterStep::End);
                break;
            }
            Given one{Text(client.name), {}, client.cut};
            for (uint32_t i = client.first; i <= client.last; ++i) {
                LogRecord record;
                EXPECT_TRUE(GetEntry(entries, uint16_t(i), record));
                EXPECT_EQ(Text(record.clientName), Text(client.key)) << "the entries are the client's, under its key";
                one.entries.push_back(RecordBytes(record));
            }
            given.push_back(one);
        }
        EXPECT_EQ(entries.error, 0);
        damaged = roster.damagedRecords;
        CloseRoster(roster);
        ReleaseReportEntries(entries);
        FileClose(log);
        EXPECT_EQ(report_test::FreeHandles(), 15);
        return given;
    }
};

// The model: each client key's records of the log (damaged ones left out) in file order, the
// first capacity of them when there are more, in time order; listed clients under their first
// spelling in Client.tbp.
std::vector<Given> Expected(const std::vector<LogRecord>& log, const std::vector<std::string>& names,
                            size_t capacity) {
    std::map<std::string, std::string> spelling;
    for (const std::string& name : names) {
        ClientName n;
        n.Assign(name.c_str());
        spelling.emplace(Text(ClientKey(n)), name);
    }
    std::map<std::string, std::vector<LogRecord>> byKey;
    for (const auto& s : spelling) byKey[s.first];
    for (LogRecord record : log) {
        if (record.eventDate < 0 || record.eventDate > DateToDayNumber(31, 12, 3999) || record.eventTime < 0 ||
            record.eventTime >= 86400)
            continue;
        record.clientName = ClientKey(record.clientName);
        byKey[Text(record.clientName)].push_back(record);
    }
    // Compare orders keys as std::string's byte order does for these names.
    std::vector<Given> expected;
    for (auto& client : byKey) {
        std::vector<LogRecord>& records = client.second;
        bool cut = records.size() > capacity;
        if (cut) records.resize(capacity);
        std::stable_sort(records.begin(), records.end(), [](const LogRecord& a, const LogRecord& b) {
            return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.eventTime < b.eventTime;
        });
        Given one{spelling.count(client.first) ? spelling[client.first] : client.first, {}, cut};
        for (const LogRecord& r : records) one.entries.push_back(RecordBytes(r));
        expected.push_back(one);
    }
    return expected;
}

TEST_F(ClientRosterTest, AStoreSmallerThanTheLogGivesEveryClientTheSameEntriesInBatches) {
    // Thirty clients spelt in several ways, interleaved, some periods entered late, equal
    // moments, damaged records; one client with more entries than the small stores hold, and
    // clients with small keys that come only after the store has filled.
    std::vector<LogRecord> log;
    const char* const spellings[] = {"Acme", "ACME", " acme", "Beta", "beta  "};
    for (int i = 0; i < 900; ++i) {
        std::string name = i % 3 == 0 ? "Zeta" : "Client" + std::to_string(i * 7 % 29 + 10);
        if (i % 11 == 0) name = spellings[i % 5];
        if (i > 800 && i % 4 == 0) name = "Aaron" + std::to_string(i % 3);
        DayNumber day = Day1 + i / 20 - (i % 8 == 7 ? 1 + i % 4 : 0);
        ClockTime time = ClockTime(i % 20 * 1800 % 86400);
        if (i % 97 == 0) time = 90000;          // a time no clock gives
        if (i % 131 == 0) day = 5000000;        // a date no clock gives
        log.push_back(LogEvent(name.c_str(), i % 2 ? "Stop time" : "Start time", day, i % 13 == 0 ? 3600 : time));
    }
    report_test::WriteTimeLog(log);
    const std::vector<std::string> names = {"beta", "Omega", "acme", "Zeta", "ACME"};
    HostWriteFile(NamesPath, ClientBytes(names));

    uint32_t damaged = 0;
    std::vector<Given> whole = Walk(uint16_t(log.size() + 1), damaged);
    EXPECT_EQ(whole, Expected(log, names, log.size()));
    uint32_t damagedWhole = damaged;
    EXPECT_GT(damagedWhole, 0u);
    for (bool ems : {true, false}) {
        HostSetEms(ems);
        // The whole log in one batch is laid out by the clients' table; smaller stores take
        // batches, sorted by key.
        for (uint16_t rows : {uint16_t(log.size() + 1), uint16_t(301), uint16_t(120), uint16_t(41), uint16_t(9)}) {
            SCOPED_TRACE(std::to_string(rows) + (ems ? " rows in EMS" : " rows on disk"));
            EXPECT_EQ(Walk(rows, damaged), Expected(log, names, rows - 1u));
            EXPECT_EQ(damaged, damagedWhole) << "damaged records counted once, in the first pass";
        }
    }
}

// More clients than the clients' table holds (it has half the heap's largest block): those the
// table could not number are sorted by key with the rest, and each client still gets its own
// entries in time order, equal moments in file order.
TEST_F(ClientRosterTest, MoreClientsThanTheTableHoldsAreSortedByKeyAsWell) {
    std::vector<LogRecord> log;
    for (int i = 0; i < 6000; ++i) {
        std::string name = "C" + std::to_string(i * 7919 % 3000);
        log.push_back(LogEvent(name.c_str(), i % 2 ? "Stop time" : "Start time", Day1 + (5999 - i) / 1000,
                               ClockTime(i % 7 * 600)));
    }
    report_test::WriteTimeLog(log);
    HostWriteFile(NamesPath, ClientBytes({"c17"}));
    for (bool ems : {true, false}) {
        HostSetEms(ems);
        SCOPED_TRACE(ems ? "EMS" : "disk");
        uint32_t damaged = 0;
        EXPECT_EQ(Walk(uint16_t(log.size() + 1), damaged), Expected(log, {"c17"}, log.size()));
    }
}

// The whole log in one batch, laid out client by client by the table on every medium and
// whatever the disk cache's size: on disk many interleaved clients gather by groups of places
// (group ends nowhere near the ends of the blocks the log is read in), a few clients in long
// runs go in pieces, and a batch of one client stays where it was collected.
TEST_F(ClientRosterTest, TheLayoutByClientGivesEachClientItsEntriesInTimeOrder) {
    struct LogCase {
        const char* name;
        int records;
        int clients;     // the client of record i is i * 7919 % clients, past the first alone
        int aloneFirst;  // the first records are all of one client
    };
    const LogCase logs[] = {
        {"many clients interleaved", 1500, 37, 0},
        {"three clients in long runs", 1200, 3, 0},
        {"one client alone", 700, 1, 0},
        {"one client's long run, then many", 1300, 23, 500},
    };
    for (const LogCase& c : logs) {
        std::vector<LogRecord> log;
        for (int i = 0; i < c.records; ++i) {
            int client = i < c.aloneFirst ? 5 : c.clients == 3 ? i / 97 % 3 : i * 7919 % c.clients;
            std::string name = "Client" + std::to_string(client);
            // Periods entered late and equal moments: the sort by moment has work, and file
            // order decides between equals.
            DayNumber day = Day1 + i / 30 - (i % 9 == 4 ? 2 : 0);
            ClockTime time = i % 17 == 0 ? 7200 : ClockTime(i % 30 * 1500);
            log.push_back(LogEvent(name.c_str(), i % 2 ? "Stop time" : "Start time", day, time));
        }
        report_test::WriteTimeLog(log);
        HostWriteFile(NamesPath, ClientBytes({"client3"}));
        std::vector<Given> expected = Expected(log, {"client3"}, log.size());
        for (bool ems : {true, false}) {
            // Budgets: caches of two small blocks (groups of a few dozen places, one row to
            // gather in, which goes in pieces, then two, then four), and a larger one.
            for (uint32_t budget : {2000u, 3000u, 4000u, 30000u}) {
                HostReset();
                BuildFileNames();
                report_test::WriteTimeLog(log);
                HostWriteFile(NamesPath, ClientBytes({"client3"}));
                HostSetEms(ems);
                SCOPED_TRACE(std::string(c.name) + (ems ? ", EMS" : ", disk") + ", budget " + std::to_string(budget));
                uint32_t damaged = 0;
                EXPECT_EQ(Walk(uint16_t(log.size() + 1), damaged, budget), expected);
            }
        }
    }
}

TEST_F(ClientRosterTest, WithoutALogTheListedClientsComeWithoutEntries) {
    HostWriteFile(NamesPath, ClientBytes({"beta", "Acme", "BETA"}));
    ClientRoster roster;
    ASSERT_TRUE(OpenRoster(roster));
    ReportEntries entries{};
    std::vector<std::string> given;
    RosterClient client;
    uint16_t error = 0;
    while (NextRosterClient(roster, entries, 0, false, 0, 0, 0, client, error) == RosterStep::Client) {
        EXPECT_EQ(client.last + 1u, client.first);
        given.push_back(Text(client.name));
    }
    EXPECT_EQ(given, (std::vector<std::string>{"Acme", "beta"}));
    CloseRoster(roster);
}

}  // namespace
