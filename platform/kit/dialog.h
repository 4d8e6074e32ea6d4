// Dialog boxes: a framed window with views inside, colours from the owner's window and dialog
// colour tables, and an input loop that runs until a view or a key gives a command.
//
// Keys no view takes: Enter gives the default button's command, Escape gives Quit, Tab and
// Shift+Tab move the focus. Mouse presses reach the views only while mouse support is on; the
// right button gives Quit, and a left press on a view that takes the focus moves it there.
//
// The focus leaves a view, and the dialog returns a command other than Quit and Error, only
// when the view's content is acceptable; otherwise the dialog shows the view's refusal through
// its message handler and the focus stays (or goes) there. Once the dialog accepts, every view
// stores its content where it is bound.
#pragma once
#include "platform/kit/colours.h"
#include "platform/kit/cursor.h"
#include "platform/kit/event.h"
#include "platform/kit/view.h"
#include "platform/kit/window.h"

constexpr int MaxDialogViews = 16;

// Shows a message to the user and returns once it has been read.
using MessageHandler = void (*)(const char* text);

class Dialog {
public:
    // Returns a KitStatus; a dialog that could not be built must still be disposed of.
    int Build(const ScreenRect& interior, const WindowColourTable& windowColours, const DialogColourTable& dialogColours);
    // Returns a KitStatus: a view must lie wholly inside the interior. The view is not copied.
    // The first view that takes the focus gets it.
    int Add(View& view);
    void SetMouseSupport(bool on) { mouseSupport_ = on; }
    // How refusals reach the user; without a handler the speaker beeps.
    void SetMessageHandler(MessageHandler show) { showMessage_ = show; }
    // A close mark "[", FEh, "]" on the top of the frame from its third column, in the given
    // attribute; a click on the FEh gives Quit. 0: no mark.
    void SetCloseMark(uint8_t attribute) { closeMarkAttribute_ = attribute; }

    void Draw();
    // Returns only with a command; Error at once from a dialog that was not built.
    Command Process();
    // Process, with the mouse pointer shown while the dialog waits when mouse support is on.
    Command Run();
    // Puts back the screen and the text cursor of before Draw.
    void Erase();
    void Dispose();

    // Moves the focus to the view when the focused view lets it go; false when it refused.
    bool Focus(View& view, bool byKeyboard);

    // For the views.
    const ScreenRect& Interior() const { return window_.Interior(); }
    uint8_t WindowAttribute(int index) const;
    uint8_t ControlAttribute(int index) const;
    bool IsFocused(const View& view) const { return focused_ >= 0 && views_[focused_] == &view; }

private:
    Command Dispatch(Event& event);
    bool OnCloseMark(int column, int row) const;
    void MoveFocus(int step);
    bool ReleaseFocus();
    void SetFocus(int index, bool byKeyboard);
    bool Accepted();
    void Tell(const char* text);
    void DrawViews();

    Window window_;
    const WindowColourTable* windowColours_ = nullptr;
    const DialogColourTable* dialogColours_ = nullptr;
    View* views_[MaxDialogViews] = {};
    int viewCount_ = 0;
    int focused_ = -1;
    bool mouseSupport_ = false;
    bool shown_ = false;
    uint8_t closeMarkAttribute_ = 0;
    MessageHandler showMessage_ = nullptr;
    SavedCursor cursorBefore_ = {};
};
