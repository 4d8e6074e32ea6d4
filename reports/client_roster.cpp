// Every client once, in the order of the keys: Client.tbp's first spellings, and the clients
// only the log holds, with their entries collected in batches of keys by passes over the log.
#include "reports/client_roster.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/date_time.h"
#include "reports/entry_sort.h"
#include "reports/report_collect.h"
#include "reports/work_progress.h"

namespace {
// Where the key stands among keys 1 to count, or would go: found tells which.
int KeyPlace(const ClientNameList& keys, int count, const ClientName& key, bool& found) {
    int low = 1, high = count;
    found = false;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = Compare(ClientNameAt(keys, middle), key);
        if (order == 0) {
            found = true;
            return middle;
        }
        if (order < 0) low = middle + 1;
        else high = middle - 1;
    }
    return low;
}

// The names in the order of the file become the first spelling of each key, in key order:
// each name in turn goes in at its key's place unless its key is there already. What is kept
// never reaches past the name being read, so the one list holds both.
void OrderByKey(ClientRoster& roster) {
    int loaded = roster.names.count, kept = 0;
    for (int i = 1; i <= loaded; ++i) {
        ClientName name = ClientNameAt(roster.names, i);
        ClientName key = ClientKey(name);
        bool found = false;
        int place = KeyPlace(roster.keys, kept, key, found);
        if (found) continue;
        for (int k = kept; k >= place; --k) {
            SetClientNameAt(roster.names, k + 1, ClientNameAt(roster.names, k));
            SetClientNameAt(roster.keys, k + 1, ClientNameAt(roster.keys, k));
        }
        SetClientNameAt(roster.names, place, name);
        SetClientNameAt(roster.keys, place, key);
        ++kept;
    }
    roster.names.count = roster.keys.count = kept;
}

}  // namespace

bool OpenRoster(ClientRoster& roster) {
    roster = ClientRoster{};
    if (!AllocateClientNameList(roster.names)) return false;
    roster.keys.capacity = roster.names.capacity;
    roster.keys.names = HeapAlloc(uint32_t(roster.keys.capacity) * sizeof(ClientName));
    if (IsNil(roster.keys.names)) {
        roster.keys = ClientNameList{};
        FreeClientNameList(roster.names);
        return false;
    }
    LoadClientNamesInFileOrder(roster.names);
    OrderByKey(roster);
    roster.nextListed = 1;
    roster.nextEntry = 1;
    return true;
}

void CloseRoster(ClientRoster& roster) {
    CloseClientTable(roster.table);
    FreeClientNameList(roster.keys);
    FreeClientNameList(roster.names);
}

namespace {
constexpr ClockTime SecondsPerDay = 86400;

// Whether a log record's name is its own key. Records carry their names as keys: a name with
// no blank at either end and no letter a case map folds is its own key, told apart without
// building one.
bool IsOwnKey(const ClientName& name) {
    int length = name.length;
    if (length == 0 || length > ClientNameCapacity || uint8_t(name.text[0]) <= 32 ||
        uint8_t(name.text[length - 1]) <= 32)
        return false;
    for (int i = 0; i < length; ++i) {
        uint8_t c = uint8_t(name.text[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xA5)) return false;
    }
    return true;
}

bool AfterLow(const ClientRoster& roster, const ClientName& key) {
    if (!roster.hasLow) return true;
    int order = Compare(key, roster.low);
    return order > 0 || (order == 0 && roster.lowIncluded);
}

bool BeforeBound(const ClientRoster& roster, const ClientName& key) {
    if (!roster.hasBound) return true;
    int order = Compare(key, roster.bound);
    return order < 0 || (order == 0 && roster.boundIncluded);
}

ClientName KeyOfEntry(ReportEntries& entries, uint16_t index) {
    LogRecord record;
    GetEntry(entries, index, record);
    return record.clientName;
}

// The first of entries from to entryCount whose key is not key (entryCount + 1 when all are):
// the store is sorted by key.
uint16_t EndOfKey(ReportEntries& entries, uint16_t from, uint16_t entryCount, const ClientName& key) {
    uint32_t low = from, high = uint32_t(entryCount) + 1;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (Compare(KeyOfEntry(entries, uint16_t(middle)), key) <= 0) low = middle + 1;
        else high = middle;
    }
    return uint16_t(low);
}

// The store is full: sorted, it keeps the clients before the key of its middle entry, the
// bound coming down to that key. When the first client reaches past the middle, the next
// client is the bound; when the first client fills the store alone, it is cut there.
void MakeRoom(ClientRoster& roster, ReportEntries& entries) {
    SortEntries(entries, roster.entryCount, EntryOrder::ByClientThenMoment);
    ClientName first = KeyOfEntry(entries, 1);
    uint16_t firstEnd = EndOfKey(entries, 1, roster.entryCount, first);
    if (firstEnd > roster.entryCount) {
        roster.hasBound = roster.boundIncluded = roster.cut = true;
        roster.bound = first;
        return;
    }
    uint16_t keep = firstEnd;
    if (firstEnd <= roster.entryCount / 2) {
        ClientName middle = KeyOfEntry(entries, uint16_t(roster.entryCount / 2 + 1));
        // The first entry of the middle client: the end of the client before it.
        uint32_t low = firstEnd, high = roster.entryCount / 2 + 1u;
        while (low < high) {
            uint32_t at = (low + high) / 2;
            if (Compare(KeyOfEntry(entries, uint16_t(at)), middle) < 0) low = at + 1;
            else high = at;
        }
        keep = uint16_t(low);
    }
    roster.hasBound = true;
    roster.boundIncluded = false;
    roster.bound = KeyOfEntry(entries, keep);
    roster.entryCount = uint16_t(keep - 1);
}

// One pass over the log for the batch from low on: every client's entries of the date range
// under their keys, sorted by key and moment.
RosterStep ReadBatch(ClientRoster& roster, ReportEntries& entries, FileHandle log, uint32_t records, DayNumber fromDate,
                     DayNumber toDate, uint16_t& error) {
    bool firstPass = !roster.hasLow;
    roster.hasBound = roster.boundIncluded = roster.cut = false;
    roster.entryCount = 0;
    roster.nextEntry = 1;
    roster.batchRead = true;
    ++roster.passes;
    uint32_t position = 0;
    error = FileSeek(log, SeekFrom::Start, 0, position);
    if (error != DosError::None) return RosterStep::ReadFailed;
    BeginPhase(ReadingLogWork, records);
    const DayNumber lastDay = DateToDayNumber(31, 12, 3999);
    uint16_t capacity = entries.rows == 0 ? 0 : uint16_t(entries.rows - 1);
    // The table is taken once the store has its heap, and serves while the batch is read in
    // one go and the table holds its clients.
    if (!roster.tableTried) OpenClientTable(roster.table);
    roster.tableTried = true;
    ClearClientTable(roster.table);
    bool numbered = !IsNil(roster.table.block);
    LogRecord single;
    LogBlock block = TakeLogBlock(single);
    RosterStep step = RosterStep::Client;
    for (uint32_t n = 0; n < records && step == RosterStep::Client;) {
        uint16_t whole = ReadLogBlock(log, block, records - n);
        for (uint16_t i = 0; i < whole; ++i) {
            LogRecord record = LogBlockRecord(block, i);
            // A date no clock gives may stand for any day, inside the range or not. The first
            // pass counts every client's.
            bool damaged = record.eventDate < 0 || record.eventDate > lastDay;
            bool inRange = !damaged && record.eventDate >= fromDate && record.eventDate <= toDate;
            damaged = damaged || (inRange && (record.eventTime < 0 || record.eventTime >= SecondsPerDay));
            if (damaged && firstPass) ++roster.damagedRecords;
            if (damaged || !inRange) continue;
            if (!IsOwnKey(record.clientName)) record.clientName = ClientKey(record.clientName);
            if (!AfterLow(roster, record.clientName) || !BeforeBound(roster, record.clientName)) continue;
            if (roster.entryCount == capacity && !roster.cut) {
                numbered = false;
                MakeRoom(roster, entries);
            }
            if (!BeforeBound(roster, record.clientName)) continue;
            if (roster.entryCount == capacity) {
                // The store holds the cut client alone: its later entries are left out, and a
                // client before it takes the batch, the cut one waiting for the next.
                if (Compare(record.clientName, roster.bound) == 0) continue;
                roster.cut = roster.boundIncluded = false;
                roster.entryCount = 0;
            }
            ++roster.entryCount;
            uint16_t client = 0;
            numbered = numbered && CountClientEntry(roster.table, record.clientName, client);
            uint16_t tag = numbered ? EntryTag(roster.table, client, roster.entryCount) : roster.entryCount;
            if (!PutEntry(entries, roster.entryCount, ReportEntry{record, tag})) {
                step = RosterStep::StoreFailed;
                break;
            }
        }
        uint32_t wanted = records - n < block.capacity ? records - n : block.capacity;
        if (step != RosterStep::Client) break;
        if (whole != wanted) {
            error = DosError::ReadFault;
            step = RosterStep::ReadFailed;
        } else if (entries.error != 0) {
            step = RosterStep::StoreFailed;
        } else {
            n += whole;
            if (!StepWork(whole)) step = RosterStep::Cancelled;
        }
    }
    GiveBackLogBlock(block);
    if (step != RosterStep::Client) return step;
    roster.laidOut = numbered && SortByClientTable(roster.table, entries, roster.entryCount);
    roster.nextClient = 0;
    if (!roster.laidOut) SortEntries(entries, roster.entryCount, EntryOrder::ByClientThenMoment);
    if (entries.error != 0) return RosterStep::StoreFailed;
    return WorkCancelled() ? RosterStep::Cancelled : RosterStep::Client;
}
}  // namespace

RosterStep NextRosterClient(ClientRoster& roster, ReportEntries& entries, FileHandle log, bool logOpen,
                            uint32_t records, DayNumber fromDate, DayNumber toDate, RosterClient& client,
                            uint16_t& error) {
    error = DosError::None;
    for (;;) {
        if (logOpen && !roster.batchRead) {
            RosterStep read = ReadBatch(roster, entries, log, records, fromDate, toDate, error);
            if (read != RosterStep::Client) return read;
        }
        bool listedLeft = roster.nextListed <= roster.names.count &&
                          (!logOpen || BeforeBound(roster, ClientNameAt(roster.keys, roster.nextListed)));
        bool storedLeft = logOpen && roster.nextEntry <= roster.entryCount;
        if (!listedLeft && !storedLeft) {
            // The next batch starts at this one's bound.
            if (logOpen && roster.hasBound) {
                roster.hasLow = true;
                roster.lowIncluded = !roster.boundIncluded;
                roster.low = roster.bound;
                roster.batchRead = false;
                continue;
            }
            return RosterStep::End;
        }
        ClientName stored = storedLeft ? KeyOfEntry(entries, roster.nextEntry) : ClientName{};
        int order = !listedLeft ? 1 : !storedLeft ? -1 : Compare(ClientNameAt(roster.keys, roster.nextListed), stored);
        if (order <= 0) {
            client.name = ClientNameAt(roster.names, roster.nextListed);
            client.key = ClientNameAt(roster.keys, roster.nextListed);
            ++roster.nextListed;
        } else {
            client.name = client.key = stored;
        }
        client.first = roster.nextEntry;
        client.last = uint16_t(roster.nextEntry - 1);
        client.cut = false;
        if (order >= 0) {
            // A search of a store on disk reads a block for every step.
            uint16_t end = roster.laidOut ? uint16_t(LastEntryOfClient(roster.table, roster.nextClient++) + 1)
                                          : EndOfKey(entries, roster.nextEntry, roster.entryCount, stored);
            client.last = uint16_t(end - 1);
            client.cut = roster.cut && Compare(stored, roster.bound) == 0;
            roster.nextEntry = end;
        }
        return RosterStep::Client;
    }
}

bool BatchGiven(const ClientRoster& roster) { return roster.nextEntry > roster.entryCount && roster.hasBound; }
