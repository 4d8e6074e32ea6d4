// The list of client names behind the pick lists of Start, Delete and Report, and ClientCount.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "records/data_records.h"

// Each list is needed only while its command's dialog runs: the names live in a heap block in
// far memory, allocated by the command and freed before the pop-up returns. The block holds
// every name of "Client.tbp" that the heap has room for beside the dialog. Entries count from 1.
struct ClientNameList {
    FarPtr names;   // nil until allocated
    int capacity;   // the names the block has room for
    int count;      // the names loaded, entries 1 to count
    int leftOut;    // names of "Client.tbp" that found no room in the block
};

// What the heap keeps free beside a list: the dialog's window (its frame, shadow and the
// screen under them, 2.6 KB), a message box over it (up to 1.8 KB), and the smallest store a
// report needs. With a pop-up's heap of 4000 paragraphs a list still holds over 1,200 names.
constexpr uint32_t ListHeapReserve = 8192;
// A block stays within one segment, so that its size fits the far-memory calls.
constexpr int MaxListNames = 0xFFF0 / int(sizeof(ClientName));

// Makes room for every name that "Client.tbp" holds (at least one), or, when the heap cannot
// give that and keep ListHeapReserve free, for as many as it can beside the reserve; a heap
// smaller than the reserve gives room only for all of them. False when not even one name
// fits. A new list holds empty names and counts none. extraEntries more are wanted for
// entries of the caller's own after the names.
bool AllocateClientNameList(ClientNameList& list, int extraEntries = 0);
void FreeClientNameList(ClientNameList& list);
// An index outside 1 to the capacity reads as an empty name and is not written.
ClientName ClientNameAt(const ClientNameList& list, int index);
void SetClientNameAt(ClientNameList& list, int index, const ClientName& name);

// The number of names the pick lists offer: the number of records in "Client.tbp", counted at
// every pop-up, after Start appends a name and after a deletion; a load sets it to the number
// of names loaded.
extern int ClientCount;

// Counts the records of "Client.tbp" into ClientCount, creating the file empty when it does
// not exist; a partial record at the end is not counted. Returns the first DOS error, with
// ClientCount 0. A file that exists but cannot be opened is left alone and its error returned.
uint16_t RefreshClientCount();

// Fills the list from "Client.tbp", in file order, up to its capacity, and sorts the names by
// plain comparison of the stored strings (upper case before lower case, a prefix before the
// longer name). The whole records beyond the capacity are counted in leftOut; a partial record
// at the end is no name. A file that cannot be opened leaves the list as it was; a read error
// part way keeps the names read so far. ClientCount becomes the number of names loaded.
void LoadClientNames(ClientNameList& list);
// The same without the sort: the names in the order of the file. False when the file cannot be
// opened (the list is then left as it was).
bool LoadClientNamesInFileOrder(ClientNameList& list);

// Looks for a record of "Client.tbp" with the name's client key, through the whole file. The
// DOS error of a file that cannot be read through; a missing file holds no client.
uint16_t FindClientInFile(const ClientName& name, bool& known);
