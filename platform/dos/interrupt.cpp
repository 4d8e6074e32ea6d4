// C++ side of the interrupt stub.
#include "platform/interrupt.h"

extern "C" void DosCallInterrupt(uint32_t vector, Registers* registers);
extern "C" void DosCallFar(uint32_t procedure, Registers* registers);

Registers NewRegisters(uint16_t ax) {
    Registers r{};
    r.eax = ax;
    r.ds = r.es = NearDataSegment();
    return r;
}

void CallInterrupt(uint8_t vector, Registers& registers) { DosCallInterrupt(vector, &registers); }

void CallFar(FarPtr procedure, Registers& registers) {
    DosCallFar(uint32_t(procedure.segment) << 16 | procedure.offset, &registers);
}
