// Where a view lies on the screen, and whether its dialog gives it the focus.
#include "platform/kit/view.h"
#include "platform/kit/cursor.h"
#include "platform/kit/dialog.h"

void View::PlaceCursor() const { HideCursor(); }

ScreenRect View::ScreenArea() const {
    int left = owner_->Interior().left + column_ - 1, top = owner_->Interior().top + row_ - 1;
    return ScreenRect{left, top, left + width_ - 1, top + height_ - 1};
}

bool View::Focused() const { return owner_ != nullptr && owner_->IsFocused(*this); }
