// A view: one control of a dialog, placed in its dialog's interior, that draws itself and
// handles the events its dialog passes on.
//
// A dialog offers each event first to the focused view, then to the others in the order they
// were added, until one returns a command or marks the event dealt with.
#pragma once
#include "platform/kit/event.h"
#include "platform/kit/screen.h"

class Dialog;

class View {
public:
    virtual void Draw() const {}
    virtual Command HandleEvent(Event&) { return Command::None; }
    virtual bool TakesFocus() const { return false; }
    // What Enter gives when no view took it: the command of the dialog's default button.
    virtual Command DefaultCommand() const { return Command::None; }
    // The focus has just come here: by Tab, Shift+Tab or an accelerator when byKeyboard, by a
    // click otherwise.
    virtual void Entered(bool) {}
    // The message that keeps the focus here (and the dialog open) while the view's content is
    // not acceptable; null when the focus may leave.
    virtual const char* Refusal() const { return nullptr; }
    // The dialog accepts its values: the view stores its content where it is bound.
    virtual void Commit() {}
    // While the view has the focus: the text cursor's shape and place. Hidden unless a view
    // wants it.
    virtual void PlaceCursor() const;

    // Interior position and size, counted from 1 inside the dialog's frame.
    int Column() const { return column_; }
    int Row() const { return row_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    void Place(int column, int row, int width, int height = 1) {
        column_ = column;
        row_ = row;
        width_ = width;
        height_ = height;
    }
    ScreenRect ScreenArea() const;   // where the view lies on the screen
    bool Focused() const;
    Dialog* Owner() const { return owner_; }

private:
    friend class Dialog;
    // All zero until the view's Set: a dialog full of views then costs no code to construct.
    int column_ = 0, row_ = 0, width_ = 0, height_ = 0;
    Dialog* owner_ = nullptr;
};
