// How the kernel tells that DOS may be entered: the InDOS byte and the critical-error flag.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"

// Where the critical-error flag lies for a DOS version (major high, minor low); nil below 2.00.
FarPtr CriticalErrorFlagAddress(FarPtr inDos, uint16_t version);
// Whether the idle path may trust that flag: not where the address is not derived.
bool CriticalFlagTestedWhenIdle(uint16_t version);
// A network shell reporting a login (int 21h function E3h, bindery access level).
bool NetworkLoginPresent();
