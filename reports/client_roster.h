// The clients that the summary and the export go through: one for each client key, in the
// order of the keys.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "records/client_names.h"
#include "records/data_records.h"
#include "reports/client_table.h"
#include "reports/report_store.h"

// The clients of "Client.tbp", each under its first spelling in the file, and the clients
// that only the log holds, under their key (the log's capitals, trimmed), all in the order of
// their keys: case and blanks at either end play no part in it. The pick lists keep their
// own order.
//
// The log is read once for the entries of every client, in the date range, under their keys,
// sorted by key and moment: the store then holds a batch of clients, from the keys after the
// last batch's up to a bound. A log with more entries than the store holds takes a batch per
// pass: when the store is full, its entries are sorted and the clients from the middle one on
// leave it, the bound coming down to that client's key. A client with more entries than the
// store holds alone keeps the store's worth of them, first in the file, and is cut there.
struct ClientRoster {
    ClientNameList names;   // the spellings of Client.tbp's clients, in key order
    ClientNameList keys;    // their keys, at the same index
    int nextListed;         // the next of them to give
    // The batch in the store.
    bool batchRead;
    bool hasLow, lowIncluded;       // the batch's keys come from low on (or after it)
    ClientName low;
    bool hasBound, boundIncluded;   // and before bound (or up to it); no bound: to the last key
    ClientName bound;
    bool cut;                       // the bound's client has more entries than the store holds
    uint16_t entryCount;            // the batch's entries, 1 to entryCount
    uint16_t nextEntry;             // the first entry of the next client in the store
    uint32_t damagedRecords;        // every client's, counted in the first pass
    uint16_t passes;                // the passes over the log so far
    ClientTable table;              // the batch's clients, taken at the first pass
    bool tableTried;
    bool laidOut;                   // the batch was laid out by the table: its clients' ends are known
    uint16_t nextClient;            // then the next client's place in the order of the keys
};

// Loads the names of "Client.tbp" (a missing file holds none). False when the heap has no
// room for them, with nothing left taken.
bool OpenRoster(ClientRoster& roster);
void CloseRoster(ClientRoster& roster);

enum class RosterStep : uint8_t {
    Client,        // name, key and the client's entries are given
    End,           // every client was given
    ReadFailed,    // the log could not be read through; error says why
    StoreFailed,   // the store's medium failed; its error says how
    Cancelled,     // Esc on the progress line, during a pass over the log
};

// What NextRosterClient gives for a client: its entries first to last in the store (none
// when last is first - 1), and whether they were cut at the store's end.
struct RosterClient {
    ClientName name;
    ClientName key;
    uint16_t first, last;
    bool cut;
};

// The next client. log is the open time log of that many records (logOpen false: there is
// none, and only Client.tbp's clients come, without entries); entries is the store, sized for
// the log. Each pass over the log is a phase "Reading Client.tbd" of the work under way and
// starts from the log's beginning; records whose moment no clock gives are counted in
// damagedRecords and left out, as the report does.
RosterStep NextRosterClient(ClientRoster& roster, ReportEntries& entries, FileHandle log, bool logOpen,
                            uint32_t records, DayNumber fromDate, DayNumber toDate, RosterClient& client,
                            uint16_t& error);

// Whether every client of the batch in the store was given and a later batch is still to be
// read: what the clients' work holds for this batch can go before that batch takes the heap.
bool BatchGiven(const ClientRoster& roster);
