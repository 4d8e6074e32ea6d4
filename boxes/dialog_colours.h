// The program's dialog colour scheme, shared by the message box and every dialog box.
#pragma once
#include "platform/kit/colours.h"

struct DialogColourScheme {
    WindowColourTable window;
    DialogColourTable dialog;
};

extern const DialogColourScheme ProgramDialogColours;

// Dialogs switch the kit's mouse support on, and show the pointer while they wait for input.
constexpr bool DialogMouseSetting = true;
