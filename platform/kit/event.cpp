// The kit's event source: the keyboard first, then the mouse.
#include "platform/kit/event.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"

Event WaitForEvent(bool withMouse) {
    for (;;) {
        if (KitKeyPressed()) return Event{EventKind::Key, KitReadKeyWord(), 0, 0, 0};
        MouseSample sample;
        if (withMouse && KitMousePressed(sample))
            return Event{EventKind::MouseDown, 0, sample.column, sample.row, sample.buttons};
    }
}
