// Test fixtures for the resident kernel's choice of a safe moment:
//   SAFETY BUSY    computes for a while without calling the BIOS or DOS (the timer path)
//   SAFETY INDOS   holds DOS's InDOS byte at 1 for a while, polling the keyboard, then clears it
//   SAFETY IDLE    issues int 28h with InDOS at 1 as DOS does at its prompt, never int 16h
//   SAFETY HOOK9   hooks int 09h after the resident copy and stays resident
//   SAFETY GRAPH   shows a graphics screen, and after Esc says whether every pixel stayed
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], SafetyInt09[], SafetyOldInt09[];
}

namespace {
constexpr FarPtr BiosTicks = MakeFar(0x40, 0x6C);
constexpr uint16_t TicksPerSecond = 18;

void Say(const char* text) {
    WriteStandardOutput(text);
    WriteStandardOutput("\r\n");
}

FarPtr InDosByte() {
    Registers r = NewRegisters(0x3400);
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

// Runs step until the given number of timer ticks has passed.
void ForTicks(uint16_t ticks, void (*step)()) {
    uint16_t start = FarRead16(BiosTicks);
    while (uint16_t(FarRead16(BiosTicks) - start) < ticks) step();
}

void Nothing() {}
void PollKeyboard() { KeyAvailable(); }
void Idle() { IdleInterrupt(); }

// Mode 13h: 320 x 200 pixels, one byte each at A000:0000.
uint8_t Pixel(uint16_t i) { return uint8_t(i * 7 + (i >> 8)); }

void SetVideoMode(uint8_t mode) {
    Registers r = NewRegisters(mode);
    CallInterrupt(0x10, r);
}

int Graphics() {
    constexpr uint16_t Pixels = 320 * 200;
    SetVideoMode(0x13);
    for (uint16_t i = 0; i < Pixels; ++i) FarWrite8(MakeFar(0xA000, i), Pixel(i));
    while ((ReadKeyWord() & 0xFF) != 27) {
    }
    uint16_t changed = 0;
    for (uint16_t i = 0; i < Pixels; ++i)
        if (FarRead8(MakeFar(0xA000, i)) != Pixel(i)) ++changed;
    SetVideoMode(0x03);
    String255 line;
    line.Assign("SAFETY graphics pixels changed ");
    line.AppendDecimal(changed);
    char text[256];
    line.CopyTo(text);
    Say(text);
    return 0;
}

int HookKeyboard() {
    Registers r = NewRegisters(0x3509);
    CallInterrupt(0x21, r);
    FarWrite32(MakeFar(DosLoadSegment, uint16_t(reinterpret_cast<uintptr_t>(SafetyOldInt09))), uint32_t(r.es) << 16 | r.bx());
    r = NewRegisters(0x2509);
    r.ds = DosLoadSegment;
    r.edx = uint16_t(reinterpret_cast<uintptr_t>(SafetyInt09));
    CallInterrupt(0x21, r);
    Say("SAFETY hooked int 09h");
    r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + uint16_t(reinterpret_cast<uintptr_t>(__kernel_paras)) - ProgramSegmentPrefix());
    CallInterrupt(0x21, r);
    return 1;
}
}  // namespace

int ProgramMain() {
    char mode[16];
    Argument(1, mode, sizeof mode);
    String255 m;
    m.Assign(mode);
    if (m.Equals("BUSY")) {
        Say("SAFETY busy");
        ForTicks(5 * TicksPerSecond, Nothing);
        Say("SAFETY done");
    } else if (m.Equals("INDOS")) {
        FarPtr inDos = InDosByte();
        FarWrite8(inDos, 1);
        Say("SAFETY InDOS set");
        ForTicks(3 * TicksPerSecond, PollKeyboard);
        FarWrite8(inDos, 0);
        Say("SAFETY InDOS cleared");
        ForTicks(4 * TicksPerSecond, PollKeyboard);
        Say("SAFETY done");
    } else if (m.Equals("IDLE")) {
        FarPtr inDos = InDosByte();
        Say("SAFETY idle");
        FarWrite8(inDos, 1);
        ForTicks(5 * TicksPerSecond, Idle);
        FarWrite8(inDos, 0);
        Say("SAFETY done");
    } else if (m.Equals("GRAPH")) {
        return Graphics();
    } else if (m.Equals("HOOK9")) {
        return HookKeyboard();
    } else {
        Say("SAFETY: BUSY, INDOS, IDLE, GRAPH or HOOK9");
    }
    return 0;
}
