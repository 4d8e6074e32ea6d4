// The clients that the summary and the export go through: one for each client key, in the
// order of the keys.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "records/client_names.h"
#include "records/data_records.h"

// The clients of "Client.tbp", each under its first spelling in the file, and the clients
// that only the log holds, under their key (the log's capitals, trimmed), all in the order of
// their keys: case and blanks at either end play no part in it. The pick lists keep their
// own order.
struct ClientRoster {
    ClientNameList names;   // the spellings of Client.tbp's clients, in key order
    ClientNameList keys;    // their keys, at the same index
    int nextListed;         // the next of them to give
    // The log's own clients are found one at a time, each by a pass over the log.
    bool logClientKnown;    // nextLogClient is worked out (or there is none: logClientLeft false)
    bool logClientLeft;
    ClientName nextLogClient;
    bool gaveLogClient;     // lastLogClient holds the last one given
    ClientName lastLogClient;
};

// Loads the names of "Client.tbp" (a missing file holds none). False when the heap has no
// room for them, with nothing left taken.
bool OpenRoster(ClientRoster& roster);
void CloseRoster(ClientRoster& roster);

enum class RosterStep : uint8_t {
    Client,       // name and key hold the next client
    End,          // every client was given
    ReadFailed,   // the log could not be read through; error says why
    Cancelled,    // Esc on the progress line, during a pass over the log
};

// The next client. log is the open time log of that many records (logOpen false: there is
// none, and only Client.tbp's clients come); each pass over it is a phase "Reading Client.tbd"
// of the work under way, and starts from the log's beginning.
RosterStep NextRosterClient(ClientRoster& roster, FileHandle log, bool logOpen, uint32_t records, ClientName& name,
                            ClientName& key, uint16_t& error);
