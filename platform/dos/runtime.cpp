// The DOS run-time: the program's PSP and the end of the program.
#include "platform/runtime.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"

// Written by the entry code before any C++ runs.
extern "C" uint16_t DosPspSegment;

uint16_t ProgramSegmentPrefix() { return DosPspSegment; }

void ExitProgram(uint8_t exitCode) {
    RunExitHandlers();
    Registers r = NewRegisters(uint16_t(0x4C00 | exitCode));
    CallInterrupt(0x21, r);
    for (;;) {
    }
}
