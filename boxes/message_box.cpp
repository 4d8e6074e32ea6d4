// The message box: one message, one Ok button, centred on the screen, waiting for the user.
#include "boxes/message_box.h"

#include "platform/dos_system.h"
#include "platform/kit/dialog.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/push_button.h"
#include "platform/kit/static_text.h"
#include "platform/kit/text_output.h"
#include "platform/runtime.h"
#include "boxes/dialog_colours.h"

namespace {
constexpr int MessageRow = 3;
constexpr int ButtonRow = 5;
constexpr int ButtonWidth = 5;
constexpr uint8_t BackdropAttribute = 0x07;

// Written in pieces: the stack is small, and the message may already hold 255 characters.
[[noreturn]] void FailToBuild(int status) {
    PString<11> number;
    number.Clear();
    number.AppendDecimal(status);
    char digits[12];
    number.CopyTo(digits);
    WriteStandardOutput("Error initializing MessageBox: ");
    WriteStandardOutput(digits);
    WriteStandardOutput("\r\n");
    ExitProgram(0);
}

// The box grows with the message: for L characters and h = L div 2 its interior spans columns
// 37 - h to 43 + h and rows 8 to 15, so the text always starts in interior column 4 and the
// button sits below the message's end. Escape gives Quit, which ends the wait only when the
// caller accepts it.
Command RunMessageBox(const String255& text, bool quitEnds) {
    int length = text.Length(), half = length / 2;
    ScreenRect interior = {37 - half, 8, 43 + half, 15};
    Dialog box;
    StaticText message;
    PushButton ok;
    int status = box.Build(interior, ProgramDialogColours.window, ProgramDialogColours.dialog);
    if (status == KitStatus::Ok) {
        message.Set(text.text, length, (interior.Width() - length) / 2 + 1, MessageRow);
        status = box.Add(message);
    }
    if (status == KitStatus::Ok) {
        ok.Set("&Ok", length - 1, ButtonRow, ButtonWidth, Command::Select, true);
        status = box.Add(ok);
    }
    if (status != KitStatus::Ok) {
        box.Dispose();
        FailToBuild(status);
    }

    if (DialogMouseSetting) {
        box.SetMouseSupport(true);
        KitHideMouse();
    }
    SetTextAttribute(BackdropAttribute);
    SetFillCharacter(ShadeCharacter);
    box.Draw();
    Command command = Command::None;
    while (command != Command::Select && !(quitEnds && command == Command::Quit)) {
        if (DialogMouseSetting) KitShowMouse();
        command = box.Process();
        if (DialogMouseSetting) KitHideMouse();
    }
    box.Erase();
    box.Dispose();
    return command;
}
}  // namespace

void ShowMessage(const String255& text) { RunMessageBox(text, false); }

void ShowMessage(const char* text) {
    String255 message;
    message.Assign(text);
    RunMessageBox(message, false);
}

bool ShowRetryMessage(const char* text) {
    String255 message;
    message.Assign(text);
    return RunMessageBox(message, true) == Command::Select;
}
