// The program's dialogs: one place, one backdrop, one colour scheme, one pair of buttons.
#include "boxes/program_dialog.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/screen.h"
#include "platform/kit/text_output.h"
#include "platform/runtime.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {
constexpr uint8_t BackdropAttribute = 0x07;
constexpr int ButtonRow = 16, ButtonWidth = 8, OkColumn = 10, CancelColumn = 49;
}  // namespace

void ClearToBackdrop() { FillArea(WholeScreen(), ShadeCharacter, BackdropAttribute); }

int BuildProgramDialog(Dialog& dialog, StaticText& heading, const char* headingText, PushButton& ok, PushButton& cancel) {
    int result = dialog.Build(ProgramDialogInterior, ProgramDialogColours.window, ProgramDialogColours.dialog);
    dialog.SetMouseSupport(DialogMouseSetting);
    dialog.SetMessageHandler([](const char* text) { ShowMessage(text); });
    int length = 0;
    while (headingText[length] != 0) ++length;
    SetCentredText(heading, headingText, length, 1);
    ok.Set("O&K", OkColumn, ButtonRow, ButtonWidth, Command::Ok, true);
    cancel.Set("Cancel", CancelColumn, ButtonRow, ButtonWidth, Command::Quit, false);
    if (result == KitStatus::Ok) result = dialog.Add(heading);
    return result;
}

Command RunProgramDialog(Dialog& dialog) {
    ClearToBackdrop();
    dialog.Draw();
    Command command = dialog.Run();
    dialog.Erase();
    dialog.Dispose();
    ClearToBackdrop();
    return command;
}

void SetCentredText(StaticText& text, const char* characters, int length, int row) {
    text.Set(characters, length, (ProgramDialogInterior.Width() - length) / 2 + 1, row);
}

void EndForBuildFailure(const char* text, int status) {
    String255 message;
    message.Assign(text);
    message.AppendDecimal(status);
    ShowMessage(message);
    ExitProgram(1);
}
