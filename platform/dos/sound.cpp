// The speaker through timer channel 2, and waits through the BIOS.
#include "platform/sound.h"
#include "platform/interrupt.h"

namespace {
inline void OutByte(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }
inline uint8_t InByte(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
}  // namespace

void Delay(uint16_t milliseconds) {
    uint32_t microseconds = uint32_t(milliseconds) * 1000u;
    Registers r = NewRegisters(0x8600);
    r.ecx = microseconds >> 16;
    r.edx = microseconds & 0xFFFF;
    CallInterrupt(0x15, r);
    if (!r.carry()) return;
    // No BIOS wait service: count timer ticks of 55 ms instead.
    FarPtr ticks = MakeFar(0x40, 0x6C);
    uint16_t wanted = uint16_t((milliseconds + 54) / 55);
    uint16_t start = FarRead16(ticks);
    while (uint16_t(FarRead16(ticks) - start) < wanted) {
    }
}

void Beep(uint16_t hertz, uint16_t milliseconds) {
    uint16_t divisor = uint16_t(1193182u / hertz);
    OutByte(0x43, 0xB6);
    OutByte(0x42, uint8_t(divisor));
    OutByte(0x42, uint8_t(divisor >> 8));
    uint8_t gate = InByte(0x61);
    OutByte(0x61, gate | 3);
    Delay(milliseconds);
    PutSpeakerBits(gate & 3);
}

void PutSpeakerBits(uint8_t bits) { OutByte(0x61, uint8_t((InByte(0x61) & ~3) | (bits & 3))); }
