// The kit's text output: a text window with its own cursor, the text attribute and the fill
// character, the way the program writes lines of text.
//
// The kit's text cursor is the screen's cursor. Positions given to GoToXY are counted from 1
// inside the text window. A character that would go past the window's right edge first moves
// to the next line; a line end on the window's last row scrolls the window up by one row.
//
// The fill character is what ClearTextWindow fills with. Every text output (WriteText,
// WriteLineEnd) sets it back to a blank first, so a fill character set for a dialog's shaded
// backdrop lasts only until the next text is written.
#pragma once
#include <cstdint>
#include "platform/kit/screen.h"
#include "platform/pstring.h"

constexpr uint8_t BlankCharacter = ' ';
constexpr uint8_t ShadeCharacter = 0xB1;

void SetTextAttribute(uint8_t attribute);
uint8_t TextAttribute();
void SetFillCharacter(uint8_t character);
uint8_t FillCharacter();

// The cursor goes to the window's top left corner.
void SetTextWindow(const ScreenRect& window);
ScreenRect TextWindow();
// The text window becomes the whole screen; the cursor stays where the screen has it.
void UseWholeScreenAsTextWindow();

void GoToXY(int column, int row);   // ignored outside the text window
int WhereX();
int WhereY();

void WriteText(const char* text, int length);
void WriteText(const char* zeroTerminated);
template <int Capacity>
void WriteText(const PString<Capacity>& text) {
    WriteText(text.text, text.Length());
}
void WriteLineEnd();
// Fills the text window with the fill character in the text attribute; the cursor goes home.
void ClearTextWindow();

// What a window puts back when it is erased.
struct TextState {
    ScreenRect window;
    int column, row;   // the cursor on the screen
    uint8_t attribute;
};
TextState CurrentTextState();
void RestoreTextState(const TextState& state);
