// A dialog's line of text, written straight to the screen.
#include "platform/kit/static_text.h"
#include "platform/kit/dialog.h"

void StaticText::Set(const char* text, int length, int column, int row) {
    text_ = text;
    Place(column, row, length);
}

void StaticText::Draw() const {
    ScreenRect area = ScreenArea();
    WriteDirect(area.left, area.top, text_, Width(), Owner()->WindowAttribute(WindowColour::Text));
}
