// The status numbers the kit reports when a window or dialog cannot be built (0 = built).
#pragma once

namespace KitStatus {
constexpr int Ok = 0;
constexpr int OffScreen = 1;          // the frame would leave the screen
constexpr int ControlOutside = 2;     // a control does not lie inside its dialog's interior
constexpr int TooManyControls = 3;
constexpr int BadList = 4;            // a pick list without room for its items, or without its items
constexpr int OutOfMemory = 8;        // the heap cannot hold what the window covers (as DOS counts it)
}  // namespace KitStatus
