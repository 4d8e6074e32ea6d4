// Cursor shapes and the saved cursor, through the BIOS video calls.
#include "platform/kit/cursor.h"
#include "platform/kit/screen.h"

void HideCursor() { SetCursorShape(0x20, 0x00); }

void NormalCursor() {
    if (MonochromeDisplay()) SetCursorShape(11, 12);
    else SetCursorShape(6, 7);
}

void BlockCursor() { SetCursorShape(0, MonochromeDisplay() ? 12 : 7); }

SavedCursor SaveCursor() { return GetCursor(); }

void RestoreCursor(const SavedCursor& cursor) {
    SetCursorPosition(cursor.column, cursor.row);
    SetCursorShape(cursor.startLine, cursor.endLine);
}
