// The kit's text window, cursor, text attribute and fill character.
#include "platform/kit/text_output.h"
#include "platform/video.h"

namespace {
uint8_t textAttribute = 0x07;
uint8_t fillCharacter = BlankCharacter;
ScreenRect textWindow = {1, 1, 80, 25};
// The cursor on the screen; its column may lie one beyond the window's right edge after a
// write that filled the row, and the next character then starts a new line.
int cursorColumn = 1, cursorRow = 1;

void PlaceScreenCursor() {
    int column = cursorColumn > textWindow.right ? textWindow.right : cursorColumn;
    SetCursorPosition(uint8_t(column - 1), uint8_t(cursorRow - 1));
}

void NewLine() {
    cursorColumn = textWindow.left;
    if (cursorRow < textWindow.bottom) ++cursorRow;
    else ScrollAreaUp(textWindow, fillCharacter, textAttribute);
}
}  // namespace

void SetTextAttribute(uint8_t attribute) { textAttribute = attribute; }
uint8_t TextAttribute() { return textAttribute; }
void SetFillCharacter(uint8_t character) { fillCharacter = character; }
uint8_t FillCharacter() { return fillCharacter; }

void SetTextWindow(const ScreenRect& window) {
    textWindow = window;
    cursorColumn = window.left;
    cursorRow = window.top;
    PlaceScreenCursor();
}

ScreenRect TextWindow() { return textWindow; }

void UseWholeScreenAsTextWindow() {
    textWindow = WholeScreen();
    CursorState cursor = GetCursor();
    cursorColumn = cursor.column + 1 > textWindow.right ? textWindow.right : cursor.column + 1;
    cursorRow = cursor.row + 1 > textWindow.bottom ? textWindow.bottom : cursor.row + 1;
}

void GoToXY(int column, int row) {
    if (column < 1 || row < 1 || column > textWindow.Width() || row > textWindow.Height()) return;
    cursorColumn = textWindow.left + column - 1;
    cursorRow = textWindow.top + row - 1;
    PlaceScreenCursor();
}

int WhereX() { return cursorColumn - textWindow.left + 1; }
int WhereY() { return cursorRow - textWindow.top + 1; }

void WriteText(const char* text, int length) {
    fillCharacter = BlankCharacter;
    for (int i = 0; i < length; ++i) {
        if (cursorColumn > textWindow.right) NewLine();
        PutCell(cursorColumn, cursorRow, uint8_t(text[i]), textAttribute);
        ++cursorColumn;
    }
    PlaceScreenCursor();
}

void WriteText(const char* zeroTerminated) {
    int length = 0;
    while (zeroTerminated[length] != 0) ++length;
    WriteText(zeroTerminated, length);
}

void WriteLineEnd() {
    fillCharacter = BlankCharacter;
    NewLine();
    PlaceScreenCursor();
}

void ClearTextWindow() {
    FillArea(textWindow, fillCharacter, textAttribute);
    cursorColumn = textWindow.left;
    cursorRow = textWindow.top;
    PlaceScreenCursor();
}

TextState CurrentTextState() { return TextState{textWindow, cursorColumn, cursorRow, textAttribute}; }

void RestoreTextState(const TextState& state) {
    textWindow = state.window;
    cursorColumn = state.column;
    cursorRow = state.row;
    textAttribute = state.attribute;
    PlaceScreenCursor();
}
