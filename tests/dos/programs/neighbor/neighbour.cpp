// A small resident neighbour for the DOS tests, hooking int 09h and int 2Dh behind
// interrupt-sharing headers as any well-behaved resident program does:
//   NEIGHBOR          takes the first free multiplex number and stays resident
//   NEIGHBOR DAMAGED  the same, then spoils its int 09h header's "KB" (a hooker without one)
//   NEIGHBOR GARBAGE  answers its number with a signature pointer into the vector table
//   NEIGHBOR ALL      answers "in use" on all 256 numbers
//   NEIGHBOR /U       finds the resident neighbour by its signature and takes it out of each
//                     chain, wherever it lies, when every program in front of it has a header
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "resident/isp_header.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], NeighbourNumber[], NeighbourMode[], NeighbourHookList[];
}

namespace {
// The kernel's modes; a damaged header is made here and needs none.
constexpr uint8_t ModeAllNumbers = 1, ModeGarbage = 2, Damaged = 3;
constexpr char Signature[] = "CHRONTSTNEIGHBOR";
constexpr int Hooks = 2;

void Say(const char* text) {
    WriteStandardOutput(text);
    WriteStandardOutput("\r\n");
}

uint16_t InKernel(const char* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }

FarPtr Vector(uint8_t vector) {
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

Registers Multiplex(uint8_t number, uint8_t function) {
    Registers r = NewRegisters(uint16_t(number << 8 | function));
    CallInterrupt(0x2D, r);
    return r;
}

// The kernel segment of the resident neighbour, from its signature; 0 when none answers.
uint16_t FindResident() {
    for (int number = 0; number < 256; ++number) {
        Registers r = Multiplex(uint8_t(number), 0x00);
        if (r.al() != 0xFF) continue;
        bool same = true;
        for (int i = 0; i < 16; ++i) same = same && char(FarRead8(MakeFar(r.dx(), uint16_t(r.di() + i)))) == Signature[i];
        if (same) return r.dx();
    }
    return 0;
}

FarPtr Entry(uint16_t kernel, int i) {
    return MakeFar(kernel, FarRead16(MakeFar(kernel, uint16_t(InKernel(NeighbourHookList) + i * 3 + 1))));
}
uint8_t HookedVector(uint16_t kernel, int i) { return FarRead8(MakeFar(kernel, uint16_t(InKernel(NeighbourHookList) + i * 3))); }

void FreeBlock(uint16_t segment) {
    Registers r = NewRegisters(0x4900);
    r.es = segment;
    CallInterrupt(0x21, r);
}

// Both vectors are checked before either changes.
int Remove() {
    uint16_t kernel = FindResident();
    if (kernel == 0) {
        Say("NEIGHBOR not resident");
        return 1;
    }
    FarPtr links[Hooks];
    for (int i = 0; i < Hooks; ++i) {
        if (!FindLink(Vector(HookedVector(kernel, i)), Entry(kernel, i), links[i])) {
            Say("NEIGHBOR cannot be removed");
            return 1;
        }
    }
    for (int i = 0; i < Hooks; ++i) {
        FarPtr next = MakeFar(FarRead16(FarAdvance(Entry(kernel, i), IspNextOffset + 2)), FarRead16(FarAdvance(Entry(kernel, i), IspNextOffset)));
        if (IsNil(links[i])) {
            SetVector(HookedVector(kernel, i), next);
        } else {
            FarWrite16(links[i], next.offset);
            FarWrite16(FarAdvance(links[i], 2), next.segment);
        }
    }
    uint16_t psp = uint16_t(kernel - 0x10);
    uint16_t environment = FarRead16(MakeFar(psp, 0x2C));
    if (environment != 0) FreeBlock(environment);
    FreeBlock(psp);
    Say(IsNil(links[0]) && IsNil(links[1]) ? "NEIGHBOR removed" : "NEIGHBOR removed from the middle of a chain");
    return 0;
}

int Install(uint8_t mode) {
    if (FindResident() != 0) {
        Say("NEIGHBOR already resident");
        return 1;
    }
    int number = 0;
    while (number < 256 && Multiplex(uint8_t(number), 0x00).al() != 0x00) ++number;
    if (number == 256) {
        Say("NEIGHBOR finds no free multiplex number");
        return 1;
    }
    FarWrite8(MakeFar(DosLoadSegment, InKernel(NeighbourNumber)), uint8_t(number));
    FarWrite8(MakeFar(DosLoadSegment, InKernel(NeighbourMode)), mode == ModeAllNumbers || mode == ModeGarbage ? mode : 0);
    for (int i = 0; i < Hooks; ++i) {
        FarPtr entry = Entry(DosLoadSegment, i);
        FarPtr previous = Vector(HookedVector(DosLoadSegment, i));
        FarWrite16(FarAdvance(entry, IspNextOffset), previous.offset);
        FarWrite16(FarAdvance(entry, IspNextOffset + 2), previous.segment);
        SetVector(HookedVector(DosLoadSegment, i), entry);
    }
    if (mode == Damaged) FarWrite16(FarAdvance(Entry(DosLoadSegment, 0), 6), 0);
    Say(mode == Damaged ? "NEIGHBOR resident, its int 09h header damaged" : "NEIGHBOR resident");
    Registers r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + InKernel(__kernel_paras) - ProgramSegmentPrefix());
    CallInterrupt(0x21, r);
    return 1;
}
}  // namespace

int ProgramMain() {
    char option[16] = {};
    Argument(1, option, sizeof option);
    String255 o;
    o.Assign(option);
    if (o.Equals("/U")) return Remove();
    if (o.Equals("ALL")) return Install(ModeAllNumbers);
    if (o.Equals("GARBAGE")) return Install(ModeGarbage);
    if (o.Equals("DAMAGED")) return Install(Damaged);
    return Install(0);
}
