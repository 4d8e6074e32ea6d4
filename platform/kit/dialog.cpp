// Dialog boxes: building, drawing, and the input loop that hands events to the views.
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_status.h"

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
    if (view.Column() < 1 || view.Row() < 1 || view.Width() < 1 || view.Column() + view.Width() - 1 > interior.Width() ||
        view.Row() > interior.Height())
        return KitStatus::ControlOutside;
    view.owner_ = this;
    views_[viewCount_] = &view;
    if (focused_ < 0 && view.TakesFocus()) focused_ = viewCount_;
    ++viewCount_;
    return KitStatus::Ok;
}

uint8_t Dialog::WindowAttribute(int index) const { return PickColour(windowColours_->pairs[index]); }
uint8_t Dialog::ControlAttribute(int index) const { return PickColour(dialogColours_->pairs[index]); }

void Dialog::Draw() {
    window_.Draw();
    for (int i = 0; i < viewCount_; ++i) views_[i]->Draw();
    shown_ = true;
}

Command Dialog::Process() {
    for (;;) {
        Event event = WaitForEvent(mouseSupport_ && KitMouseAvailable());
        Command command = Dispatch(event);
        if (command != Command::None) return command;
    }
}

void Dialog::Erase() {
    if (!shown_) return;
    window_.Erase();
    shown_ = false;
}

void Dialog::Dispose() {
    window_.Dispose();
    viewCount_ = 0;
    focused_ = -1;
}

Command Dialog::Dispatch(Event& event) {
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
    if (focused_ < 0) return;
    int previous = focused_;
    for (int tries = 0; tries < viewCount_; ++tries) {
        focused_ = (focused_ + step + viewCount_) % viewCount_;
        if (views_[focused_]->TakesFocus()) break;
    }
    views_[previous]->Draw();
    views_[focused_]->Draw();
}
