// BIOS video state and the text cursor.
#pragma once
#include <cstdint>

struct VideoState {
    uint8_t mode;       // BIOS mode (0Fh); 0-3 and 7 are text modes
    uint8_t columns;
    uint8_t rows;       // 25, 43 or 50
    uint16_t screenSegment;  // B800h, or B000h in mode 7
    uint8_t page;       // the display page shown; the screen segment is that of page 0
};
VideoState ReadVideoState();
constexpr bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

struct CursorState {
    uint8_t column;  // 0-based
    uint8_t row;     // 0-based
    uint8_t startLine;
    uint8_t endLine;
};
CursorState GetCursor();
void SetCursorPosition(uint8_t column, uint8_t row);  // 0-based
void SetCursorShape(uint8_t startLine, uint8_t endLine);
