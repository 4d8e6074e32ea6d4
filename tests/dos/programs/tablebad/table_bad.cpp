// Test fixture for the check of the image's vector table at swap-in: TABLEBAD inverts every bit
// of vector 60h in the table the resident Chronex keeps on its swap medium (the EMS work page,
// or swap file 1's first kilobyte), so that the table is no longer the one Chronex wrote; run
// again, it puts the table back as it was.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/ems.h"
#include "platform/runtime.h"
#include "resident/manager_block.h"
#include "resident/registry.h"

namespace {
constexpr uint16_t Changed = 0x60 * 4;

FarPtr BlockField(FarPtr record, size_t offset) {
    return MakeFar(record.segment, uint16_t(record.offset - offsetof(ManagerBlock, moduleRecord) + offset));
}

bool ToggleInEms(FarPtr record) {
    uint16_t handle = FarRead16(BlockField(record, offsetof(ManagerBlock, emsHandle)));
    uint16_t workPage = uint16_t(FarRead16(BlockField(record, offsetof(ManagerBlock, swapPages))) - 1);
    FarPtr vector = MakeFar(FarRead16(BlockField(record, offsetof(ManagerBlock, emsPageFrame))), Changed);
    if (EmsSavePageMap(handle) != 0 || EmsMapPage(0, workPage, handle) != 0) return false;
    FarWrite32(vector, ~FarRead32(vector));
    return EmsRestorePageMap(handle) == 0;
}

bool ToggleOnDisk(FarPtr record) {
    char name[68];
    FarCopyIn(name, BlockField(record, offsetof(ManagerBlock, swapFile1)), sizeof name);
    name[sizeof name - 1] = 0;
    FileHandle file;
    if (FileOpen(name, OpenMode::ReadWrite, file) != 0) return false;
    uint32_t vector = 0, position;
    uint16_t moved = 0;
    bool ok = FileSeek(file, SeekFrom::Start, Changed, position) == 0 && FileRead(file, &vector, 4, moved) == 0 && moved == 4;
    vector = ~vector;
    ok = ok && FileSeek(file, SeekFrom::Start, Changed, position) == 0 && FileWrite(file, &vector, 4, moved) == 0 && moved == 4;
    return FileClose(file) == 0 && ok;
}
}  // namespace

int ProgramMain() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    FarPtr record = FindModule(name);
    if (IsNil(record)) {
        WriteStandardOutput("TABLEBAD: Chronex is not resident\r\n");
        return 1;
    }
    bool ems = FarRead8(BlockField(record, offsetof(ManagerBlock, emsChosen))) != 0;
    if (!(ems ? ToggleInEms(record) : ToggleOnDisk(record))) {
        WriteStandardOutput("TABLEBAD: the table cannot be reached\r\n");
        return 1;
    }
    WriteStandardOutput(ems ? "TABLEBAD toggled in EMS\r\n" : "TABLEBAD toggled on disk\r\n");
    return 0;
}
