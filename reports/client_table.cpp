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

// Entries that lie one after the other in the buffer and go one after the other into the
// spare area are put in one piece.
struct Piece {
    uint16_t to;       // the first one's place in the spare area
    uint16_t from;     // and in the buffer
    uint16_t count;
};

bool PutPiece(ReportEntries& entries, FarPtr buffer, Piece& piece) {
    if (piece.count == 0) return true;
    bool put = PutEntries(entries, StoreArea::Spare, piece.to, piece.count,
                          FarAdvance(buffer, uint32_t(piece.from) * EntryBytes));
    piece.count = 0;
    return put;
}
}  // namespace

uint16_t LastEntryOfClient(const ClientTable& table, uint16_t index) { return FarRead16(OrderAt(table, index)); }

bool SortByClientTable(ClientTable& table, ReportEntries& entries, uint16_t entryCount) {
    if (table.full || table.count == 0 || !HasSpareArea(entries) || entryCount > entries.rows - 1u) return false;
    constexpr uint16_t BufferEntries = 128;
    constexpr uint16_t BufferBytes = BufferEntries * EntryBytes;
    FarPtr taken = HeapAlloc(BufferBytes);
    if (IsNil(taken)) return false;
    FarPtr buffer = Normalized(taken);
    OrderByKey(table);
    // Each client's first place, and in the order its last place: the ends of the groups.
    uint16_t place = 1;
    for (uint16_t k = 0; k < table.count; ++k) {
        uint16_t number = FarRead16(OrderAt(table, k));
        SetRowField(table, number, PlaceOffset, place);
        place = uint16_t(place + RowField(table, number, CountOffset));
        FarWrite16(OrderAt(table, k), uint16_t(place - 1));
    }
    bool moved = true;
    for (uint32_t first = 1; first <= entryCount && moved; first += BufferEntries) {
        uint16_t count = uint16_t(entryCount - first + 1 < BufferEntries ? entryCount - first + 1 : BufferEntries);
        moved = GetEntries(entries, StoreArea::Entries, uint16_t(first), count, buffer);
        Piece piece{0, 0, 0};
        for (uint16_t i = 0; i < count && moved; ++i) {
            // The buffer is normalised and within one segment.
            FarPtr order = FarPtr{uint16_t(buffer.offset + i * EntryBytes + offsetof(ReportEntry, fileOrder)), buffer.segment};
            uint16_t number = FarRead16(order);
            if (number == 0 || number > table.count) {
                entries.error = StoreStatus::NoSuchEntry;
                moved = false;
                break;
            }
            FarPtr place = FieldAt(table, number, PlaceOffset);
            uint16_t to = FarRead16(place);
            FarWrite16(place, uint16_t(to + 1));
            FarWrite16(order, uint16_t(first + i));
            if (piece.count != 0 && to == piece.to + piece.count) {
                ++piece.count;
                continue;
            }
            moved = PutPiece(entries, buffer, piece);
            piece = Piece{to, i, 1};
        }
        moved = moved && PutPiece(entries, buffer, piece);
    }
    for (uint32_t first = 1; first <= entryCount && moved; first += BufferEntries) {
        uint16_t count = uint16_t(entryCount - first + 1 < BufferEntries ? entryCount - first + 1 : BufferEntries);
        moved = GetEntries(entries, StoreArea::Spare, uint16_t(first), count, buffer) &&
                PutEntries(entries, StoreArea::Entries, uint16_t(first), count, buffer);
    }
    HeapFree(taken, BufferBytes);
    if (moved) SortEntryGroups(entries, OrderAt(table, 0), table.count);
    return true;
}
