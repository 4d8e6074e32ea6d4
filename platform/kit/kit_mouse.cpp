// The kit's mouse support over the mouse driver calls.
#include "platform/kit/kit_mouse.h"
#include "platform/mouse.h"

namespace {
constexpr uint16_t EveryMouseEvent = 0x7F;
constexpr int PixelsPerCell = 8;

bool mousePresent;
bool handlerInstalled;
// The driver counts hides and shows, so a hide of a hidden pointer would need two shows to
// undo; the kit calls it only when the pointer's state changes.
bool pointerShown;
uint16_t buttonsSeen;   // at the previous look for a press
}  // namespace

bool KitDetectMouse() {
    uint16_t buttons;
    mousePresent = MouseReset(buttons);
    handlerInstalled = false;
    pointerShown = false;   // a reset hides the pointer
    buttonsSeen = 0;
    return mousePresent;
}

bool KitMouseAvailable() { return mousePresent; }

void KitForgetMouse() {
    mousePresent = false;
    handlerInstalled = false;
    pointerShown = false;
}

void KitInstallMouseHandler() {
    if (!mousePresent) return;
    MouseSetEventRecorder(EveryMouseEvent);
    handlerInstalled = true;
}

void KitRemoveMouseHandler() {
    if (!mousePresent) return;
    MouseSetEventRecorder(0);
    handlerInstalled = false;
}

bool KitMouseHandlerInstalled() { return handlerInstalled; }

void KitShowMouse() {
    if (!mousePresent || pointerShown) return;
    MouseShow();
    pointerShown = true;
}

void KitHideMouse() {
    if (!mousePresent || !pointerShown) return;
    MouseHide();
    pointerShown = false;
}

bool KitMousePointerShown() { return pointerShown; }

MouseSample KitSampleMouse() {
    if (!mousePresent) return MouseSample{0, 0, 0};
    uint16_t buttons = handlerInstalled ? LatestMouseEvent().buttons : 0;
    MouseStatus status = MouseGetStatus();
    if (!handlerInstalled) buttons = status.buttons;
    return MouseSample{buttons, status.x / PixelsPerCell + 1, status.y / PixelsPerCell + 1};
}

bool KitMousePressed(MouseSample& sample) {
    sample = KitSampleMouse();
    bool pressed = sample.buttons != 0 && buttonsSeen == 0;
    buttonsSeen = sample.buttons;
    return pressed;
}
