// Test fixtures for the resident kernel's choice of a safe moment:
//   SAFETY BUSY    computes for a while without calling the BIOS or DOS (the timer path)
//   SAFETY INDOS   holds DOS's InDOS byte at 1 for a while, polling the keyboard, then clears it
//   SAFETY IDLE    issues int 28h with InDOS at 1 as DOS does at its prompt, never int 16h
//   SAFETY HOOK9   hooks int 09h after the resident copy and stays resident
//   SAFETY GRAPH   shows a graphics screen, and after Esc says whether every pixel stayed
//   SAFETY CRITERR holds DOS's critical-error flag at 1 for a while, polling the keyboard
//   SAFETY HOOK13  installs a disk service whose function FEh takes 50 ticks, and stays resident
//   SAFETY CALL13  calls that slow disk service once
//   SAFETY SERIAL  turns COM1's interrupts on, polls the keyboard a while, and says what its
//                  interrupt-enable register holds then; SAFETY SERIALON only turns them on
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], SafetyInt09[], SafetyOldInt09[], SafetyInt13[], SafetyOldInt13[];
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

uint16_t Com1() { return FarRead16(MakeFar(0x40, 0)); }

void EnableCom1Interrupts() {
    asm volatile("outb %0, %w1" : : "a"(uint8_t(0x05)), "Nd"(uint16_t(Com1() + 1)));
}

uint8_t Com1InterruptEnable() {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(uint16_t(Com1() + 1)));
    return value;
}

uint16_t InKernel(const char* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }

// Hooks the vector with a handler in the kept kernel, and stays resident with it.
int HookAndStay(uint8_t vector, const char* handler, const char* oldHandler, const char* what) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    FarWrite32(MakeFar(DosLoadSegment, InKernel(oldHandler)), uint32_t(r.es) << 16 | r.bx());
    r = NewRegisters(uint16_t(0x2500 | vector));
    r.ds = DosLoadSegment;
    r.edx = InKernel(handler);
    CallInterrupt(0x21, r);
    Say(what);
    r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + InKernel(__kernel_paras) - ProgramSegmentPrefix());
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
        return HookAndStay(0x09, SafetyInt09, SafetyOldInt09, "SAFETY hooked int 09h");
    } else if (m.Equals("HOOK13")) {
        return HookAndStay(0x13, SafetyInt13, SafetyOldInt13, "SAFETY hooked int 13h");
    } else if (m.Equals("CALL13")) {
        Say("SAFETY slow disk call");
        Registers r = NewRegisters(0xFE00);
        CallInterrupt(0x13, r);
        Say("SAFETY slow disk call done");
        ForTicks(2 * TicksPerSecond, PollKeyboard);
        Say("SAFETY done");
    } else if (m.Equals("SERIALON")) {
        EnableCom1Interrupts();
    } else if (m.Equals("SERIAL")) {
        EnableCom1Interrupts();
        Say("SAFETY serial on");
        ForTicks(4 * TicksPerSecond, PollKeyboard);
        String255 line;
        line.Assign("SAFETY COM1 IER ");
        line.AppendDecimal(Com1InterruptEnable());
        char text[256];
        line.CopyTo(text);
        Say(text);
    } else if (m.Equals("CRITERR")) {
        FarPtr flag = InDosByte();
        flag.offset = uint16_t(flag.offset - 1);   // the byte before InDOS from DOS 3.10 on
        uint8_t saved = FarRead8(flag);
        FarWrite8(flag, 1);
        Say("SAFETY critical error set");
        ForTicks(3 * TicksPerSecond, PollKeyboard);
        FarWrite8(flag, saved);
        Say("SAFETY critical error cleared");
        ForTicks(4 * TicksPerSecond, PollKeyboard);
        Say("SAFETY done");
    } else {
        Say("SAFETY: BUSY, INDOS, CRITERR, IDLE, GRAPH, HOOK9, HOOK13 or CALL13");
    }
    return 0;
}
