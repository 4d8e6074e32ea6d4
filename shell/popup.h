// The pop-up procedure: what the hot key runs on top of whatever program is active.
#pragma once
#include <cstdint>

// Takes over the screen, runs the command menu until Q, and puts everything back.
void ChronexPopup();

// Defines the pop-up on the hot key, to run on the stack current at the call; false when the
// key is not usable or taken.
bool DefineChronexPopup(uint16_t hotKey);
