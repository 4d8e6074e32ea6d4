// A stand-in for a real DOS kernel's use of its callers' stacks over DOSBox's DOS (see
// dos_entry.S):
//   DOSSTACK            hooks int 21h and stays resident; load it before the program under
//                       test, so that it stays in memory while that program's pop-ups
//                       exchange their memory, and sees every DOS call they make
//   DOSSTACK COUNT      says how many critical errors the resident copy raised
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], DosStackInt21[], DosStackOld21[], DosStackCriticalErrors[];
}

namespace {
uint16_t InKernel(const char* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }

FarPtr GetVector(uint8_t vector) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

int Install() {
    FarPtr old = GetVector(0x21);
    FarWrite32(MakeFar(DosLoadSegment, InKernel(DosStackOld21)), uint32_t(old.segment) << 16 | old.offset);
    Registers r = NewRegisters(0x2521);
    r.ds = DosLoadSegment;
    r.edx = InKernel(DosStackInt21);
    CallInterrupt(0x21, r);
    WriteStandardOutput("DOSSTACK DOS calls push on their callers' stacks as on a real kernel\r\n");
    r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + InKernel(__kernel_paras) - ProgramSegmentPrefix());
    CallInterrupt(0x21, r);
    return 1;
}

// The resident copy is the one whose entry int 21h leads to first.
int Count() {
    FarPtr entry = GetVector(0x21);
    if (entry.offset != InKernel(DosStackInt21)) {
        WriteStandardOutput("DOSSTACK is not resident in front of DOS\r\n");
        return 1;
    }
    String255 line;
    line.Assign("DOSSTACK critical errors ");
    line.AppendDecimal(FarRead16(MakeFar(entry.segment, InKernel(DosStackCriticalErrors))));
    line.Append("\r\n");
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    return 0;
}
}  // namespace

int ProgramMain() {
    char mode[16];
    Argument(1, mode, sizeof mode);
    String255 m;
    m.Assign(mode);
    if (m.Equals("COUNT")) return Count();
    return Install();
}
