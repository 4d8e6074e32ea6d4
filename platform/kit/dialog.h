// Dialog boxes: a framed window with views inside, colours from the owner's window and dialog
// colour tables, and an input loop that runs until a view or a key gives a command.
//
// Keys no view takes: Enter gives the default button's command, Escape gives Quit, Tab and
// Shift+Tab move the focus. Mouse presses reach the views only while mouse support is on.
#pragma once
#include "platform/kit/colours.h"
#include "platform/kit/event.h"
#include "platform/kit/view.h"
#include "platform/kit/window.h"

constexpr int MaxDialogViews = 16;

class Dialog {
public:
    // Returns a KitStatus; a dialog that could not be built must still be disposed of.
    int Build(const ScreenRect& interior, const WindowColourTable& windowColours, const DialogColourTable& dialogColours);
    // Returns a KitStatus: a view must lie wholly inside the interior. The view is not copied.
    int Add(View& view);
    void SetMouseSupport(bool on) { mouseSupport_ = on; }

    void Draw();
    Command Process();   // returns only with a command
    void Erase();
    void Dispose();

    // For the views.
    const ScreenRect& Interior() const { return window_.Interior(); }
    uint8_t WindowAttribute(int index) const;
    uint8_t ControlAttribute(int index) const;
    bool IsFocused(const View& view) const { return focused_ >= 0 && views_[focused_] == &view; }

private:
    Command Dispatch(Event& event);
    void MoveFocus(int step);

    Window window_;
    const WindowColourTable* windowColours_ = nullptr;
    const DialogColourTable* dialogColours_ = nullptr;
    View* views_[MaxDialogViews] = {};
    int viewCount_ = 0;
    int focused_ = -1;
    bool mouseSupport_ = false;
    bool shown_ = false;
};
