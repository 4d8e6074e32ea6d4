// Which program DOS takes as the current one (51h, 50h), over int 21h on either backend: the
// host's calls reach the int 21h handler a test installs.
#include "platform/dos_system.h"
#include "platform/interrupt.h"

uint16_t GetCurrentPsp() {
    Registers r = NewRegisters(0x5100);
    CallInterrupt(0x21, r);
    return r.bx();
}

void SetCurrentPsp(uint16_t psp) {
    Registers r = NewRegisters(0x5000);
    r.ebx = psp;
    CallInterrupt(0x21, r);
}
