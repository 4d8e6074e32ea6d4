// The batch's clients found by a hash of their keys, and the entries laid out by client.
#include "reports/client_table.h"
#include "platform/runtime.h"
#include "reports/entry_sort.h"

namespace {
constexpr uint16_t HashSlots = 1024;   // the first number of each slot's chain, 0 for none
constexpr uint32_t SlotBytes = HashSlots * sizeof(uint16_t);

#pragma pack(push, 1)
struct TableRow {
    ClientName key;
    uint16_t next;    // the next number of the same slot, 0 for none
    uint16_t count;   // the client's entries
    uint16_t place;   // where its next entry goes as they are laid out
};
#pragma pack(pop)
static_assert(sizeof(TableRow) == 32, "a client's row is its key and three numbers");
// Each client has its row and its place in the order of the keys.
constexpr uint32_t ClientBytes = sizeof(TableRow) + sizeof(uint16_t);

// The block is normalised and within one segment: its parts are reached by offsets alone.
[[gnu::always_inline]] inline FarPtr At(const ClientTable& table, uint32_t offset) {
    return FarPtr{uint16_t(table.block.offset + offset), table.block.segment};
}

FarPtr SlotAt(const ClientTable& table, uint16_t slot) { return At(table, uint32_t(slot) * sizeof(uint16_t)); }

FarPtr RowAt(const ClientTable& table, uint16_t number) {
    return At(table, SlotBytes + uint32_t(number - 1) * sizeof(TableRow));
}

FarPtr OrderAt(const ClientTable& table, uint16_t position) {
    return At(table, SlotBytes + uint32_t(table.capacity) * sizeof(TableRow) + uint32_t(position) * sizeof(uint16_t));
}

ClientName KeyAt(const ClientTable& table, uint16_t number) {
    ClientName key;
    FarCopyIn(&key, RowAt(table, number), sizeof key);
    return key;
}

uint16_t SlotOf(const ClientName& key) {
    uint16_t hash = 0;
    for (int i = 0; i < key.Length(); ++i) hash = uint16_t((hash << 5) - hash + uint8_t(key.text[i]));
    return uint16_t(hash & (HashSlots - 1));
}

constexpr uint16_t NextOffset = offsetof(TableRow, next);
constexpr uint16_t CountOffset = offsetof(TableRow, count);
constexpr uint16_t PlaceOffset = offsetof(TableRow, place);

// Rows lie within the block's segment: 16-bit offsets reach them.
[[gnu::always_inline]] inline FarPtr FieldAt(const ClientTable& table, uint16_t number, uint16_t offset) {
    return FarPtr{uint16_t(table.block.offset + SlotBytes + uint16_t(number - 1) * uint16_t(sizeof(TableRow)) + offset),
                  table.block.segment};
}

uint16_t RowField(const ClientTable& table, uint16_t number, uint16_t offset) {
    return FarRead16(FieldAt(table, number, offset));
}

void SetRowField(const ClientTable& table, uint16_t number, uint16_t offset, uint16_t value) {
    FarWrite16(FieldAt(table, number, offset), value);
}

// The row's key is the key: its length byte and its text.
bool RowHolds(const ClientTable& table, uint16_t number, const ClientName& key) {
    return FarEqual(FieldAt(table, number, 0), &key, uint16_t(1 + key.Length()));
}
}  // namespace

bool OpenClientTable(ClientTable& table) {
    table = ClientTable{};
    uint32_t bytes = HeapLargestFree() / 2;
    if (bytes > 0xFFF0u) bytes = 0xFFF0u;
    if (bytes < SlotBytes + 16 * ClientBytes) return false;
    table.taken = HeapAlloc(bytes);
    if (IsNil(table.taken)) return false;
    table.block = Normalized(table.taken);
    table.bytes = bytes;
    table.capacity = uint16_t((bytes - SlotBytes) / ClientBytes);
    ClearClientTable(table);
    return true;
}

void CloseClientTable(ClientTable& table) {
    if (!IsNil(table.taken)) HeapFree(table.taken, table.bytes);
    table = ClientTable{};
}

void ClearClientTable(ClientTable& table) {
    table.count = 0;
    table.full = false;
    table.lastNumber = 0;
    table.soleRun = 0;
    table.switches = 0;
    if (!IsNil(table.block)) FarFill(table.block, 0, uint16_t(SlotBytes));
}

bool CountClientEntry(ClientTable& table, const ClientName& key, uint16_t& number) {
    // A client's records often follow each other.
    if (table.lastNumber == 0 || !RowHolds(table, table.lastNumber, key)) {
        uint16_t slot = SlotOf(key);
        uint16_t first = FarRead16(SlotAt(table, slot));
        number = first;
        while (number != 0 && !RowHolds(table, number, key)) number = RowField(table, number, NextOffset);
        if (number == 0) {
            if (table.count == table.capacity) {
                table.full = true;
                return false;
            }
            number = ++table.count;
            TableRow row{key, first, 0, 0};
            FarCopyOut(RowAt(table, number), &row, sizeof row);
            FarWrite16(SlotAt(table, slot), number);
        }
        table.lastNumber = number;
        ++table.switches;
    }
    number = table.lastNumber;
    FarPtr count = FieldAt(table, number, CountOffset);
    FarWrite16(count, uint16_t(FarRead16(count) + 1));
    return true;
}

namespace {
// The clients' numbers in the order of their keys, by binary insertion.
void OrderByKey(const ClientTable& table) {
    for (uint16_t i = 0; i < table.count; ++i) {
        ClientName key = KeyAt(table, uint16_t(i + 1));
        uint16_t low = 0, high = i;
        while (low < high) {
            uint16_t middle = uint16_t((low + high) / 2);
            if (Compare(KeyAt(table, FarRead16(OrderAt(table, middle))), key) > 0) high = middle;
            else low = uint16_t(middle + 1);
        }
        FarCopy(OrderAt(table, uint16_t(low + 1)), OrderAt(table, low), uint16_t((i - low) * sizeof(uint16_t)));
        FarWrite16(OrderAt(table, low), uint16_t(i + 1));
    }
}

constexpr uint16_t BufferEntries = 128;
constexpr uint16_t BufferBytes = BufferEntries * EntryBytes;

// The far buffers used here are normalised and within one segment.
[[gnu::always_inline]] inline FarPtr EntryIn(FarPtr buffer, uint16_t i) {
    return FarPtr{uint16_t(buffer.offset + i * EntryBytes), buffer.segment};
}

[[gnu::always_inline]] inline FarPtr OrderIn(FarPtr buffer, uint16_t i) {
    return FarPtr{uint16_t(buffer.offset + i * EntryBytes + offsetof(ReportEntry, fileOrder)), buffer.segment};
}

// The next place of the client of the entry at index carrying tag, its place then counted; 0,
// with the store's error set, for a tag that names no client.
uint16_t TakePlace(ClientTable& table, ReportEntries& entries, uint16_t index, uint16_t tag) {
    uint16_t number = index <= table.soleRun ? 1 : tag;
    if (number == 0 || number > table.count) {
        entries.error = StoreStatus::NoSuchEntry;
        return 0;
    }
    FarPtr place = FieldAt(table, number, PlaceOffset);
    uint16_t to = FarRead16(place);
    FarWrite16(place, uint16_t(to + 1));
    return to;
}

uint16_t CountAt(uint16_t entryCount, uint32_t first) {
    return uint16_t(entryCount - first + 1 < BufferEntries ? entryCount - first + 1 : BufferEntries);
}

// Entries that lie one after the other in the buffer and go one after the other into the
// spare area are put in one piece.
struct Piece {
    uint16_t to;       // the first one's place in the spare area
    uint16_t from;     // and in the buffer
    uint16_t count;
};

bool PutPiece(ReportEntries& entries, FarPtr buffer, Piece& piece) {
    if (piece.count == 0) return true;
    bool put = PutEntries(entries, StoreArea::Spare, piece.to, piece.count, EntryIn(buffer, piece.from));
    piece.count = 0;
    return put;
}

// Each entry to its place in the spare area, in pieces, and the spare area made the entries:
// cheap where a move is a copy in memory, as in EMS, or where the pieces are long.
bool LayOutByPieces(ClientTable& table, ReportEntries& entries, uint16_t entryCount, FarPtr buffer) {
    bool moved = true;
    for (uint32_t first = 1; first <= entryCount && moved; first += BufferEntries) {
        uint16_t count = CountAt(entryCount, first);
        moved = GetEntries(entries, StoreArea::Entries, uint16_t(first), count, buffer);
        Piece piece{0, 0, 0};
        for (uint16_t i = 0; i < count && moved; ++i) {
            FarPtr order = OrderIn(buffer, i);
            uint16_t to = TakePlace(table, entries, uint16_t(first + i), FarRead16(order));
            if (to == 0) return false;
            FarWrite16(order, to);
            if (piece.count != 0 && to == piece.to + piece.count) {
                ++piece.count;
                continue;
            }
            moved = PutPiece(entries, buffer, piece);
            piece = Piece{to, i, 1};
        }
        moved = moved && PutPiece(entries, buffer, piece);
    }
    if (moved) SwapStoreAreas(entries);
    return moved;
}

// On disk a piece is a DOS seek and write, and clients interleaved in the log make nearly
// every entry a piece of its own. The places are cut into groups of as many as the cache's
// memory holds; each group has a few rows of that memory, where its entries gather until they
// go to the group's part of the spare area together. Then each group comes back whole, its
// entries are swapped into their places in memory, and it is written over the entries.
constexpr uint16_t MaxGroups = 128;
uint16_t groupFilled[MaxGroups];   // the entries of each group so far

struct Groups {
    uint16_t size;      // places a group holds, the last one's fewer
    uint16_t count;
    uint16_t gathers;   // rows of the memory a group gathers its entries in
};

Groups GroupsFor(uint32_t memoryBytes, uint16_t entryCount) {
    Groups groups{uint16_t(memoryBytes / EntryBytes), 0, 0};
    if (groups.size == 0) return groups;
    uint32_t count = (uint32_t(entryCount) + groups.size - 1) / groups.size;
    if (count == 0 || count > MaxGroups) return groups;
    groups.count = uint16_t(count);
    groups.gathers = uint16_t(groups.size / count);
    return groups;
}

// The group's first place, and how many it holds.
uint16_t GroupFirst(const Groups& groups, uint16_t g) { return uint16_t(1 + uint32_t(g) * groups.size); }
uint16_t GroupSize(const Groups& groups, uint16_t g, uint16_t entryCount) {
    uint32_t left = entryCount - uint32_t(g) * groups.size;
    return uint16_t(left < groups.size ? left : groups.size);
}

// The group's entries gathered in its rows since they last went out.
bool PutGathered(ReportEntries& entries, const Groups& groups, FarPtr memory, uint16_t g, uint16_t count) {
    uint16_t place = uint16_t(GroupFirst(groups, g) + groupFilled[g] - count);
    return PutEntries(entries, StoreArea::Spare, place, count, EntryIn(memory, uint16_t(g * groups.gathers)));
}

// The group's entries, from the spare area into memory, each swapped into its place there
// (its file order is its place); false for a place outside the group or a place twice.
bool PutInPlace(ReportEntries& entries, FarPtr memory, uint16_t firstPlace, uint16_t size) {
    uint32_t swaps = 0;
    for (uint16_t i = 0; i < size; ++i) {
        for (;;) {
            uint16_t to = uint16_t(FarRead16(OrderIn(memory, i)) - firstPlace);
            if (to == i) break;
            if (to >= size || ++swaps > size) {
                entries.error = StoreStatus::NoSuchEntry;
                return false;
            }
            ReportEntry held;
            FarCopyIn(&held, EntryIn(memory, to), EntryBytes);
            FarCopy(EntryIn(memory, to), EntryIn(memory, i), EntryBytes);
            FarCopyOut(EntryIn(memory, i), &held, EntryBytes);
        }
    }
    return true;
}

bool LayOutInGroups(ClientTable& table, ReportEntries& entries, uint16_t entryCount, FarPtr buffer, FarPtr memory,
                    const Groups& groups) {
    for (uint16_t g = 0; g < groups.count; ++g) groupFilled[g] = 0;
    bool moved = true;
    for (uint32_t first = 1; first <= entryCount && moved; first += BufferEntries) {
        uint16_t count = CountAt(entryCount, first);
        moved = GetEntries(entries, StoreArea::Entries, uint16_t(first), count, buffer);
        for (uint16_t i = 0; i < count && moved; ++i) {
            FarPtr order = OrderIn(buffer, i);
            uint16_t to = TakePlace(table, entries, uint16_t(first + i), FarRead16(order));
            if (to == 0 || to > entryCount) {
                entries.error = StoreStatus::NoSuchEntry;
                return false;
            }
            FarWrite16(order, to);
            uint16_t g = uint16_t((to - 1u) / groups.size);
            uint16_t row = uint16_t(groupFilled[g] % groups.gathers);
            FarCopy(EntryIn(memory, uint16_t(g * groups.gathers + row)), EntryIn(buffer, i), EntryBytes);
            ++groupFilled[g];
            if (row + 1u == groups.gathers) moved = PutGathered(entries, groups, memory, g, groups.gathers);
        }
    }
    for (uint16_t g = 0; g < groups.count && moved; ++g) {
        uint16_t left = uint16_t(groupFilled[g] % groups.gathers);
        if (left != 0) moved = PutGathered(entries, groups, memory, g, left);
    }
    for (uint16_t g = 0; g < groups.count && moved; ++g) {
        uint16_t firstPlace = GroupFirst(groups, g), size = GroupSize(groups, g, entryCount);
        moved = GetEntries(entries, StoreArea::Spare, firstPlace, size, memory) &&
                PutInPlace(entries, memory, firstPlace, size) &&
                PutEntries(entries, StoreArea::Entries, firstPlace, size, memory);
    }
    return moved;
}

bool LayOut(ClientTable& table, ReportEntries& entries, uint16_t entryCount, FarPtr buffer) {
    uint32_t bytes = 0;
    FarPtr cache = entries.medium == StoreMedium::Disk ? BorrowDiskCache(entries, bytes) : NilFar();
    if (IsNil(cache)) return LayOutByPieces(table, entries, entryCount, buffer);
    Groups groups = GroupsFor(bytes, entryCount);
    // A piece begins wherever the client changes. Gathering costs a copy of every entry
    // through memory and a second pass over the store; it pays where the pieces are many and
    // short, not where a few clients' records come in long runs.
    bool gather = groups.gathers >= 2 && table.switches > entryCount / 4u;
    bool moved = gather ? LayOutInGroups(table, entries, entryCount, buffer, Normalized(cache), groups)
                                     : LayOutByPieces(table, entries, entryCount, buffer);
    GiveBackDiskCache(entries);
    return moved;
}
}  // namespace

uint16_t LastEntryOfClient(const ClientTable& table, uint16_t index) { return FarRead16(OrderAt(table, index)); }

uint16_t EntryTag(ClientTable& table, uint16_t number, uint16_t index) {
    if (table.count == 1 && table.soleRun == index - 1u) {
        table.soleRun = index;
        return index;
    }
    return number;
}

bool SortByClientTable(ClientTable& table, ReportEntries& entries, uint16_t entryCount) {
    if (table.full || table.count == 0 || entryCount > entries.rows - 1u) return false;
    // A batch of one client lies in place, its entries numbered with their places.
    bool inPlace = table.soleRun == entryCount;
    if (!inPlace && !HasSpareArea(entries)) return false;
    FarPtr taken = inPlace ? NilFar() : HeapAlloc(BufferBytes);
    if (!inPlace && IsNil(taken)) return false;
    OrderByKey(table);
    // Each client's first place, and in the order its last place: the ends of the groups.
    uint16_t place = 1;
    for (uint16_t k = 0; k < table.count; ++k) {
        uint16_t number = FarRead16(OrderAt(table, k));
        SetRowField(table, number, PlaceOffset, place);
        place = uint16_t(place + RowField(table, number, CountOffset));
        FarWrite16(OrderAt(table, k), uint16_t(place - 1));
    }
    bool moved = inPlace || LayOut(table, entries, entryCount, Normalized(taken));
    if (!inPlace) HeapFree(taken, BufferBytes);
    if (moved) SortEntryGroups(entries, OrderAt(table, 0), table.count);
    return true;
}
