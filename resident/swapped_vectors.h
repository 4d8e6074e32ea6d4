// The vector table that lies on the swap medium: inside a pop-up, the one in force outside it.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"

// Nil when the medium cannot be read.
FarPtr SwappedVector(uint8_t vector);
// False when the medium cannot be written.
bool SetSwappedVector(uint8_t vector, FarPtr handler);
