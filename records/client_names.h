// The list of client names behind the pick lists of Start, Delete and Report, and ClientCount.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "records/data_records.h"

// 300 names of 26 bytes would take 7.8 KB of the data segment for good, while each list is
// needed only while its command's dialog runs: the names live in a heap block in far memory,
// allocated by the command and freed before the pop-up returns. Entries count from 1.
struct ClientNameList {
    FarPtr names;   // nil until allocated
};
constexpr uint32_t ClientNameListBytes = uint32_t(MaxClients) * sizeof(ClientName);

// False when the heap cannot supply the block. A new list holds empty names.
bool AllocateClientNameList(ClientNameList& list);
void FreeClientNameList(ClientNameList& list);
// An index outside 1 to MaxClients reads as an empty name and is not written.
ClientName ClientNameAt(const ClientNameList& list, int index);
void SetClientNameAt(ClientNameList& list, int index, const ClientName& name);
// The first entry from 1 to count that denotes the same client as name; 0 when there is none.
int FindClient(const ClientNameList& list, int count, const ClientName& name);

// The number of records in "Client.tbp", at most MaxClients: the number of names the pick
// lists offer. A file never holds more unless it was made by other means, and then only the
// first MaxClients names are used.
extern int ClientCount;

// Counts the records of "Client.tbp" into ClientCount, creating the file empty when it does
// not exist; a partial record at the end is not counted. Returns the first DOS error, with
// ClientCount 0. A file that exists but cannot be opened is left alone and its error returned.
uint16_t RefreshClientCount();

// Fills entries 1 to ClientCount from "Client.tbp" and sorts them by plain comparison of the
// stored strings (upper case before lower case, a prefix before the longer name). A file that
// cannot be opened leaves the list as it was. When the file holds fewer whole records than
// ClientCount, or a read fails part way, ClientCount becomes the number of names loaded.
void LoadClientNames(ClientNameList& list);
