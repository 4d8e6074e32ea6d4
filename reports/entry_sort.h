// The stable sort of a report store's entries by their moments (or by client, then moment).
#pragma once
#include <cstdint>
#include "reports/report_store.h"

// ByClientThenMoment orders by the entries' client names first, as Compare orders them, for a
// store that holds several clients under their keys, and leaves entries of one client and
// moment in the order they lie.
enum class EntryOrder : uint8_t { ByMoment, ByClientThenMoment };

// Orders entries 1 to entryCount by moment and, between equal moments, by their file order
// (which the entries also keep among themselves: the sort moves no two equal ones past each
// other). Runs of entries are sorted in memory first (binary insertion of their
// numbers, then one move of each entry out of place); on EMS or disk the runs are then merged
// pairwise, only where they overlap, through the spare area: a log almost in time order is
// read about once. The work's phase "Sorting" is stepped with the entries each step covers;
// work that is cancelled, or a medium that fails (the store's error set), leaves the entries
// in no useful order.
void SortEntries(ReportEntries& entries, uint16_t entryCount, EntryOrder order = EntryOrder::ByMoment);

// Entries 1 to groupEnds[groups - 1] in groups (entries 1 to groupEnds[0], then on to
// groupEnds[1], ...), each ordered by moment and file order on its own: a store whose entries
// lie together for each client, their file orders rising in the order they lie, takes the
// order by client and moment so. One phase "Sorting" for them all.
// groupEnds is an array of 16-bit entry numbers in far memory.
void SortEntryGroups(ReportEntries& entries, FarPtr groupEnds, uint16_t groups);
