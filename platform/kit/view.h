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

    // Interior position and width, counted from 1 inside the dialog's frame.
    int Column() const { return column_; }
    int Row() const { return row_; }
    int Width() const { return width_; }

protected:
    void Place(int column, int row, int width) {
        column_ = column;
        row_ = row;
        width_ = width;
    }
    ScreenRect ScreenArea() const;   // where the view lies on the screen
    bool Focused() const;
    const Dialog* Owner() const { return owner_; }

private:
    friend class Dialog;
    int column_ = 1, row_ = 1, width_ = 0;
    const Dialog* owner_ = nullptr;
};
