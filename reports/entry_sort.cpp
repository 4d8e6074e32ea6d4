// Sorting the store's entries: runs in memory by binary insertion, then merges where runs overlap.
#include "reports/entry_sort.h"
#include "platform/runtime.h"
#include "reports/report_collect.h"
#include "reports/work_progress.h"

namespace {
constexpr uint16_t MomentOffset = offsetof(LogRecord, eventTime);
static_assert(MomentOffset + sizeof(EntryMoment) == EntryBytes, "the moment and the file order end the entry");
// A run's entries and their numbers (16-bit) in one piece of memory.
constexpr uint32_t RunRowBytes = EntryBytes + sizeof(uint16_t);
constexpr uint32_t MaxRunEntries = 0xFFF0u / EntryBytes;
constexpr uint32_t MinimumWorkBytes = 16 * RunRowBytes;

struct SortKey {
    ClientName client;   // only for ByClientThenMoment
    EntryMoment moment;
};

struct Sorter {
    ReportEntries& entries;
    bool byClient;
    FarPtr work;          // the runs' memory, and the merge's buffers
    uint32_t workBytes;
};

// Within a run, an order or a buffer of at most 64 KB from a normalised pointer, offsets
// stay in one segment: entry addresses need no normalising.
[[gnu::always_inline]] inline FarPtr EntryAt(FarPtr first, uint32_t index) {
    return FarPtr{uint16_t(first.offset + index * EntryBytes), first.segment};
}

[[gnu::always_inline]] inline void ReadKey(const Sorter& sorter, FarPtr entry, SortKey& key) {
    FarCopyIn(&key.moment, FarPtr{uint16_t(entry.offset + MomentOffset), entry.segment}, sizeof key.moment);
    if (sorter.byClient) FarCopyIn(&key.client, entry, sizeof key.client);
}

[[gnu::always_inline]] inline bool KeyAfter(const Sorter& sorter, const SortKey& a, const SortKey& b) {
    if (sorter.byClient) {
        int order = Compare(a.client, b.client);
        if (order != 0) return order > 0;
    }
    if (a.moment.eventDate != b.moment.eventDate) return a.moment.eventDate > b.moment.eventDate;
    if (a.moment.eventTime != b.moment.eventTime) return a.moment.eventTime > b.moment.eventTime;
    // A store of several clients may hold entries collected in more than one go, numbered
    // afresh: the entries' own order, which the sort keeps, is their file order.
    return !sorter.byClient && a.moment.fileOrder > b.moment.fileOrder;
}

// Only the parts of a key that the order reads.
[[gnu::always_inline]] inline void CopyKey(const Sorter& sorter, SortKey& to, const SortKey& from) {
    to.moment = from.moment;
    if (sorter.byClient) to.client = from.client;
}

// --- a run in memory ---

[[gnu::always_inline]] inline FarPtr OrderAt(FarPtr order, uint32_t position) {
    return FarPtr{uint16_t(order.offset + position * sizeof(uint16_t)), order.segment};
}

void ReadKeyOf(const Sorter& sorter, FarPtr run, FarPtr order, uint32_t position, SortKey& key) {
    ReadKey(sorter, EntryAt(run, FarRead16(OrderAt(order, position))), key);
}

// Sorts count entries lying at run, using order for count entry numbers. Each entry goes in
// after the last one that does not come after it, so equal entries keep their order; an
// entry in order after the one before costs one comparison. False when nothing moved.
bool SortRun(const Sorter& sorter, FarPtr run, uint16_t count, FarPtr order) {
    if (count < 2) return false;
    SortKey last, key, probe;
    FarWrite16(order, 0);
    ReadKey(sorter, run, last);
    bool moved = false;
    for (uint16_t i = 1; i < count; ++i) {
        ReadKey(sorter, EntryAt(run, i), key);
        if (!KeyAfter(sorter, last, key)) {
            FarWrite16(OrderAt(order, i), i);
            CopyKey(sorter, last, key);
            continue;
        }
        // The first of positions 0 to i - 1 that comes after the entry; i - 1 does.
        uint16_t low = 0, high = uint16_t(i - 1);
        while (low < high) {
            uint16_t middle = uint16_t((low + high) / 2);
            ReadKeyOf(sorter, run, order, middle, probe);
            if (KeyAfter(sorter, probe, key)) high = middle;
            else low = uint16_t(middle + 1);
        }
        FarCopy(OrderAt(order, low + 1u), OrderAt(order, low), uint16_t((i - low) * sizeof(uint16_t)));
        FarWrite16(OrderAt(order, low), i);
        moved = true;
    }
    if (!moved) return false;
    // Position k takes the entry numbered order[k]: each cycle of the permutation is walked
    // once, its first entry held aside, and every number walked is set to its own position.
    ReportEntry held;
    for (uint16_t k = 0; k < count; ++k) {
        if (FarRead16(OrderAt(order, k)) == k) continue;
        FarCopyIn(&held, EntryAt(run, k), EntryBytes);
        uint16_t j = k;
        for (;;) {
            uint16_t source = FarRead16(OrderAt(order, j));
            FarWrite16(OrderAt(order, j), j);
            if (source == k) {
                FarCopyOut(EntryAt(run, j), &held, EntryBytes);
                break;
            }
            FarCopy(EntryAt(run, j), EntryAt(run, source), EntryBytes);
            j = source;
        }
    }
    return true;
}

// The same order without memory for the numbers: each entry out of order is moved into its
// place, the entries after that place moving up one.
void SortRunInPlace(const Sorter& sorter, FarPtr run, uint16_t count) {
    SortKey last, key, probe;
    ReportEntry held;
    if (count < 2) return;
    ReadKey(sorter, run, last);
    for (uint16_t i = 1; i < count; ++i) {
        ReadKey(sorter, EntryAt(run, i), key);
        if (!KeyAfter(sorter, last, key)) {
            CopyKey(sorter, last, key);
            continue;
        }
        uint16_t low = 0, high = uint16_t(i - 1);
        while (low < high) {
            uint16_t middle = uint16_t((low + high) / 2);
            ReadKey(sorter, EntryAt(run, middle), probe);
            if (KeyAfter(sorter, probe, key)) high = middle;
            else low = uint16_t(middle + 1);
        }
        FarCopyIn(&held, EntryAt(run, i), EntryBytes);
        FarCopy(EntryAt(run, low + 1u), EntryAt(run, low), uint16_t((i - low) * EntryBytes));
        FarCopyOut(EntryAt(run, low), &held, EntryBytes);
    }
}

// --- merging two neighbouring sorted runs of the store ---

bool KeyOfEntry(Sorter& sorter, StoreArea area, uint32_t index, SortKey& key) {
    ReportEntry entry{};
    if (!GetEntries(sorter.entries, area, uint16_t(index), 1, FarAddressOf(&entry))) return false;
    ReadKey(sorter, FarAddressOf(&entry), key);
    return true;
}

// Entries first to end - 1 of a sorted run, read a buffer at a time.
struct RunReader {
    StoreArea area;
    uint32_t next, end;   // the next entry to read into the buffer, and the run's end
    FarPtr buffer;
    uint16_t capacity, held, at;
    bool hasHead;
    SortKey head;
};

bool Advance(Sorter& sorter, RunReader& reader) {
    if (reader.at == reader.held) {
        reader.hasHead = false;
        if (reader.next >= reader.end) return true;
        uint32_t count = reader.end - reader.next < reader.capacity ? reader.end - reader.next : reader.capacity;
        if (!GetEntries(sorter.entries, reader.area, uint16_t(reader.next), uint16_t(count), reader.buffer)) return false;
        reader.next += count;
        reader.held = uint16_t(count);
        reader.at = 0;
    }
    ReadKey(sorter, EntryAt(reader.buffer, reader.at), reader.head);
    reader.hasHead = true;
    return true;
}

struct RunWriter {
    uint32_t next;   // where the buffer's first entry goes
    FarPtr buffer;
    uint16_t capacity, held;
};

bool Flush(Sorter& sorter, RunWriter& writer) {
    if (writer.held == 0) return true;
    bool put = PutEntries(sorter.entries, StoreArea::Entries, uint16_t(writer.next), writer.held, writer.buffer);
    writer.next += writer.held;
    writer.held = 0;
    return put;
}

bool Take(Sorter& sorter, RunReader& reader, RunWriter& writer) {
    FarCopy(EntryAt(writer.buffer, writer.held), EntryAt(reader.buffer, reader.at), EntryBytes);
    ++reader.at;
    if (++writer.held == writer.capacity && !Flush(sorter, writer)) return false;
    return Advance(sorter, reader);
}

// The first of entries low to high that comes after key (high does), found by steps that
// double from high down, then halving.
bool FirstAfter(Sorter& sorter, uint32_t low, uint32_t high, const SortKey& key, uint32_t& found) {
    SortKey probe;
    uint32_t step = 1;
    while (high > low) {
        uint32_t at = high - low >= step ? high - step : low;
        if (!KeyOfEntry(sorter, StoreArea::Entries, at, probe)) return false;
        if (!KeyAfter(sorter, probe, key)) {
            low = at + 1;
            break;
        }
        high = at;
        step *= 2;
    }
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (!KeyOfEntry(sorter, StoreArea::Entries, middle, probe)) return false;
        if (KeyAfter(sorter, probe, key)) high = middle;
        else low = middle + 1;
    }
    found = high;
    return true;
}

// The first of entries low to end - 1 that key does not come after (end when there is none;
// key comes after low), by steps that double from low up, then halving.
bool FirstNotBefore(Sorter& sorter, uint32_t low, uint32_t end, const SortKey& key, uint32_t& found) {
    SortKey probe;
    uint32_t high = end, step = 1;
    ++low;
    while (low < high) {
        uint32_t at = high - low > step ? low + step - 1 : high - 1;
        if (!KeyOfEntry(sorter, StoreArea::Entries, at, probe)) return false;
        if (!KeyAfter(sorter, key, probe)) {
            high = at;
            break;
        }
        low = at + 1;
        step *= 2;
    }
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (!KeyOfEntry(sorter, StoreArea::Entries, middle, probe)) return false;
        if (KeyAfter(sorter, key, probe)) low = middle + 1;
        else high = middle;
    }
    found = high;
    return true;
}

// Merges the sorted runs low to middle - 1 and middle to end - 1. Only where they overlap do
// entries move: the first run's entries after the second's first (from p on) go to the spare
// area, and merge with the second run's entries before the first run's last (up to q) back
// into p and on. The writing never passes the second run's reading, and once the first run's
// part is used up the rest of the second's lies in place.
bool MergeRuns(Sorter& sorter, uint32_t low, uint32_t middle, uint32_t end) {
    SortKey firstOfSecond, lastOfFirst;
    if (!KeyOfEntry(sorter, StoreArea::Entries, middle, firstOfSecond) ||
        !KeyOfEntry(sorter, StoreArea::Entries, middle - 1, lastOfFirst))
        return false;
    if (!KeyAfter(sorter, lastOfFirst, firstOfSecond)) return true;
    uint32_t p = 0, q = 0;
    if (!FirstAfter(sorter, low, middle - 1, firstOfSecond, p) ||
        !FirstNotBefore(sorter, middle, end, lastOfFirst, q))
        return false;
    uint32_t bounce = sorter.workBytes / EntryBytes;
    for (uint32_t i = p; i < middle; i += bounce) {
        uint16_t count = uint16_t(middle - i < bounce ? middle - i : bounce);
        if (!GetEntries(sorter.entries, StoreArea::Entries, uint16_t(i), count, sorter.work) ||
            !PutEntries(sorter.entries, StoreArea::Spare, uint16_t(i), count, sorter.work))
            return false;
    }
    uint16_t third = uint16_t(sorter.workBytes / 3 / EntryBytes);
    RunReader first{StoreArea::Spare, p, middle, sorter.work, third, 0, 0, false, SortKey{}};
    RunReader second{StoreArea::Entries, middle, q, FarAdvance(sorter.work, uint32_t(third) * EntryBytes), third, 0, 0,
                     false, SortKey{}};
    RunWriter writer{p, FarAdvance(sorter.work, 2u * third * EntryBytes), third, 0};
    if (!Advance(sorter, first) || !Advance(sorter, second)) return false;
    while (first.hasHead) {
        bool fromFirst = !second.hasHead || !KeyAfter(sorter, first.head, second.head);
        if (!Take(sorter, fromFirst ? first : second, writer)) return false;
    }
    return Flush(sorter, writer);
}

uint32_t MergeLevels(uint32_t count, uint32_t runEntries) {
    uint32_t levels = 0;
    for (uint32_t width = runEntries; width < count; width *= 2) ++levels;
    return levels;
}

bool Continue(const Sorter& sorter, uint32_t steps) {
    return sorter.entries.error == 0 && StepWork(uint16_t(steps));
}

// Entries base to base + count - 1 of the store on EMS or disk: runs of what the work memory
// holds, then merge levels.
void SortStored(Sorter& sorter, uint32_t base, uint16_t count, bool beginsPhase) {
    uint32_t runEntries = sorter.workBytes / RunRowBytes;
    if (runEntries > MaxRunEntries) runEntries = MaxRunEntries;
    FarPtr order = FarAdvance(sorter.work, runEntries * EntryBytes);
    if (beginsPhase) BeginPhase(SortingWork, uint32_t(count) * (1 + MergeLevels(count, runEntries)));
    uint32_t last = base + count - 1;
    for (uint32_t first = base; first <= last; first += runEntries) {
        uint16_t size = uint16_t(last - first + 1 < runEntries ? last - first + 1 : runEntries);
        if (!GetEntries(sorter.entries, StoreArea::Entries, uint16_t(first), size, sorter.work)) return;
        if (SortRun(sorter, sorter.work, size, order) &&
            !PutEntries(sorter.entries, StoreArea::Entries, uint16_t(first), size, sorter.work))
            return;
        if (!Continue(sorter, size)) return;
    }
    for (uint32_t width = runEntries; width < count; width *= 2) {
        for (uint32_t low = base; low <= last; low += 2 * width) {
            uint32_t middle = low + width, end = low + 2 * width;
            if (end > last + 1u) end = last + 1u;
            if (middle < end && !MergeRuns(sorter, low, middle, end)) return;
            if (!Continue(sorter, end - low)) return;
        }
    }
}

void GiveWork(Sorter& sorter, bool borrowed);

// The work memory of a sort on EMS or disk: the disk cache's memory when it holds enough;
// else the heap lends what the store's budget allows, and at least a few runs' rows. False
// (the store's error set) when there is not even room for three merge buffers.
bool TakeWork(Sorter& sorter, bool& borrowed) {
    ReportEntries& entries = sorter.entries;
    sorter.work = BorrowDiskCache(entries, sorter.workBytes);
    borrowed = !IsNil(sorter.work);
    if (borrowed && sorter.workBytes < MinimumWorkBytes) {
        GiveBackDiskCache(entries);
        borrowed = false;
    }
    if (!borrowed) {
        uint32_t bytes = entries.budget > MinimumWorkBytes ? entries.budget : MinimumWorkBytes;
        if (bytes > 0xFFF0u) bytes = 0xFFF0u;
        if (bytes > HeapLargestFree()) bytes = HeapLargestFree();
        sorter.work = bytes >= 3 * RunRowBytes ? HeapAlloc(bytes) : NilFar();
        sorter.workBytes = IsNil(sorter.work) ? 0 : bytes;
    }
    sorter.work = Normalized(sorter.work);
    // Three merge buffers of an entry each at the least.
    if (sorter.workBytes >= 3 * RunRowBytes) return true;
    if (entries.error == 0) entries.error = StoreStatus::OutOfMemory;
    GiveWork(sorter, borrowed);
    return false;
}

void GiveWork(Sorter& sorter, bool borrowed) {
    if (borrowed) GiveBackDiskCache(sorter.entries);
    else if (!IsNil(sorter.work)) HeapFree(sorter.work, sorter.workBytes);
    sorter.work = NilFar();
    sorter.workBytes = 0;
}

// Entries base to base + count - 1 of the heap block, sorted where they lie.
void SortOnHeap(Sorter& sorter, uint16_t base, uint16_t count) {
    FarPtr run = FarAdvance(sorter.entries.block, uint32_t(base) * EntryBytes);
    uint32_t orderBytes = uint32_t(count) * sizeof(uint16_t);
    FarPtr numbers = count > 1 ? HeapAlloc(orderBytes) : NilFar();
    if (!IsNil(numbers)) {
        SortRun(sorter, run, count, Normalized(numbers));
        HeapFree(numbers, orderBytes);
    } else {
        SortRunInPlace(sorter, run, count);
    }
}
}  // namespace

void SortEntries(ReportEntries& entries, uint16_t entryCount, EntryOrder order) {
    if (entries.rows == 0 || entryCount > entries.rows - 1u) return;
    Sorter sorter{entries, order == EntryOrder::ByClientThenMoment, NilFar(), 0};
    if (entries.medium == StoreMedium::Heap) {
        BeginPhase(SortingWork, entryCount);
        SortOnHeap(sorter, 1, entryCount);
        StepWork(entryCount);
        return;
    }
    if (entryCount < 2 || !HasSpareArea(entries)) return;
    bool borrowed = false;
    if (!TakeWork(sorter, borrowed)) return;
    SortStored(sorter, 1, entryCount, true);
    GiveWork(sorter, borrowed);
}

void SortEntryGroups(ReportEntries& entries, FarPtr groupEnds, uint16_t groups) {
    auto endOf = [&](uint16_t g) { return FarRead16(FarAdvance(groupEnds, uint32_t(g) * sizeof(uint16_t))); };
    if (entries.rows == 0 || groups == 0 || endOf(uint16_t(groups - 1)) > entries.rows - 1u) return;
    Sorter sorter{entries, false, NilFar(), 0};
    BeginPhase(SortingWork, endOf(uint16_t(groups - 1)));
    bool onHeap = entries.medium == StoreMedium::Heap, borrowed = false;
    if (!onHeap && (!HasSpareArea(entries) || !TakeWork(sorter, borrowed))) return;
    uint32_t first = 1;
    for (uint16_t g = 0; g < groups && entries.error == 0 && !WorkCancelled(); ++g) {
        uint16_t end = endOf(g);
        uint16_t count = uint16_t(end + 1u - first);
        if (count >= 2) {
            if (onHeap) SortOnHeap(sorter, uint16_t(first), count);
            else SortStored(sorter, first, count, false);
        }
        if (onHeap || count < 2) StepWork(count);
        first = end + 1u;
    }
    if (!onHeap) GiveWork(sorter, borrowed);
}
