// The free room on a drive, built on the glove box like the file calls of either backend.
#include "platform/dos_file.h"
#include "platform/interrupt.h"

uint16_t DiskFreeSpace(uint8_t drive, DiskSpace& space) {
    Registers r = NewRegisters(0x3600);
    r.edx = drive;
    r.ecx = 0;   // a DOS that answers sets it; left at 0 it means no answer came
    CallInterrupt(0x21, r);
    if (r.ax() == 0xFFFF) return DosError::InvalidDrive;
    if (r.cx() == 0 || r.ax() == 0) return DosError::InvalidFunction;
    space.clusterBytes = uint32_t(r.ax()) * r.cx();
    space.freeBytes = space.clusterBytes * r.bx();
    return DosError::None;
}
