// A push button: a label with an accelerator letter marked by "&", which gives its command
// when it is clicked, when its letter (or Alt and its letter) is typed, when Enter or Space is
// pressed while it has the focus, and, as the default button, when Enter reaches the dialog.
#pragma once
#include "platform/kit/view.h"

class PushButton : public View {
public:
    // The label is not copied: it must outlive the dialog.
    void Set(const char* label, int column, int row, int width, Command command, bool isDefault);
    void Draw() const override;
    Command HandleEvent(Event& event) override;
    bool TakesFocus() const override { return true; }
    Command DefaultCommand() const override { return isDefault_ ? command_ : Command::None; }

private:
    const char* label_ = nullptr;
    Command command_ = Command::None;
    bool isDefault_ = false;
    char accelerator_ = 0;   // in capitals; 0 for none
};
