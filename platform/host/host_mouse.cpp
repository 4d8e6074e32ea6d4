// The simulated mouse driver: presence, pointer show/hide counter, position and buttons, and
// the program's event recorder fed from a queue of events a test pushes.
//
// A queued event reaches the program at its next poll of the mouse: LatestMouseEvent while the
// event recorder is installed (the recorder saw it), MouseGetStatus while it is not. Exactly one
// of the two takes events, so a loop that calls both in one pass sees each event once, and
// MouseGetStatus then reports the position of the event the recorder saw.
#include <deque>
#include <vector>

#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace {
constexpr uint16_t PixelsPerCell = 8;
constexpr uint16_t DriverButtons = 3;   // as DOSBox reports

struct Driver {
    bool present;
    uint16_t stateSize;
    int showCounter;          // 0 shown, below 0 hidden, as the driver counts
    uint16_t buttons, x, y;
    uint16_t recorderMask;    // 0: no recorder installed
    MouseEvent latest;
};

Driver driver;
std::deque<MouseEvent> pending;

void CentrePointer() {
    VideoState video = ReadVideoState();
    driver.x = uint16_t(video.columns * PixelsPerCell / 2);
    driver.y = uint16_t(video.rows * PixelsPerCell / 2);
}

void DeliverNext(bool toRecorder) {
    if (pending.empty()) return;
    MouseEvent e = pending.front();
    pending.pop_front();
    driver.buttons = e.buttons;
    driver.x = e.x;
    driver.y = e.y;
    if (toRecorder) driver.latest = e;
}

// The state buffer holds the driver's own fields first; the rest of its size stays zero.
constexpr int SavedWords = 6;
}  // namespace

void HostResetMouse() {
    driver = Driver{};
    driver.present = false;
    driver.stateSize = 496;
    driver.showCounter = -1;
    pending.clear();
    CentrePointer();
}

void HostSetMousePresent(bool present, uint16_t stateSize) {
    driver.present = present;
    driver.stateSize = stateSize;
}

void HostPushMouseEvent(uint16_t buttons, int column, int row) {
    pending.push_back(MouseEvent{buttons, uint16_t(column * PixelsPerCell), uint16_t(row * PixelsPerCell)});
}

bool HostMousePointerVisible() { return driver.present && driver.showCounter == 0; }

// --- mouse driver services ---

bool MouseReset(uint16_t& buttons) {
    if (!driver.present) return false;
    buttons = DriverButtons;
    driver.showCounter = -1;
    driver.buttons = 0;
    driver.recorderMask = 0;   // function 00h also drops the user event handler
    CentrePointer();
    return true;
}

void MouseShow() {
    if (driver.present && driver.showCounter < 0) ++driver.showCounter;
}

void MouseHide() {
    if (driver.present) --driver.showCounter;
}

MouseStatus MouseGetStatus() {
    if (!driver.present) return MouseStatus{0, 0, 0};
    if (driver.recorderMask == 0) DeliverNext(false);
    return MouseStatus{driver.buttons, driver.x, driver.y};
}

void MouseSetWindow(uint16_t, uint16_t) {}

void MouseSetTextCursor(uint16_t, uint16_t) {}

uint16_t MouseStateSize() { return driver.present ? driver.stateSize : 0; }

void MouseSaveState(FarPtr buffer) {
    if (!driver.present) return;
    uint16_t words[SavedWords] = {driver.buttons, driver.x, driver.y, uint16_t(driver.showCounter),
                                  driver.recorderMask, driver.latest.buttons};
    for (uint16_t i = 0; i < driver.stateSize; ++i) {
        uint8_t byte = i < SavedWords * 2 ? uint8_t(words[i / 2] >> (8 * (i % 2))) : 0;
        FarWrite8(FarAdvance(buffer, i), byte);
    }
}

void MouseRestoreState(FarPtr buffer) {
    if (!driver.present || driver.stateSize < SavedWords * 2) return;
    uint16_t words[SavedWords];
    for (int i = 0; i < SavedWords; ++i) words[i] = FarRead16(FarAdvance(buffer, uint32_t(i) * 2));
    driver.buttons = words[0];
    driver.x = words[1];
    driver.y = words[2];
    driver.showCounter = int16_t(words[3]);
    driver.recorderMask = words[4];
    driver.latest.buttons = words[5];
}

void MouseSetEventRecorder(uint16_t mask) {
    if (!driver.present) return;
    driver.recorderMask = mask;
    if (mask != 0) driver.latest = MouseEvent{0, driver.x, driver.y};   // no stale press
}

MouseEvent LatestMouseEvent() {
    if (driver.recorderMask != 0) DeliverNext(true);
    return driver.latest;
}
