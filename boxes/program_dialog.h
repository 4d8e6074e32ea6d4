// What the program's dialogs (Start, Stop, Delete, Report) share: their place, backdrop,
// colours, heading, OK and Cancel buttons, and the end of the program when one cannot be built.
#pragma once
#include "platform/kit/dialog.h"
#include "platform/kit/push_button.h"
#include "platform/kit/static_text.h"

// Interior columns 9 to 70 and rows 4 to 20.
constexpr ScreenRect ProgramDialogInterior = {9, 4, 70, 20};

// The shaded backdrop behind the dialog, before it opens and after it closes.
void ClearToBackdrop();
// The dialog box with the program's colours, mouse setting and message box, its heading centred
// on row 1, and the OK (default, command Ok) and Cancel (Quit) buttons; the caller adds the
// buttons last, after its fields. Returns the KitStatus of building the box.
int BuildProgramDialog(Dialog& dialog, StaticText& heading, const char* headingText, PushButton& ok, PushButton& cancel);
// Shows the dialog on the backdrop, runs it until it gives a command, and takes it down again:
// the backdrop is all that stays. Returns the command.
Command RunProgramDialog(Dialog& dialog);
// A text of the given length centred on an interior row.
void SetCentredText(StaticText& text, const char* characters, int length, int row);
// "Error initializing PickList: " or "Error initializing DialogBox: " with the kit's status;
// the program ends with exit code 1.
[[noreturn]] void EndForBuildFailure(const char* text, int status);
