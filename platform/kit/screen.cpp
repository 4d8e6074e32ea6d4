// The kit's screen cells, reached in video memory through the far accessors.
#include "platform/kit/screen.h"
#include "platform/video.h"

namespace {
struct ScreenState {
    uint8_t mode;
    int columns;
    int rows;
    uint16_t segment;
    uint8_t page;
};

ScreenState screen = {3, 80, 25, 0xB800, 0};

bool OnScreen(int column, int row) { return column >= 1 && row >= 1 && column <= screen.columns && row <= screen.rows; }

uint16_t Cell(uint8_t character, uint8_t attribute) { return uint16_t(attribute << 8 | character); }
}  // namespace

void ReadScreenState() {
    VideoState video = ReadVideoState();
    screen = ScreenState{video.mode, video.columns, video.rows, video.screenSegment, video.page};
}

uint8_t ScreenMode() { return screen.mode; }
int ScreenColumns() { return screen.columns; }
int ScreenRows() { return screen.rows; }
bool TextModeActive() { return IsTextMode(screen.mode); }
bool FirstPageShown() { return screen.page == 0; }
bool MonochromeDisplay() { return screen.mode == 7; }
ScreenRect WholeScreen() { return ScreenRect{1, 1, screen.columns, screen.rows}; }

bool FitsOnScreen(const ScreenRect& area) {
    return area.left >= 1 && area.top >= 1 && area.right <= screen.columns && area.bottom <= screen.rows &&
           area.left <= area.right && area.top <= area.bottom;
}

ScreenRect ClippedToScreen(const ScreenRect& area) {
    ScreenRect clipped = area;
    if (clipped.left < 1) clipped.left = 1;
    if (clipped.top < 1) clipped.top = 1;
    if (clipped.right > screen.columns) clipped.right = screen.columns;
    if (clipped.bottom > screen.rows) clipped.bottom = screen.rows;
    return clipped;
}

FarPtr CellAddress(int column, int row) {
    return MakeFar(screen.segment, uint16_t(((row - 1) * screen.columns + (column - 1)) * 2));
}

uint8_t CellCharacter(int column, int row) { return OnScreen(column, row) ? FarRead8(CellAddress(column, row)) : 0; }

uint8_t CellAttribute(int column, int row) {
    return OnScreen(column, row) ? FarRead8(FarAdvance(CellAddress(column, row), 1)) : 0;
}

void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (OnScreen(column, row)) FarWrite16(CellAddress(column, row), Cell(character, attribute));
}

void FillArea(const ScreenRect& area, uint8_t character, uint8_t attribute) {
    ScreenRect clipped = ClippedToScreen(area);
    for (int row = clipped.top; row <= clipped.bottom; ++row)
        for (int column = clipped.left; column <= clipped.right; ++column)
            FarWrite16(CellAddress(column, row), Cell(character, attribute));
}

void WriteDirect(int column, int row, const char* text, int length, uint8_t attribute) {
    for (int i = 0; i < length; ++i) PutCell(column + i, row, uint8_t(text[i]), attribute);
}

void ScrollAreaUp(const ScreenRect& area, uint8_t character, uint8_t attribute) {
    ScreenRect clipped = ClippedToScreen(area);
    if (clipped.Width() < 1 || clipped.Height() < 1) return;
    uint16_t rowBytes = uint16_t(clipped.Width() * 2);
    for (int row = clipped.top; row < clipped.bottom; ++row)
        FarCopy(CellAddress(clipped.left, row), CellAddress(clipped.left, row + 1), rowBytes);
    FillArea(ScreenRect{clipped.left, clipped.bottom, clipped.right, clipped.bottom}, character, attribute);
}
