// The glove box: every BIOS, DOS, mouse and EMS call goes through one register set.
#pragma once
#include <cstddef>
#include <cstdint>
#include "far_pointer.h"

struct Registers {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t ds, es;
    uint16_t flags;   // after the call

    uint8_t al() const { return uint8_t(eax); }
    uint8_t ah() const { return uint8_t(eax >> 8); }
    uint16_t ax() const { return uint16_t(eax); }
    uint16_t bx() const { return uint16_t(ebx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint16_t dx() const { return uint16_t(edx); }
    uint16_t si() const { return uint16_t(esi); }
    uint16_t di() const { return uint16_t(edi); }
    uint16_t bp() const { return uint16_t(ebp); }
    bool carry() const { return (flags & 1) != 0; }
    bool zero() const { return (flags & 0x40) != 0; }
};
static_assert(offsetof(Registers, ebp) == 24 && offsetof(Registers, ds) == 28 &&
                  offsetof(Registers, es) == 30 && offsetof(Registers, flags) == 32,
              "the interrupt stub reads the record at these offsets");

// A register set with DS and ES at the program's data segment and everything else zero.
Registers NewRegisters(uint16_t ax);
void CallInterrupt(uint8_t vector, Registers& registers);
void CallFar(FarPtr procedure, Registers& registers);
