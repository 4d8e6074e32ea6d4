// DOS services other than files: drives, directories, clock, version, country, program.
#include "platform/dos_system.h"
#include "platform/dos_file.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"

DosDate GetDosDate() {
    Registers r = NewRegisters(0x2A00);
    CallInterrupt(0x21, r);
    return DosDate{r.cx(), uint8_t(r.dx() >> 8), uint8_t(r.dx())};
}

DosTime GetDosTime() {
    Registers r = NewRegisters(0x2C00);
    CallInterrupt(0x21, r);
    return DosTime{uint8_t(r.cx() >> 8), uint8_t(r.cx()), uint8_t(r.dx() >> 8), uint8_t(r.dx())};
}

uint8_t GetCurrentDrive() {
    Registers r = NewRegisters(0x1900);
    CallInterrupt(0x21, r);
    return r.al();
}

void SelectDrive(uint8_t drive) {
    Registers r = NewRegisters(0x0E00);
    r.edx = drive;
    CallInterrupt(0x21, r);
}

uint16_t GetCurrentDirectory(uint8_t drive, char (&path)[65]) {
    Registers r = NewRegisters(0x4700);
    r.edx = drive;
    r.esi = uint32_t(reinterpret_cast<uintptr_t>(path));
    path[0] = 0;
    CallInterrupt(0x21, r);
    path[64] = 0;
    return r.carry() ? r.ax() : 0;
}

uint16_t ChangeDirectory(const char* path) {
    Registers r = NewRegisters(0x3B00);
    r.edx = uint32_t(reinterpret_cast<uintptr_t>(path));
    CallInterrupt(0x21, r);
    return r.carry() ? r.ax() : 0;
}

uint16_t TrueName(const char* path, char (&full)[128]) {
    Registers r = NewRegisters(0x6000);
    r.esi = uint32_t(reinterpret_cast<uintptr_t>(path));
    r.edi = uint32_t(reinterpret_cast<uintptr_t>(full));
    full[0] = 0;
    CallInterrupt(0x21, r);
    full[127] = 0;
    if (r.carry()) {
        full[0] = 0;
        return r.ax();
    }
    // A DOS without the service leaves the buffer as it was.
    return full[0] == 0 ? DosError::InvalidFunction : DosError::None;
}

uint16_t DosVersion() {
    Registers r = NewRegisters(0x3000);
    CallInterrupt(0x21, r);
    return uint16_t(r.al() << 8 | r.ah());
}

bool CountryUpperCaseMap(uint8_t (&upper)[0xA6 - 0x80]) {
    if ((DosVersion() >> 8) < 3) return false;
    uint8_t info[34];
    Registers r = NewRegisters(0x3800);
    r.edx = uint32_t(reinterpret_cast<uintptr_t>(info));
    CallInterrupt(0x21, r);
    if (r.carry()) return false;
    // Offset 12h holds the far address of the case map routine: AL in, capital out.
    FarPtr routine = MakeFar(uint16_t(info[0x14] | info[0x15] << 8), uint16_t(info[0x12] | info[0x13] << 8));
    if (IsNil(routine)) return false;
    for (int i = 0; i < 0xA6 - 0x80; ++i) {
        Registers c = NewRegisters(uint16_t(0x80 + i));
        CallFar(routine, c);
        upper[i] = c.al();
    }
    return true;
}

void WriteStandardOutput(const char* text) {
    uint16_t length = 0;
    while (text[length]) ++length;
    Registers r = NewRegisters(0x4000);
    r.ebx = 1;
    r.ecx = length;
    r.edx = uint32_t(reinterpret_cast<uintptr_t>(text));
    CallInterrupt(0x21, r);
}
