// BIOS keyboard services (int 16h) and the flag bytes in the BIOS data area.
#include "platform/keyboard.h"
#include "platform/interrupt.h"

bool EnhancedKeyboard() { return (FarRead8(MakeFar(0x40, 0x96)) & 0x10) != 0; }

bool KeyAvailable() {
    Registers r = NewRegisters(EnhancedKeyboard() ? 0x1100 : 0x0100);
    CallInterrupt(0x16, r);
    return !r.zero();
}

uint16_t ReadKeyWord() {
    Registers r = NewRegisters(EnhancedKeyboard() ? 0x1000 : 0x0000);
    CallInterrupt(0x16, r);
    return r.ax();
}

uint8_t ShiftFlags() { return FarRead8(MakeFar(0x40, 0x17)); }

void IdleInterrupt() {
    Registers r = NewRegisters(0);
    CallInterrupt(0x28, r);
}
