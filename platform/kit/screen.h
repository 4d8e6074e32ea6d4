// The text screen as the kit sees it: its geometry and its character/attribute cells.
//
// Columns and rows are counted from 1, as on the user's screen; rectangles include both edges.
// Cells are read and written in video memory through the far accessors, so the same code runs
// on DOS and against the simulated screen. Writes outside the screen are dropped.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"

struct ScreenRect {
    int left, top, right, bottom;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
};

// Takes the mode, column and row count from the BIOS. Until the first call the kit assumes
// 80 x 25 colour text.
void ReadScreenState();
uint8_t ScreenMode();
int ScreenColumns();
int ScreenRows();
bool TextModeActive();
// The kit draws on display page 0 only: over any other page its screens would not be seen.
bool FirstPageShown();
bool MonochromeDisplay();   // mode 7: the second attribute of every colour pair applies
ScreenRect WholeScreen();
bool FitsOnScreen(const ScreenRect& area);
ScreenRect ClippedToScreen(const ScreenRect& area);   // may come out empty (width or height below 1)

FarPtr CellAddress(int column, int row);   // the cell's character byte; its attribute follows
uint8_t CellCharacter(int column, int row);
uint8_t CellAttribute(int column, int row);
void PutCell(int column, int row, uint8_t character, uint8_t attribute);
void FillArea(const ScreenRect& area, uint8_t character, uint8_t attribute);
// Writes the characters as they are, without moving the cursor; cut at the screen's edge.
void WriteDirect(int column, int row, const char* text, int length, uint8_t attribute);
// Moves the rows of the area up by one; the bottom row gets the character in the attribute.
void ScrollAreaUp(const ScreenRect& area, uint8_t character, uint8_t attribute);
