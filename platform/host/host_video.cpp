// The simulated video adapter: a text mode whose screen lies in simulated memory, and the cursor.
//
// The mode, column count and row count are mirrored into the BIOS data area where the DOS
// backend finds them (0040:0049, 0040:004A, 0040:0084), so code that reads them there agrees.
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/video.h"

namespace {
constexpr FarPtr BiosMode = MakeFar(0x40, 0x49);
constexpr FarPtr BiosColumns = MakeFar(0x40, 0x4A);
constexpr FarPtr BiosLastRow = MakeFar(0x40, 0x84);
constexpr FarPtr BiosPage = MakeFar(0x40, 0x62);
constexpr uint16_t BlankCell = 0x0720;   // a blank in light grey on black, as after a mode set

VideoState video;
CursorState cursor;

uint16_t SegmentFor(uint8_t mode) { return mode == 7 ? 0xB000 : 0xB800; }

FarPtr Cell(int column, int row) {
    return FarAdvance(MakeFar(video.screenSegment, 0), uint32_t(row * video.columns + column) * 2);
}

bool OnScreen(int column, int row) { return column >= 0 && row >= 0 && column < video.columns && row < video.rows; }
}  // namespace

void HostResetVideo() { HostSetVideoMode(3, 80, 25); }

void HostResetScreenAndInput() {
    HostResetVideo();
    HostResetKeyboard();
    HostResetMouse();
    HostResetSound();
}

// Like the BIOS mode set: the screen is cleared, page 0 is shown and the cursor goes home with
// the mode's underline shape.
void HostSetVideoMode(uint8_t mode, uint8_t columns, uint8_t rows) {
    video = VideoState{mode, columns, rows, SegmentFor(mode), 0};
    FarWrite8(BiosMode, mode);
    FarWrite8(BiosPage, 0);
    FarWrite16(BiosColumns, columns);
    FarWrite8(BiosLastRow, uint8_t(rows - 1));
    if (IsTextMode(mode))
        for (int i = 0; i < columns * rows; ++i) FarWrite16(FarAdvance(MakeFar(video.screenSegment, 0), uint32_t(i) * 2), BlankCell);
    cursor = mode == 7 ? CursorState{0, 0, 11, 12} : CursorState{0, 0, 6, 7};
}

// Like int 10h function 05h: only the page shown changes; the screen read back stays page 0's.
void HostSetVideoPage(uint8_t page) {
    video.page = page;
    FarWrite8(BiosPage, page);
}

char HostScreenChar(int column, int row) { return OnScreen(column, row) ? char(FarRead8(Cell(column, row))) : 0; }

uint8_t HostScreenAttribute(int column, int row) {
    return OnScreen(column, row) ? FarRead8(FarAdvance(Cell(column, row), 1)) : 0;
}

std::string HostScreenRow(int row) {
    std::string text;
    for (int column = 0; column < video.columns; ++column) text += HostScreenChar(column, row);
    return text;
}

// --- BIOS video services ---

VideoState ReadVideoState() { return video; }

CursorState GetCursor() { return cursor; }

void SetCursorPosition(uint8_t column, uint8_t row) {
    cursor.column = column;
    cursor.row = row;
}

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    cursor.startLine = startLine;
    cursor.endLine = endLine;
}
