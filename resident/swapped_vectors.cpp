// The vector table on the swap medium, read and written one vector at a time from inside a
// pop-up: the table lies in EMS at the start of the work page, on a disk at the start of swap
// file 2, which holds the interrupted program's memory while a pop-up runs.
#include "resident/swapped_vectors.h"
#include "platform/dos_file.h"
#include "platform/ems.h"
#include "resident/kernel_link.h"

namespace {
#define BLOCK(field) offsetof(ManagerBlock, field)

// The work page is mapped at physical page 0 for the access, and the map in force comes back.
bool AccessInEms(uint8_t vector, FarPtr& handler, bool write) {
    uint16_t handle = BlockRead<uint16_t>(BLOCK(emsHandle));
    if (EmsSavePageMap(handle) != 0) return false;
    bool ok = EmsMapPage(0, uint16_t(BlockRead<uint16_t>(BLOCK(swapPages)) - 1), handle) == 0;
    FarPtr at = MakeFar(BlockRead<uint16_t>(BLOCK(emsPageFrame)), uint16_t(vector * 4));
    if (ok && write) WriteKernel(at, handler);
    if (ok && !write) handler = ReadKernel<FarPtr>(at);
    return EmsRestorePageMap(handle) == 0 && ok;
}

bool AccessOnDisk(uint8_t vector, FarPtr& handler, bool write) {
    char name[SwapFileNameBytes];
    SwapFileName(BlockField(0), BLOCK(swapFile2), name);
    FileHandle file;
    if (FileOpen(name, write ? OpenMode::ReadWrite : OpenMode::Read, file) != 0) return false;
    uint32_t position;
    uint16_t moved = 0;
    bool ok = FileSeek(file, SeekFrom::Start, int32_t(vector) * 4, position) == 0;
    if (ok && write) ok = FileWrite(file, &handler, sizeof handler, moved) == 0 && moved == sizeof handler;
    if (ok && !write) ok = FileRead(file, &handler, sizeof handler, moved) == 0 && moved == sizeof handler;
    return FileClose(file) == 0 && ok;
}

bool Access(uint8_t vector, FarPtr& handler, bool write) {
    if (!BlockRead<uint8_t>(BLOCK(swappingActive))) return false;
    if (BlockRead<uint8_t>(BLOCK(emsChosen))) return AccessInEms(vector, handler, write);
    return BlockRead<uint8_t>(BLOCK(diskChosen)) && AccessOnDisk(vector, handler, write);
}
#undef BLOCK
}  // namespace

FarPtr SwappedVector(uint8_t vector) {
    FarPtr handler = NilFar();
    if (!Access(vector, handler, false)) return NilFar();
    return handler;
}

bool SetSwappedVector(uint8_t vector, FarPtr handler) { return Access(vector, handler, true); }
