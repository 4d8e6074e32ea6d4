// S(tart): makes a client current and starts charging time to it from a chosen moment.
#pragma once
#include "platform/kit/dialog.h"
#include "platform/kit/push_button.h"
#include "platform/kit/static_text.h"

// Shows the Start dialog; on OK rewrites the status file, adds a new client to the client-name
// file and logs a "Start time" record. Every failure is reported in a message box.
void StartClient();

// --- what the Start and Stop dialogs share ---

// Interior columns 9 to 70 and rows 4 to 20.
constexpr ScreenRect TimeDialogInterior = {9, 4, 70, 20};

// The shaded backdrop behind the dialog, before it opens and after it closes.
void ClearToBackdrop();
// The dialog box with the program's colours, mouse setting and message box, its heading centred
// on row 1, and the OK (default, command Ok) and Cancel (Quit) buttons; the caller adds the
// buttons last, after its fields. Returns the KitStatus of building the box.
int BuildTimeDialog(Dialog& dialog, StaticText& heading, const char* headingText, PushButton& ok, PushButton& cancel);
// A text of the given length centred on an interior row.
void SetCentredText(StaticText& text, const char* characters, int length, int row);
// "Error initializing PickList: " or "Error initializing DialogBox: " with the kit's status;
// the program ends with exit code 1.
[[noreturn]] void EndForBuildFailure(const char* text, int status);
