// Test fixture for a request that cannot be served: DOS reading the console for a program's
// handle read, as a real kernel does it (InDOS at 1, a key wait in the BIOS, no idle call).
//   LAPSE   raises InDOS, waits for one key, and reports what became of the resident test
//           copy's request meanwhile, how many ticks the speaker sounded and port 61h's two
//           speaker bits after it (timer 2's gate is set, the speaker off, before the wait);
//           then it clears InDOS and polls the keyboard for a while, where a pop-up may start.
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/sound.h"
#include "platform/runtime.h"
#include "resident/manager_block.h"
#include "resident/registry.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char LapseInt1C[], LapseOldInt1C[], LapseToneTicks[];
}

namespace {
constexpr FarPtr BiosTicks = MakeFar(0x40, 0x6C);
constexpr uint16_t PollTicks = 6 * 18;

void Say(const String255& line) {
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    WriteStandardOutput("\r\n");
}

FarPtr InDosByte() {
    Registers r = NewRegisters(0x3400);
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

FarPtr InKernel(const char* symbol) {
    return MakeFar(DosLoadSegment, uint16_t(reinterpret_cast<uintptr_t>(symbol)));
}

FarPtr GetVector(uint8_t vector) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

void SetVector(uint8_t vector, FarPtr handler) {
    Registers r = NewRegisters(uint16_t(0x2500 | vector));
    r.ds = handler.segment;
    r.edx = handler.offset;
    CallInterrupt(0x21, r);
}

uint8_t SpeakerBits() {
    uint8_t value;
    asm volatile("inb $0x61, %0" : "=a"(value));
    return uint8_t(value & 0x03);
}

// A field of the resident copy's manager block, found through its registry record.
FarPtr BlockField(FarPtr record, size_t offset) {
    return MakeFar(record.segment,
                   uint16_t(record.offset - offsetof(ManagerBlock, moduleRecord) + offset));
}
}  // namespace

int ProgramMain() {
    ModuleName name;
    name.Assign("KERNTEST");
    FarPtr record = FindModule(name);
    if (IsNil(record)) {
        String255 line;
        line.Assign("LAPSE: KERNTEST is not resident");
        Say(line);
        return 1;
    }
    FarPtr oldTimer = GetVector(0x1C);
    FarWrite32(InKernel(LapseOldInt1C), uint32_t(oldTimer.segment) << 16 | oldTimer.offset);
    SetVector(0x1C, InKernel(LapseInt1C));

    constexpr uint8_t GateOnly = 0x01;   // silent: the speaker is not connected
    PutSpeakerBits(GateOnly);
    FarPtr inDos = InDosByte();
    FarWrite8(inDos, 1);
    String255 line;
    line.Assign("LAPSE console read");
    Say(line);
    uint16_t key = ReadKeyWord();
    uint8_t pending = FarRead8(BlockField(record, offsetof(ManagerBlock, pending)));
    uint16_t countdown = FarRead16(BlockField(record, offsetof(ManagerBlock, requestCountdown)));
    FarWrite8(inDos, 0);
    SetVector(0x1C, oldTimer);

    line.Assign("LAPSE key ");
    line.AppendDecimal(key);
    line.Append(" pending ");
    line.AppendDecimal(pending);
    line.Append(" countdown ");
    line.AppendDecimal(countdown);
    line.Append(" tone ticks ");
    line.AppendDecimal(FarRead16(InKernel(LapseToneTicks)));
    line.Append(" speaker bits ");
    line.AppendDecimal(SpeakerBits());
    PutSpeakerBits(0);
    Say(line);

    uint16_t start = FarRead16(BiosTicks);
    while (uint16_t(FarRead16(BiosTicks) - start) < PollTicks) KeyAvailable();
    line.Assign("LAPSE done");
    Say(line);
    return 0;
}
