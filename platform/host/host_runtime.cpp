// The simulated run-time: program end as an exception the tests catch, standard output kept.
#include <string>
#include "platform/dos_system.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/runtime.h"

namespace {
std::string standardOutput;
constexpr uint16_t SimulatedPsp = 0x0FF0;
constexpr uint16_t SimulatedHeapStart = 0x3000;
constexpr uint16_t HeapReserveParas = 4000;
}  // namespace

void HostResetRuntime() {
    standardOutput.clear();
    SetExitHandler(nullptr);
    HeapInit(SimulatedHeapStart, SimulatedHeapStart + HeapReserveParas);
}

std::string HostStandardOutput() { return standardOutput; }

void WriteStandardOutput(const char* text) { standardOutput += text; }

void ExitProgram(uint8_t exitCode) {
    RunExitHandlers();
    throw HostProgramExit{exitCode};
}

uint16_t ProgramSegmentPrefix() { return SimulatedPsp; }
FarPtr SavedVector(int) { return NilFar(); }
void RestoreSavedVectors() {}
