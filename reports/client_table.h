// The clients of the roster's batch, numbered as the log first names them, and the entries laid
// out client by client with their help.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "records/data_records.h"
#include "reports/report_store.h"

// While the log is read, each entry carries its client's number (1 on) where its file order
// goes, and the table counts each client's entries. Laid out by these numbers, every client's
// entries lie together in the order they were collected, and only their moments are left to
// sort: a sort by key compares names wherever clients interleave in the log, which is
// everywhere in a log of many clients.
struct ClientTable {
    FarPtr taken;           // the heap block
    FarPtr block;           // normalised: the hash slots, then the clients' rows, then their order
    uint32_t bytes;
    uint16_t capacity, count;
    bool full;              // a client more than the table holds was met
    uint16_t lastNumber;    // the client looked up last
    uint16_t soleRun;       // entries 1 to soleRun came while their client was the only one
    uint16_t switches;      // entries whose client is not the one of the entry before
};

// Takes a heap block for the table (no more than half the heap's largest free block); false
// when there is no room for one.
bool OpenClientTable(ClientTable& table);
void CloseClientTable(ClientTable& table);
// Empties the table for a new batch.
void ClearClientTable(ClientTable& table);

// The number of the client of this key, its count one entry more; false, once the table is
// full, for a client it does not hold.
bool CountClientEntry(ClientTable& table, const ClientName& key, uint16_t& number);

// What the entry at index (the batch's entries are put 1 on) carries as its file order while
// the batch is read: its client's number, or its own index while one client alone has come,
// which is its place once laid out; a batch of one client is then in place already.
uint16_t EntryTag(ClientTable& table, uint16_t number, uint16_t index);

// Entries 1 to entryCount, each carrying EntryTag as its file order, laid out
// client by client in the order of their keys, each client's in the order they lay and
// numbered with their places as their file orders (within a client, the order of the file),
// then each client's sorted by moment: the order by key and moment, as SortEntries gives it.
// On disk the entries go out through the cache's memory: by groups of places to the spare
// area a few at a time, then each group put in order in memory and written back whole. False, with nothing moved, when the store
// has no spare area to lay them out in (a heap block) or the heap no room for the buffer; a
// medium that fails sets the store's error.
bool SortByClientTable(ClientTable& table, ReportEntries& entries, uint16_t entryCount);
// After SortByClientTable: the last entry of the client that comes index-th (0 on) in the
// order of the keys.
uint16_t LastEntryOfClient(const ClientTable& table, uint16_t index);
