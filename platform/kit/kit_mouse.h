// The kit's mouse support: whether a driver answers, the kit's event handler, the pointer,
// and the mouse as text cells.
#pragma once
#include <cstdint>

// Resets the driver and remembers whether it answered; the driver's reset also drops any
// event handler, so the kit's counts as removed afterwards.
bool KitDetectMouse();
bool KitMouseAvailable();
// From now on the kit treats the mouse as absent (a driver that cannot save its state).
void KitForgetMouse();

void KitInstallMouseHandler();    // every movement, press and release (mask 7Fh)
void KitRemoveMouseHandler();
bool KitMouseHandlerInstalled();

// Nothing without a mouse. Showing a shown pointer or hiding a hidden one changes nothing.
void KitShowMouse();
void KitHideMouse();
bool KitMousePointerShown();

struct MouseSample {
    uint16_t buttons;   // 0: none held
    int column, row;    // the pointer's cell, counted from 1
};
// With the kit's handler installed the buttons are those of the latest event it recorded and
// the position is the driver's; without it both come from the driver.
MouseSample KitSampleMouse();
// True when a button went down since the previous look; sample gets the pointer's cell.
bool KitMousePressed(MouseSample& sample);
