// The DOS start-up after the assembly entry: the vectors the program may change are saved, the
// heap is set up, and the program runs; and the saved vectors go back before going resident.
#include "platform/runtime.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"

// Written by the entry code before any C++ runs.
extern "C" {
uint16_t DosPspSegment;
uint16_t DosLoadSegment;
// The command tail from PSP:80h, copied before anything may run over the PSP's tail.
char DosCommandTail[128];
extern char __heap_segment_rel[];
}

namespace {
FarPtr savedVectors[SavedVectorCount];
// The program's DTA, here rather than at PSP:80h, where DOS puts it.
uint8_t transferArea[128];

FarPtr ReadVector(uint8_t number) {
    return MakeFar(FarRead16(MakeFar(0, uint16_t(number * 4 + 2))), FarRead16(MakeFar(0, uint16_t(number * 4))));
}
}  // namespace

extern "C" void DosProgramStart() {
    FarCopyIn(DosCommandTail, MakeFar(DosPspSegment, 0x80), sizeof DosCommandTail);
    Registers dta = NewRegisters(0x1A00);
    dta.edx = uint16_t(reinterpret_cast<uintptr_t>(transferArea));
    CallInterrupt(0x21, dta);
    for (int i = 0; i < SavedVectorCount; ++i) savedVectors[i] = ReadVector(SavedVectorNumbers[i]);
    uint16_t heapStart = uint16_t(DosLoadSegment + uint16_t(reinterpret_cast<uintptr_t>(__heap_segment_rel)));
    uint16_t memoryTop = FarRead16(MakeFar(DosPspSegment, 2));
    HeapInit(heapStart, memoryTop);
    ExitProgram(uint8_t(ProgramMain()));
}

FarPtr SavedVector(int index) { return savedVectors[index]; }

void RestoreSavedVectors() {
    for (int i = 0; i < SavedVectorCount; ++i) {
        Registers r = NewRegisters(uint16_t(0x2500 | SavedVectorNumbers[i]));
        r.ds = savedVectors[i].segment;
        r.edx = savedVectors[i].offset;
        CallInterrupt(0x21, r);
    }
}
