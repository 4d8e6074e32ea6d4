// The swap medium: EMS when it has room, else two hidden files on a disk with room for both.
#include "resident/swap_medium.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/ems.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/manager_internal.h"

namespace {
#define BLOCK(field) offsetof(ManagerBlock, field)

constexpr uint16_t DiskUnit = 32768;
constexpr int MaxSwapName = 67;

// Set by GoResident: right after the kernel, or where the low memory left behind begins.
FarPtr SwapRegionStart() { return MakeFar(BlockRead<uint16_t>(BLOCK(regionSegment)), 0); }

int NameLength(const char* name) {
    int n = 0;
    while (name[n] && n <= MaxSwapName) ++n;
    return n;
}

void StoreName(size_t field, const char* name) {
    int n = NameLength(name);
    for (int i = 0; i < n; ++i) BlockWrite(field + size_t(i), uint8_t(name[i]));
    BlockWrite(field + size_t(n), uint8_t(0));
}

[[noreturn]] void CannotSwap() {
    WriteStandardOutput("Error attempting to swap memory - program aborting\r\n");
    ExitProgram(Manager.swapFailureExitCode);
}

// What the disk lacked when it was refused as the medium; bytes 0 when it was not.
SwapRoomShortfall shortfall;

// The image's pages and one work page after them: the kernel exchanges memory and the pages
// through its scratch half, with no buffer of its own.
uint16_t PagesFor(int32_t bytes) { return uint16_t((bytes + EmsPageBytes - 1) / EmsPageBytes + 1); }

bool EmsFeasible(int32_t bytes) {
    if (!EmsDriverPresent()) return false;
    uint16_t frame, freePages;
    if (EmsPageFrame(frame) != 0 || frame == 0) return false;
    if (EmsUnallocatedPages(freePages) != 0) freePages = 0xFFFF;
    return freePages >= PagesFor(bytes);
}

int32_t FreeBytesOnDrive(uint8_t driveNumber) {
    Registers r = NewRegisters(0x3600);
    r.edx = driveNumber;
    CallInterrupt(0x21, r);
    if (r.ax() == 0xFFFF) return -1;
    // Large disks can report more than a signed 32-bit count holds: that is plenty of room.
    constexpr uint32_t Plenty = 0x7FFFFFFF;
    uint32_t cluster = uint32_t(r.ax()) * r.cx();
    if (cluster != 0 && r.bx() > Plenty / cluster) return int32_t(Plenty);
    return int32_t(cluster * r.bx());
}

constexpr FarPtr VectorTable = MakeFar(0, 0);

void KeepTableFingerprint(FarPtr table) {
    WriteKernel(KernelAddress(KernelSymbol::TableFingerprint), VectorTableFingerprint(table));
}

// Vectors 1Bh, 23h and 24h change places with the kernel's break vectors, as the kernel's own
// exchange does around every pop-up.
void ExchangeBreakVectors() {
    constexpr uint8_t numbers[] = {0x1B, 0x23, 0x24};
    FarPtr kept = KernelAddress(KernelSymbol::BreakVectors);
    InterruptsOff();
    for (uint8_t number : numbers) {
        FarPtr vector = FarAdvance(VectorTable, uint16_t(number * 4));
        uint32_t inForce = FarRead32(vector);
        FarWrite32(vector, FarRead32(kept));
        FarWrite32(kept, inForce);
        kept = FarAdvance(kept, 4);
    }
    InterruptsOn();
}

bool WriteImageToEms(FarPtr region, int32_t bytes) {
    uint16_t handle = BlockRead<uint16_t>(BLOCK(emsHandle));
    uint16_t frame = BlockRead<uint16_t>(BLOCK(emsPageFrame));
    if (EmsSavePageMap(handle) != 0) return false;
    // The vector table as it is now is the one the first pop-up runs with.
    bool ok = EmsMapPage(0, uint16_t(BlockRead<uint16_t>(BLOCK(swapPages)) - 1), handle) == 0;
    if (ok) FarCopy(MakeFar(frame, 0), VectorTable, SavedVectorTableBytes);
    if (ok) KeepTableFingerprint(MakeFar(frame, 0));
    for (uint16_t page = 0; ok && bytes > 0; ++page) {
        uint16_t unit = bytes > EmsPageBytes ? EmsPageBytes : uint16_t(bytes);
        ok = EmsMapPage(0, page, handle) == 0;
        if (ok) FarCopy(MakeFar(frame, 0), region, unit);
        bytes -= unit;
        region = FarAdvance(region, unit);
    }
    EmsRestorePageMap(handle);
    return ok;
}

bool WriteImageToDisk(FarPtr region, int32_t bytes) {
    char name1[SwapFileNameBytes], name2[SwapFileNameBytes];
    SwapFileName(BlockField(0), BLOCK(swapFile1), name1);
    SwapFileName(BlockField(0), BLOCK(swapFile2), name2);
    // No exchange can be under way before the first image: a swap file 2 is left over from
    // one that was cut short, and an exchange would find it in its way.
    DeleteSwapFile(name2);
    FileSetAttributes(name1, 0);
    FileHandle file;
    if (FileCreate(name1, BlockRead<uint16_t>(BLOCK(swapFileAttribute)), file) != 0) return false;
    uint16_t written;
    KeepTableFingerprint(VectorTable);
    bool ok = FileWriteFar(file, VectorTable, SavedVectorTableBytes, written) == 0 && written == SavedVectorTableBytes;
    while (ok && bytes > 0) {
        uint16_t unit = bytes > DiskUnit ? DiskUnit : uint16_t(bytes);
        ok = FileWriteFar(file, region, unit, written) == 0 && written == unit;
        bytes -= unit;
        region = FarAdvance(region, unit);
    }
    ok = FileClose(file) == 0 && ok;
    if (!ok) DeleteSwapFile(name1);   // a part image is of no use to anybody
    return ok;
}
}  // namespace

void DeleteSwapFile(const char* name) {
    if (name[0] == 0) return;
    FileSetAttributes(name, 0);
    FileDelete(name);
}

void SerialGuardMark() {
    for (int port = 0; port < 4; ++port) {
        uint16_t base = FarRead16(MakeFar(0x40, uint16_t(port * 2)));
        if (base == 0) continue;
        uint8_t enabled;
#ifdef CHRONEX_HOST
        enabled = 0;
#else
        asm volatile("inb %w1, %0" : "=a"(enabled) : "Nd"(uint16_t(base + 1)));
#endif
        if (enabled == 0) continue;
        BlockWrite(BLOCK(serialSave) + size_t(port) * 2, uint8_t(0));
        BlockWrite(BLOCK(serialSave) + size_t(port) * 2 + 1, uint8_t(0xFF));
    }
}

uint32_t VectorTableFingerprint(FarPtr table) {
    uint32_t fingerprint = 0;
    for (uint16_t at = 0; at < SavedVectorTableBytes; at = uint16_t(at + 4))
        fingerprint = (fingerprint << 3 | fingerprint >> 29) + FarRead32(FarAdvance(table, at));
    return fingerprint;
}

bool InitialSwapOut() {
    FarPtr region = SwapRegionStart();
    int32_t bytes = BlockRead<int32_t>(BLOCK(swapBytes));
    // The first image's vector table holds the kernel's break and critical-error handlers, as
    // every table the kernel writes at swap-out does: the first pop-up runs with them too. The
    // shell's are back once the table is written.
    ExchangeBreakVectors();
    bool ok = BlockRead<uint8_t>(BLOCK(emsChosen)) ? WriteImageToEms(region, bytes) : WriteImageToDisk(region, bytes);
    ExchangeBreakVectors();
    if (ok) BlockWrite(BLOCK(swappingActive), uint8_t(1));
    return ok;
}

SwapRoomShortfall DiskRoomShortfall() { return shortfall; }

bool ChooseSwapMedium(FarPtr top, const char* name1, const char* name2) {
    shortfall = SwapRoomShortfall{};
    if (BlockRead<uint16_t>(BLOCK(managerFlags)) & ManagerFlag::SerialGuard) SerialGuardMark();
    int32_t bytes = int32_t(LinearAddress(top)) - int32_t(LinearAddress(SwapRegionStart()));
    bool emsFeasible = bytes > 0 && EmsFeasible(bytes);
    if (bytes <= 0) return false;
    BlockWrite(BLOCK(swapBytes), bytes);
    uint16_t frame = 0, handle = 0;
    if (emsFeasible && EmsPageFrame(frame) == 0 && frame != 0 && EmsAllocate(PagesFor(bytes), handle) == 0) {
        BlockWrite(BLOCK(emsPageFrame), frame);
        BlockWrite(BLOCK(emsHandle), handle);
        BlockWrite(BLOCK(swapPages), PagesFor(bytes));
        BlockWrite(BLOCK(emsChosen), uint8_t(1));
        BlockWrite(BLOCK(managerFlags), uint16_t(BlockRead<uint16_t>(BLOCK(managerFlags)) | ManagerFlag::SwappingToEms));
        if (InitialSwapOut()) return true;
        EmsFree(handle);   // DOS never frees EMS pages when a program ends
        CannotSwap();
    }
    int length1 = NameLength(name1), length2 = NameLength(name2);
    if (length1 == 0 || length2 == 0 || length1 > MaxSwapName || length2 > MaxSwapName) return false;
    StoreName(BLOCK(swapFile1), name1);
    StoreName(BLOCK(swapFile2), name2);
    uint8_t drive = 0;  // current drive
    if (name1[1] == ':') drive = uint8_t((name1[0] & ~0x20) - 'A' + 1);
    int32_t freeBytes = FreeBytesOnDrive(drive);
    // Each swap file holds the vector table before the region.
    int32_t fileBytes = bytes + SavedVectorTableBytes;
    if (!(2 * fileBytes < freeBytes)) {
        shortfall.bytesNeeded = 2 * fileBytes + 1;
        shortfall.drive = char(drive != 0 ? 'A' + drive - 1 : 'A' + GetCurrentDrive());
        return false;
    }
    WriteKernel(KernelAddress(KernelSymbol::SwapDrive), drive);
    BlockWrite(BLOCK(diskChosen), uint8_t(1));
    if (!InitialSwapOut()) CannotSwap();
    return true;
}

#undef BLOCK
