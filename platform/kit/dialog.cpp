// Dialog boxes: building, drawing, and the input loop that hands events to the views.
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_status.h"
#include "platform/sound.h"

namespace {
constexpr uint8_t CloseMarkCharacter = 0xFE;
constexpr int CloseMarkOffset = 2;   // columns from the frame's left corner to the "["
}  // namespace

int Dialog::Build(const ScreenRect& interior, const WindowColourTable& windowColours, const DialogColourTable& dialogColours) {
    windowColours_ = &windowColours;
    dialogColours_ = &dialogColours;
    viewCount_ = 0;
    focused_ = -1;
    shown_ = false;
    return window_.Build(interior, nullptr, ColoursFromTable(windowColours), WindowStyle{false, false});
}

int Dialog::Add(View& view) {
    if (viewCount_ == MaxDialogViews) return KitStatus::TooManyControls;
    const ScreenRect& interior = Interior();
    if (view.Column() < 1 || view.Row() < 1 || view.Width() < 1 || view.Height() < 1 ||
        view.Column() + view.Width() - 1 > interior.Width() || view.Row() + view.Height() - 1 > interior.Height())
        return KitStatus::ControlOutside;
    view.owner_ = this;
    views_[viewCount_] = &view;
    if (focused_ < 0 && view.TakesFocus()) {
        focused_ = viewCount_;
        view.Entered(true);
    }
    ++viewCount_;
    return KitStatus::Ok;
}

ScreenRect View::ScreenArea() const {
    int left = owner_->Interior().left + column_ - 1, top = owner_->Interior().top + row_ - 1;
    return ScreenRect{left, top, left + width_ - 1, top + height_ - 1};
}

bool View::Focused() const { return owner_ != nullptr && owner_->IsFocused(*this); }

uint8_t Dialog::WindowAttribute(int index) const { return PickColour(windowColours_->pairs[index]); }
uint8_t Dialog::ControlAttribute(int index) const { return PickColour(dialogColours_->pairs[index]); }

void Dialog::Draw() {
    if (!window_.Placed() || shown_) return;
    cursorBefore_ = SaveCursor();
    window_.Draw();
    if (closeMarkAttribute_ != 0) {
        const ScreenRect& frame = window_.Frame();
        const char mark[] = {'[', char(CloseMarkCharacter), ']'};
        WriteDirect(frame.left + CloseMarkOffset, frame.top, mark, 3, closeMarkAttribute_);
    }
    DrawViews();
    shown_ = true;
}

void Dialog::DrawViews() {
    for (int i = 0; i < viewCount_; ++i) views_[i]->Draw();
}

Command Dialog::Process() {
    if (!window_.Placed()) return Command::Error;
    for (;;) {
        if (focused_ >= 0) views_[focused_]->PlaceCursor();
        else HideCursor();
        Event event = WaitForEvent(mouseSupport_ && KitMouseAvailable());
        Command command = Dispatch(event);
        if (command == Command::None) continue;
        if (command == Command::Quit || command == Command::Error || Accepted()) return command;
    }
}

Command Dialog::Run() {
    if (mouseSupport_) KitShowMouse();
    Command command = Process();
    if (mouseSupport_) KitHideMouse();
    return command;
}

void Dialog::Erase() {
    if (!shown_) return;
    window_.Erase();
    RestoreCursor(cursorBefore_);
    shown_ = false;
}

void Dialog::Dispose() {
    window_.Dispose();
    viewCount_ = 0;
    focused_ = -1;
}

bool Dialog::Focus(View& view, bool byKeyboard) {
    for (int i = 0; i < viewCount_; ++i) {
        if (views_[i] != &view || !view.TakesFocus()) continue;
        if (i == focused_) return true;
        if (!ReleaseFocus()) return false;
        SetFocus(i, byKeyboard);
        return true;
    }
    return false;
}

bool Dialog::OnCloseMark(int column, int row) const {
    const ScreenRect& frame = window_.Frame();
    return closeMarkAttribute_ != 0 && row == frame.top && column == frame.left + CloseMarkOffset + 1;
}

Command Dialog::Dispatch(Event& event) {
    if (event.kind == EventKind::MouseDown) {
        if ((event.buttons & RightMouseButton) != 0 || OnCloseMark(event.column, event.row)) return Command::Quit;
        for (int i = 0; i < viewCount_; ++i) {
            View& view = *views_[i];
            if (!view.TakesFocus() || !view.ScreenArea().Contains(event.column, event.row)) continue;
            if (!Focus(view, false)) return Command::None;
            break;
        }
    }
    if (focused_ >= 0) {
        Command command = views_[focused_]->HandleEvent(event);
        if (command != Command::None || event.kind == EventKind::None) return command;
    }
    for (int i = 0; i < viewCount_; ++i) {
        if (i == focused_) continue;
        Command command = views_[i]->HandleEvent(event);
        if (command != Command::None || event.kind == EventKind::None) return command;
    }
    if (event.kind != EventKind::Key) return Command::None;
    char c = KeyCharacter(event.keyWord);
    if (c == EnterCharacter) {
        for (int i = 0; i < viewCount_; ++i)
            if (views_[i]->DefaultCommand() != Command::None) return views_[i]->DefaultCommand();
    } else if (c == EscapeCharacter) {
        return Command::Quit;
    } else if (c == TabCharacter) {
        MoveFocus(1);
    } else if (event.keyWord == ShiftTabKey) {
        MoveFocus(-1);
    }
    return Command::None;
}

void Dialog::MoveFocus(int step) {
    if (focused_ < 0 || !ReleaseFocus()) return;
    int next = focused_;
    for (int tries = 0; tries < viewCount_; ++tries) {
        next = (next + step + viewCount_) % viewCount_;
        if (views_[next]->TakesFocus()) break;
    }
    SetFocus(next, true);
}

bool Dialog::ReleaseFocus() {
    const char* refusal = focused_ >= 0 ? views_[focused_]->Refusal() : nullptr;
    if (refusal == nullptr) return true;
    Tell(refusal);
    return false;
}

// Every view is drawn again: labels show whether the view they name has the focus.
void Dialog::SetFocus(int index, bool byKeyboard) {
    focused_ = index;
    views_[index]->Entered(byKeyboard);
    if (shown_) DrawViews();
}

bool Dialog::Accepted() {
    for (int i = 0; i < viewCount_; ++i) {
        const char* refusal = views_[i]->Refusal();
        if (refusal == nullptr) continue;
        if (i != focused_) SetFocus(i, true);
        Tell(refusal);
        return false;
    }
    for (int i = 0; i < viewCount_; ++i) views_[i]->Commit();
    return true;
}

// The message box hides the pointer when it closes; the dialog still waits, so it comes back.
void Dialog::Tell(const char* text) {
    if (showMessage_ == nullptr) {
        ShortBeep();
        return;
    }
    bool pointerShown = KitMousePointerShown();
    showMessage_(text);
    if (pointerShown) KitShowMouse();
}
