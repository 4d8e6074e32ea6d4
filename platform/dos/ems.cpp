// The expanded memory manager (int 67h) and the test that one is really there.
#include "platform/ems.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"

namespace {
Registers EmsCall(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    Registers r = NewRegisters(ax);
    r.ebx = bx;
    r.edx = dx;
    CallInterrupt(0x67, r);
    return r;
}
}  // namespace

bool EmsDriverPresent() {
    FarPtr handler = MakeFar(FarRead16(MakeFar(0, 0x67 * 4 + 2)), FarRead16(MakeFar(0, 0x67 * 4)));
    if (IsNil(handler) || FarRead8(handler) == 0xCF) return false;  // CFh: a bare IRET
    FileHandle device;
    if (FileOpen("EMMXXXX0", OpenMode::ReadWrite, device) != 0) return false;
    uint16_t info = 0;
    uint8_t ready = 0;
    bool present = DeviceInformation(device, info) == 0 && (info & 0x80) != 0 &&
                   DeviceOutputStatus(device, ready) == 0 && ready != 0;
    if (present && DosVersion() >= 0x030A) {
        uint16_t remote = 0;
        // A DOS that cannot tell local from remote (error) counts as local.
        if (HandleRemoteInfo(device, remote) == 0 && (remote & 0x8000) != 0) present = false;
    }
    FileClose(device);
    return present;
}

uint8_t EmsPageFrame(uint16_t& segment) {
    Registers r = EmsCall(0x4100);
    segment = r.ah() == 0 ? r.bx() : 0;
    return r.ah();
}

uint8_t EmsUnallocatedPages(uint16_t& freePages) {
    Registers r = EmsCall(0x4200);
    freePages = r.ah() == 0 ? r.bx() : 0;
    return r.ah();
}

uint8_t EmsAllocate(uint16_t pages, uint16_t& handle) {
    Registers r = EmsCall(0x4300, pages);
    handle = r.dx();
    return r.ah();
}

uint8_t EmsMapPage(uint8_t physicalPage, uint16_t logicalPage, uint16_t handle) {
    return EmsCall(uint16_t(0x4400 | physicalPage), logicalPage, handle).ah();
}

uint8_t EmsFree(uint16_t handle) { return EmsCall(0x4500, 0, handle).ah(); }
uint8_t EmsSavePageMap(uint16_t handle) { return EmsCall(0x4700, 0, handle).ah(); }
uint8_t EmsRestorePageMap(uint16_t handle) { return EmsCall(0x4800, 0, handle).ah(); }
