// Every client once, in the order of the keys: Client.tbp's first spellings, and the clients
// only the log holds found by passes over the log.
#include "reports/client_roster.h"
#include "platform/runtime.h"
#include "records/client_key.h"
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

bool Listed(const ClientRoster& roster, const ClientName& key) {
    bool found = false;
    KeyPlace(roster.keys, roster.names.count, key, found);
    return found;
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

// One pass over the log for the smallest key after the last one given that Client.tbp lacks.
RosterStep FindNextLogClient(ClientRoster& roster, FileHandle log, uint32_t records, uint16_t& error) {
    roster.logClientKnown = true;
    roster.logClientLeft = false;
    uint32_t position = 0;
    error = FileSeek(log, SeekFrom::Start, 0, position);
    if (error != DosError::None) return RosterStep::ReadFailed;
    BeginPhase(ReadingLogWork, records);
    LogRecord single;
    LogBlock block = TakeLogBlock(single);
    RosterStep step = RosterStep::Client;
    for (uint32_t n = 0; n < records;) {
        uint16_t whole = ReadLogBlock(log, block, records - n);
        for (uint16_t i = 0; i < whole; ++i) {
            ClientName key = ClientKey(LogBlockRecord(block, i).clientName);
            if (roster.gaveLogClient && Compare(key, roster.lastLogClient) <= 0) continue;
            if (roster.logClientLeft && Compare(key, roster.nextLogClient) >= 0) continue;
            if (Listed(roster, key)) continue;
            roster.nextLogClient = key;
            roster.logClientLeft = true;
        }
        uint32_t wanted = records - n < block.capacity ? records - n : block.capacity;
        if (whole != wanted) {
            error = DosError::ReadFault;
            step = RosterStep::ReadFailed;
            break;
        }
        n += whole;
        if (!StepWork(whole)) {
            step = RosterStep::Cancelled;
            break;
        }
    }
    GiveBackLogBlock(block);
    return step;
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
    return true;
}

void CloseRoster(ClientRoster& roster) {
    FreeClientNameList(roster.keys);
    FreeClientNameList(roster.names);
}

RosterStep NextRosterClient(ClientRoster& roster, FileHandle log, bool logOpen, uint32_t records, ClientName& name,
                            ClientName& key, uint16_t& error) {
    error = DosError::None;
    if (logOpen && !roster.logClientKnown) {
        RosterStep found = FindNextLogClient(roster, log, records, error);
        if (found != RosterStep::Client) return found;
    }
    bool listedLeft = roster.nextListed <= roster.names.count;
    bool logLeft = logOpen && roster.logClientLeft;
    if (!listedLeft && !logLeft) return RosterStep::End;
    if (listedLeft &&
        (!logLeft || Compare(ClientNameAt(roster.keys, roster.nextListed), roster.nextLogClient) < 0)) {
        name = ClientNameAt(roster.names, roster.nextListed);
        key = ClientNameAt(roster.keys, roster.nextListed);
        ++roster.nextListed;
        return RosterStep::Client;
    }
    name = key = roster.nextLogClient;
    roster.lastLogClient = roster.nextLogClient;
    roster.gaveLogClient = true;
    roster.logClientKnown = false;
    return RosterStep::Client;
}
