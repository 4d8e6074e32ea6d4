// The message box: one message centred on the screen, with Ok to read it or, for a question,
// O&K and Cancel to answer it.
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

// The buttons under the message: Ok alone, or O&K and Cancel for a question.
enum class BoxKind : uint8_t { Message, Question };

// Two buttons of the program's dialogs' width, two columns apart; a question's box is at least
// wide enough for them and a column on either side.
constexpr int QuestionButtonWidth = 8, QuestionButtonGap = 2;
constexpr int QuestionButtonsWidth = 2 * QuestionButtonWidth + QuestionButtonGap;
constexpr int ShortestQuestionLayout = QuestionButtonsWidth - 4;

// The box grows with the message: for L characters and h = L div 2 its interior spans columns
// 37 - h to 43 + h and rows 8 to 15, so the text, centred, starts in interior column 4 and Ok
// sits below the message's end; a question's two buttons stand centred below it instead. A message
// waits for Ok (Escape gives Quit, which it ignores); a question ends on O&K (Enter, which it
// has the focus for) or on Cancel, Escape and the right mouse button, which give Quit.
Command RunMessageBox(const String255& text, BoxKind kind) {
    const bool question = kind == BoxKind::Question;
    int length = text.Length();
    int layoutLength = question && length < ShortestQuestionLayout ? ShortestQuestionLayout : length;
    int half = layoutLength / 2;
    ScreenRect interior = {37 - half, 8, 43 + half, 15};
    Dialog box;
    StaticText message;
    PushButton ok, cancel;
    int status = box.Build(interior, ProgramDialogColours.window, ProgramDialogColours.dialog);
    if (status == KitStatus::Ok) {
        message.Set(text.text, length, (interior.Width() - length) / 2 + 1, MessageRow);
        status = box.Add(message);
    }
    if (question) {
        int okColumn = (interior.Width() - QuestionButtonsWidth) / 2 + 1;
        ok.Set("O&K", okColumn, ButtonRow, QuestionButtonWidth, Command::Ok, true);
        cancel.Set("Cancel", okColumn + QuestionButtonWidth + QuestionButtonGap, ButtonRow, QuestionButtonWidth,
                   Command::Quit, false);
    } else {
        ok.Set("&Ok", length - 1, ButtonRow, ButtonWidth, Command::Select, true);
    }
    if (status == KitStatus::Ok) status = box.Add(ok);
    if (status == KitStatus::Ok && question) status = box.Add(cancel);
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
    for (;;) {
        if (DialogMouseSetting) KitShowMouse();
        command = box.Process();
        if (DialogMouseSetting) KitHideMouse();
        if (question ? command == Command::Ok || command == Command::Quit || command == Command::Error
                     : command == Command::Select)
            break;
    }
    box.Erase();
    box.Dispose();
    return command;
}
}  // namespace

void ShowMessage(const String255& text) { RunMessageBox(text, BoxKind::Message); }

void ShowMessage(const char* text) {
    String255 message;
    message.Assign(text);
    RunMessageBox(message, BoxKind::Message);
}

bool AskQuestion(const String255& text) { return RunMessageBox(text, BoxKind::Question) == Command::Ok; }

bool AskQuestion(const char* text) {
    String255 question;
    question.Assign(text);
    return AskQuestion(question);
}
