// The kit's start-up and its video re-detection.
#include "platform/kit/kit_start.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/screen.h"
#include "platform/kit/text_output.h"

void KitDetectVideo() {
    ReadScreenState();
    UseWholeScreenAsTextWindow();
}

void KitStartUp() {
    KitDetectVideo();
    SetTextAttribute(0x07);
    SetFillCharacter(BlankCharacter);
    KitForgetPendingKey();
    KitDetectMouse();
}
