// The report's entry store over its three media: a heap block, EMS pages, or "TEMP.ARR".
#include "reports/report_store.h"
#include "platform/ems.h"
#include "platform/runtime.h"
#include "records/data_files.h"

namespace {
constexpr uint16_t MomentOffset = offsetof(LogRecord, eventTime);

void ResetStore(ReportEntries& entries) {
    entries = ReportEntries{};
    entries.medium = StoreMedium::None;
    entries.shownPage = -1;
    for (FramePage& page : entries.frame) page = FramePage{-1, 0};
}

void EmptyCache(ReportEntries& entries) {
    for (int s = 0; s < entries.cacheSlots; ++s) entries.cache[s] = CacheSlot{-1, 0, false};
    entries.cacheHolds = false;
}

bool Fail(ReportEntries& entries, uint16_t status) {
    if (entries.error == 0) entries.error = status;
    return false;
}

// The heap block stays within one segment, where entries are reached without normalising
// their addresses and sorted where they lie; a larger store goes to EMS or disk.
bool CreateOnHeap(ReportEntries& entries, uint32_t bytes, uint32_t budget) {
    if (bytes > budget || bytes > MaxHeapStoreBytes) return false;
    FarPtr block = HeapAlloc(bytes);
    if (IsNil(block)) return false;
    entries.medium = StoreMedium::Heap;
    entries.block = block;
    entries.blockBytes = bytes;
    return true;
}

bool CreateInEms(ReportEntries& entries, uint32_t bytes) {
    uint16_t frame = 0, freePages = 0, handle = 0;
    uint32_t pages = (bytes + EmsPageBytes - 1) / EmsPageBytes;
    if (!EmsDriverPresent() || EmsPageFrame(frame) != 0 || frame == 0) return false;
    if (EmsUnallocatedPages(freePages) != 0 || pages > freePages) return false;
    if (EmsAllocate(uint16_t(pages), handle) != 0) return false;
    // Whoever was interrupted may have its own pages in the frame: keep its map to give back.
    if (EmsSavePageMap(handle) != 0) {
        EmsFree(handle);
        return false;
    }
    entries.medium = StoreMedium::Ems;
    entries.emsHandle = handle;
    entries.emsFrame = frame;
    return true;
}

uint16_t CreateOnDisk(ReportEntries& entries, uint32_t rows, uint32_t budget) {
    uint32_t blockEntries = CacheBlockEntries;
    uint32_t slots = budget / (blockEntries * EntryBytes);
    if (slots < 2) {
        slots = 2;
        blockEntries = budget / (2u * EntryBytes);
    }
    if (blockEntries == 0) return StoreStatus::OutOfMemory;
    uint32_t fileBlocks = (rows + blockEntries - 1) / blockEntries;
    if (slots > uint32_t(MaxCacheBlocks)) slots = MaxCacheBlocks;
    if (slots > fileBlocks) slots = fileBlocks;
    uint32_t cacheBytes = slots * blockEntries * EntryBytes;
    FarPtr cache = HeapAlloc(cacheBytes);
    if (IsNil(cache)) return StoreStatus::OutOfMemory;

    FileHandle file;
    uint16_t error = FileCreate(SpillFileName, 0, file);
    if (error != DosError::None) {
        HeapFree(cache, cacheBytes);
        return error;
    }
    // The whole file is claimed now, so that a full disk fails the report here instead of
    // losing entries in the middle of a sort.
    uint32_t position = 0;
    uint8_t zero = 0;
    error = FileSeek(file, SeekFrom::Start, int32_t(rows * EntryBytes - 1), position);
    if (error == DosError::None) error = WriteRecord(file, &zero, 1);
    if (error != DosError::None) {
        FileClose(file);
        FileDelete(SpillFileName);
        HeapFree(cache, cacheBytes);
        return error;
    }
    entries.medium = StoreMedium::Disk;
    entries.block = cache;
    entries.blockBytes = cacheBytes;
    entries.file = file;
    entries.blockEntries = uint16_t(blockEntries);
    entries.cacheSlots = int(slots);
    EmptyCache(entries);
    return DosError::None;
}

// --- disk cache ---

FarPtr SlotAddress(const ReportEntries& entries, int slot) {
    return FarAdvance(entries.block, uint32_t(slot) * entries.blockEntries * EntryBytes);
}

// Where a block lies in the file and how many bytes of it the file holds.
uint32_t BlockPosition(const ReportEntries& entries, int32_t block) {
    return uint32_t(block) * entries.blockEntries * EntryBytes;
}

uint16_t BlockBytes(const ReportEntries& entries, int32_t block) {
    uint32_t first = uint32_t(block) * entries.blockEntries;
    uint32_t count = entries.storedRows - first;
    if (count > entries.blockEntries) count = entries.blockEntries;
    return uint16_t(count * EntryBytes);
}

// The file's blocks up to the end of offset + bytes now hold what was put there.
void MarkWritten(ReportEntries& entries, uint32_t offset, uint32_t bytes) {
    uint32_t blockBytes = uint32_t(entries.blockEntries) * EntryBytes;
    int32_t end = int32_t((offset + bytes + blockBytes - 1) / blockBytes);
    if (end > entries.writtenBlocks) entries.writtenBlocks = end;
}

bool WriteBack(ReportEntries& entries, int slot) {
    CacheSlot& cached = entries.cache[slot];
    if (cached.block < 0 || !cached.dirty) return true;
    uint32_t position = 0;
    uint16_t bytes = BlockBytes(entries, cached.block), written = 0;
    uint16_t error = FileSeek(entries.file, SeekFrom::Start, int32_t(BlockPosition(entries, cached.block)), position);
    if (error == DosError::None) error = FileWriteFar(entries.file, SlotAddress(entries, slot), bytes, written);
    if (error == DosError::None && written != bytes) error = DosError::WriteFault;
    if (error != DosError::None) return Fail(entries, error);
    MarkWritten(entries, BlockPosition(entries, cached.block), bytes);
    cached.dirty = false;
    return true;
}

bool Load(ReportEntries& entries, int slot, int32_t block) {
    CacheSlot& cached = entries.cache[slot];
    cached = CacheSlot{-1, 0, false};
    uint32_t position = 0;
    uint16_t bytes = BlockBytes(entries, block), read = 0;
    // A block never written holds nothing yet: the entries put one by one as a log is
    // collected cost no read of the file.
    if (block >= entries.writtenBlocks) {
        FarFill(SlotAddress(entries, slot), 0, bytes);
        cached.block = block;
        entries.cacheHolds = true;
        return true;
    }
    uint16_t error = FileSeek(entries.file, SeekFrom::Start, int32_t(BlockPosition(entries, block)), position);
    if (error == DosError::None) error = FileReadFar(entries.file, SlotAddress(entries, slot), bytes, read);
    if (error == DosError::None && read != bytes) error = DosError::ReadFault;
    if (error != DosError::None) return Fail(entries, error);
    cached.block = block;
    entries.cacheHolds = true;
    return true;
}

int UseSlot(ReportEntries& entries, int slot) {
    if (entries.recentSlots[0] != slot) {
        entries.recentSlots[1] = entries.recentSlots[0];
        entries.recentSlots[0] = slot;
    }
    return slot;
}

// The cache slot holding the block, loaded into the least recently used slot when needed.
int SlotFor(ReportEntries& entries, int32_t block) {
    for (int recent : entries.recentSlots)
        if (entries.cache[recent].block == block) return UseSlot(entries, recent);
    int victim = 0;
    for (int s = 0; s < entries.cacheSlots; ++s) {
        if (entries.cache[s].block == block) return UseSlot(entries, s);
        if (entries.cache[s].lastUse < entries.cache[victim].lastUse) victim = s;
    }
    if (!WriteBack(entries, victim) || !Load(entries, victim, block)) return -1;
    return UseSlot(entries, victim);
}

// What a transfer moves: length bytes from offset within one entry.
struct EntryPart {
    uint32_t index;     // the row in the store
    uint16_t offset;
    uint16_t length;
};

bool DiskTransfer(ReportEntries& entries, EntryPart part, uint8_t* bytes, bool put) {
    int32_t block = part.index / entries.blockEntries;
    int slot = SlotFor(entries, block);
    if (slot < 0) return false;
    CacheSlot& cached = entries.cache[slot];
    cached.lastUse = ++entries.useClock;
    FarPtr at = FarAdvance(SlotAddress(entries, slot),
                           uint32_t(part.index % entries.blockEntries) * EntryBytes + part.offset);
    if (put) {
        FarCopyOut(at, bytes, part.length);
        cached.dirty = true;
    } else {
        FarCopyIn(bytes, at, part.length);
    }
    return true;
}

// --- EMS: an entry across a page end goes in two parts ---

// The physical page showing the logical page, mapped into the least recently used one when
// none does.
int FramePageFor(ReportEntries& entries, int32_t page) {
    int victim = 0;
    for (int p = 0; p < EmsFramePages; ++p) {
        if (entries.frame[p].page == page) {
            entries.frame[p].lastUse = ++entries.useClock;
            return p;
        }
        if (entries.frame[p].lastUse < entries.frame[victim].lastUse) victim = p;
    }
    if (entries.frame[victim].page == entries.shownPage) entries.shownPage = -1;
    uint8_t status = EmsMapPage(uint8_t(victim), uint16_t(page), entries.emsHandle);
    if (status != 0) {
        entries.frame[victim].page = -1;
        Fail(entries, status);
        return -1;
    }
    entries.frame[victim] = FramePage{page, ++entries.useClock};
    return victim;
}

bool EmsTransfer(ReportEntries& entries, EntryPart entry, uint8_t* bytes, bool put) {
    uint32_t offset = uint32_t(entry.index) * EntryBytes + entry.offset;
    uint16_t done = 0;
    while (done < entry.length) {
        int32_t page = int32_t(offset / EmsPageBytes);
        uint16_t within = uint16_t(offset % EmsPageBytes);
        uint16_t part = uint16_t(entry.length - done);
        if (part > EmsPageBytes - within) part = uint16_t(EmsPageBytes - within);
        int physical = FramePageFor(entries, page);
        if (physical < 0) return false;
        FarPtr at = MakeFar(uint16_t(entries.emsFrame + physical * (EmsPageBytes / 16)), within);
        entries.shownPage = page;
        entries.shownSegment = at.segment;
        if (put) FarCopyOut(at, bytes + done, part);
        else FarCopyIn(bytes + done, at, part);
        done = uint16_t(done + part);
        offset += part;
    }
    return true;
}

bool Transfer(ReportEntries& entries, EntryPart part, uint8_t* bytes, bool put) {
    if (entries.medium == StoreMedium::None || part.index >= entries.rows || entries.cacheLent)
        return Fail(entries, StoreStatus::NoSuchEntry);
    part.index += entries.entriesRow;
    switch (entries.medium) {
    case StoreMedium::Heap: {
        FarPtr at = FarAdvance(entries.block, uint32_t(part.index) * EntryBytes + part.offset);
        if (put) FarCopyOut(at, bytes, part.length);
        else FarCopyIn(bytes, at, part.length);
        return true;
    }
    case StoreMedium::Ems: return EmsTransfer(entries, part, bytes, put);
    default: return DiskTransfer(entries, part, bytes, put);
    }
}

EntryPart WholeEntry(uint16_t index) { return EntryPart{index, 0, EntryBytes}; }
}  // namespace

uint16_t CreateReportEntries(ReportEntries& entries, uint16_t rows, uint32_t budget) {
    ResetStore(entries);
    if (rows == 0) return StoreStatus::NoSuchEntry;
    entries.rows = rows;
    entries.budget = budget;
    uint32_t bytes = uint32_t(rows) * EntryBytes;
    entries.storedRows = rows;
    if (CreateOnHeap(entries, bytes, budget)) return DosError::None;
    entries.storedRows = 2u * rows;
    if (CreateInEms(entries, 2 * bytes)) return DosError::None;
    uint16_t error = CreateOnDisk(entries, entries.storedRows, budget);
    if (error != DosError::None) ResetStore(entries);
    return error;
}

namespace {
// Where a whole entry lies when no page needs mapping and no block loading: in the heap block
// (within its first 64 KB), in the EMS page used last, or in the disk cache's block used last
// (marked written for a put). False sends it the long way.
[[gnu::always_inline]] inline bool DirectAddress(ReportEntries& entries, uint16_t index, bool put, FarPtr& at) {
    if (index >= entries.rows) return false;
    uint32_t row = index + entries.entriesRow;
    uint32_t offset = row * EntryBytes;
    if (entries.medium == StoreMedium::Disk) {
        if (entries.cacheLent) return false;
        int slot = entries.recentSlots[0];
        CacheSlot& cached = entries.cache[slot];
        if (cached.block != int32_t(row / entries.blockEntries)) return false;
        cached.lastUse = ++entries.useClock;
        cached.dirty = cached.dirty || put;
        at = FarAdvance(SlotAddress(entries, slot), uint32_t(row % entries.blockEntries) * EntryBytes);
        return true;
    }
    if (entries.medium == StoreMedium::Heap) {
        if (offset + EntryBytes > 0xFFF0u - entries.block.offset) return false;
        at = FarPtr{uint16_t(entries.block.offset + offset), entries.block.segment};
        return true;
    }
    if (entries.medium != StoreMedium::Ems || int32_t(offset / EmsPageBytes) != entries.shownPage) return false;
    uint16_t within = uint16_t(offset % EmsPageBytes);
    if (within > EmsPageBytes - EntryBytes) return false;
    at = MakeFar(entries.shownSegment, within);
    return true;
}
}  // namespace

bool PutEntry(ReportEntries& entries, uint16_t index, const ReportEntry& entry) {
    FarPtr at;
    if (DirectAddress(entries, index, true, at)) {
        FarCopyOut(at, &entry, EntryBytes);
        return true;
    }
    ReportEntry copy = entry;
    return Transfer(entries, WholeEntry(index), reinterpret_cast<uint8_t*>(&copy), true);
}

bool GetEntry(ReportEntries& entries, uint16_t index, ReportEntry& entry) {
    FarPtr at;
    if (DirectAddress(entries, index, false, at)) {
        FarCopyIn(&entry, at, EntryBytes);
        return true;
    }
    if (Transfer(entries, WholeEntry(index), reinterpret_cast<uint8_t*>(&entry), false)) return true;
    entry = ReportEntry{};
    return false;
}

bool GetEntry(ReportEntries& entries, uint16_t index, LogRecord& record) {
    FarPtr at;
    if (DirectAddress(entries, index, false, at)) {
        FarCopyIn(&record, at, sizeof record);
        return true;
    }
    EntryPart part{index, 0, uint16_t(sizeof record)};
    if (Transfer(entries, part, reinterpret_cast<uint8_t*>(&record), false)) return true;
    record = LogRecord{};
    return false;
}

bool GetEntryMoment(ReportEntries& entries, uint16_t index, EntryMoment& moment) {
    EntryPart part{index, MomentOffset, uint16_t(sizeof moment)};
    if (Transfer(entries, part, reinterpret_cast<uint8_t*>(&moment), false)) return true;
    moment = EntryMoment{};
    return false;
}

namespace {
// The largest piece a far copy or a DOS call moves, in whole entries.
constexpr uint16_t PieceBytes = uint16_t(0xFFF0u / EntryBytes * EntryBytes);

bool WriteBackAll(ReportEntries& entries) {
    for (int s = 0; s < entries.cacheSlots; ++s)
        if (!WriteBack(entries, s)) return false;
    return true;
}

bool DiskMove(ReportEntries& entries, uint32_t offset, uint32_t bytes, FarPtr buffer, bool put) {
    if (entries.cacheHolds) {
        if (!WriteBackAll(entries)) return false;
        EmptyCache(entries);
    }
    uint32_t position = 0;
    uint16_t error = FileSeek(entries.file, SeekFrom::Start, int32_t(offset), position);
    for (uint32_t done = 0; error == DosError::None && done < bytes;) {
        uint16_t piece = uint16_t(bytes - done < PieceBytes ? bytes - done : PieceBytes), moved = 0;
        FarPtr at = FarAdvance(buffer, done);
        error = put ? FileWriteFar(entries.file, at, piece, moved) : FileReadFar(entries.file, at, piece, moved);
        if (error == DosError::None && moved != piece) error = put ? DosError::WriteFault : DosError::ReadFault;
        if (error == DosError::None && put) MarkWritten(entries, offset + done, piece);
        done += piece;
    }
    return error == DosError::None || Fail(entries, error);
}

bool EmsMove(ReportEntries& entries, uint32_t offset, uint32_t bytes, FarPtr buffer, bool put) {
    for (uint32_t done = 0; done < bytes;) {
        uint16_t within = uint16_t((offset + done) % EmsPageBytes);
        uint32_t piece = EmsPageBytes - within;
        if (piece > bytes - done) piece = bytes - done;
        int physical = FramePageFor(entries, int32_t((offset + done) / EmsPageBytes));
        if (physical < 0) return false;
        FarPtr page = MakeFar(uint16_t(entries.emsFrame + physical * (EmsPageBytes / 16)), within);
        FarPtr at = FarAdvance(buffer, done);
        if (put) FarCopy(page, at, uint16_t(piece));
        else FarCopy(at, page, uint16_t(piece));
        done += piece;
    }
    return true;
}

bool HeapMove(ReportEntries& entries, uint32_t offset, uint32_t bytes, FarPtr buffer, bool put) {
    for (uint32_t done = 0; done < bytes;) {
        uint16_t piece = uint16_t(bytes - done < PieceBytes ? bytes - done : PieceBytes);
        FarPtr stored = FarAdvance(entries.block, offset + done), at = FarAdvance(buffer, done);
        if (put) FarCopy(stored, at, piece);
        else FarCopy(at, stored, piece);
        done += piece;
    }
    return true;
}

bool MoveEntries(ReportEntries& entries, StoreArea area, uint16_t first, uint16_t count, FarPtr buffer, bool put) {
    if (count == 0) return true;
    bool spare = area == StoreArea::Spare;
    if (entries.medium == StoreMedium::None || uint32_t(first) + count > entries.rows ||
        (spare && !HasSpareArea(entries)))
        return Fail(entries, StoreStatus::NoSuchEntry);
    uint32_t spareRow = entries.entriesRow == 0 ? entries.rows : 0u;
    uint32_t offset = (uint32_t(first) + (spare ? spareRow : entries.entriesRow)) * EntryBytes;
    uint32_t bytes = uint32_t(count) * EntryBytes;
    switch (entries.medium) {
    case StoreMedium::Heap: return HeapMove(entries, offset, bytes, buffer, put);
    case StoreMedium::Ems: return EmsMove(entries, offset, bytes, buffer, put);
    default: return DiskMove(entries, offset, bytes, buffer, put);
    }
}
}  // namespace

bool GetEntries(ReportEntries& entries, StoreArea area, uint16_t first, uint16_t count, FarPtr buffer) {
    return MoveEntries(entries, area, first, count, buffer, false);
}

bool PutEntries(ReportEntries& entries, StoreArea area, uint16_t first, uint16_t count, FarPtr buffer) {
    return MoveEntries(entries, area, first, count, buffer, true);
}

bool HasSpareArea(const ReportEntries& entries) { return entries.storedRows >= 2u * entries.rows && entries.rows > 0; }

void SwapStoreAreas(ReportEntries& entries) {
    // The cache's blocks and the frame's pages are known by where they lie: they stay good.
    if (HasSpareArea(entries)) entries.entriesRow = entries.entriesRow == 0 ? entries.rows : 0u;
}

FarPtr BorrowDiskCache(ReportEntries& entries, uint32_t& bytes) {
    bytes = 0;
    if (entries.medium != StoreMedium::Disk || entries.cacheLent || !WriteBackAll(entries)) return NilFar();
    EmptyCache(entries);
    entries.cacheLent = true;
    bytes = entries.blockBytes;
    return entries.block;
}

void GiveBackDiskCache(ReportEntries& entries) {
    if (!entries.cacheLent) return;
    EmptyCache(entries);
    entries.recentSlots[0] = entries.recentSlots[1] = 0;
    entries.cacheLent = false;
}

namespace {
// Where the moments of a run of entries lie in the heap block, in EMS pages, or in the disk
// cache's blocks: each page or block is looked up once for all its moments.
bool HeapMoments(ReportEntries& entries, uint16_t first, uint16_t count, EntryMoment* moments) {
    FarPtr at = FarAdvance(entries.block, uint32_t(first) * EntryBytes + MomentOffset);
    for (uint16_t i = 0; i < count; ++i, at = FarAdvance(at, EntryBytes)) FarCopyIn(&moments[i], at, sizeof *moments);
    return true;
}

bool EmsMoments(ReportEntries& entries, uint16_t first, uint16_t count, EntryMoment* moments) {
    uint32_t offset = (first + entries.entriesRow) * EntryBytes + MomentOffset;
    int32_t shownPage = -1;
    uint16_t segment = 0;
    for (uint16_t i = 0; i < count; ++i, offset += EntryBytes) {
        uint16_t within = uint16_t(offset % EmsPageBytes);
        // A moment across a page end comes in two parts.
        if (within > EmsPageBytes - sizeof *moments) {
            if (!GetEntryMoment(entries, uint16_t(first + i), moments[i])) return false;
            shownPage = -1;
            continue;
        }
        int32_t page = int32_t(offset / EmsPageBytes);
        if (page != shownPage) {
            int physical = FramePageFor(entries, page);
            if (physical < 0) return false;
            shownPage = page;
            segment = uint16_t(entries.emsFrame + physical * (EmsPageBytes / 16));
        }
        FarCopyIn(&moments[i], MakeFar(segment, within), sizeof *moments);
    }
    return true;
}

bool DiskMoments(ReportEntries& entries, uint16_t first, uint16_t count, EntryMoment* moments) {
    uint32_t row = first + entries.entriesRow;
    int32_t block = int32_t(row / entries.blockEntries);
    uint16_t within = uint16_t(row % entries.blockEntries);
    for (uint16_t i = 0; i < count; ++block, within = 0) {
        int slot = SlotFor(entries, block);
        if (slot < 0) return false;
        entries.cache[slot].lastUse = ++entries.useClock;
        FarPtr at = FarAdvance(SlotAddress(entries, slot), uint32_t(within) * EntryBytes + MomentOffset);
        for (; within < entries.blockEntries && i < count; ++within, ++i, at = FarAdvance(at, EntryBytes))
            FarCopyIn(&moments[i], at, sizeof *moments);
    }
    return true;
}
}  // namespace

bool GetEntryMoments(ReportEntries& entries, uint16_t first, uint16_t count, EntryMoment* moments) {
    if (count == 0) return true;
    if (entries.medium == StoreMedium::None || uint32_t(first) + count > entries.rows || entries.cacheLent)
        return Fail(entries, StoreStatus::NoSuchEntry);
    switch (entries.medium) {
    case StoreMedium::Heap: return HeapMoments(entries, first, count, moments);
    case StoreMedium::Ems: return EmsMoments(entries, first, count, moments);
    default: return DiskMoments(entries, first, count, moments);
    }
}

void ReleaseReportEntries(ReportEntries& entries) {
    switch (entries.medium) {
    case StoreMedium::Heap:
        HeapFree(entries.block, entries.blockBytes);
        break;
    case StoreMedium::Ems:
        EmsRestorePageMap(entries.emsHandle);
        EmsFree(entries.emsHandle);
        break;
    case StoreMedium::Disk:
        FileClose(entries.file);
        FileDelete(SpillFileName);
        HeapFree(entries.block, entries.blockBytes);
        break;
    default:
        break;
    }
    ResetStore(entries);
}
