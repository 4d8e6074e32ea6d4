// Every message the program gives goes through one box that waits for Ok.
#pragma once
#include "platform/pstring.h"

// The longest message whose box fits on an 80-column screen; a longer one cannot be shown.
constexpr int LongestMessage = 71;

void ShowMessage(const String255& text);
void ShowMessage(const char* text);

// The one box that can be given up: laid out like ShowMessage, it returns true when Ok is
// chosen (Enter or a click) and false on Escape. For "Printer is not ready", where waiting
// for a printer that is not there would hang the pop-up.
bool ShowRetryMessage(const char* text);
