// BIOS video services (int 10h) and the EGA/VGA row count in the BIOS data area.
#include "platform/video.h"
#include "platform/interrupt.h"

VideoState ReadVideoState() {
    Registers r = NewRegisters(0x0F00);
    CallInterrupt(0x10, r);
    VideoState state;
    state.mode = r.al() & 0x7F;
    state.columns = r.ah();
    uint8_t lastRow = FarRead8(MakeFar(0x40, 0x84));  // 0 on adapters older than the EGA
    state.rows = lastRow == 0 ? 25 : uint8_t(lastRow + 1);
    state.screenSegment = state.mode == 7 ? 0xB000 : 0xB800;
    state.page = uint8_t(r.bx() >> 8);
    return state;
}

CursorState GetCursor() {
    Registers r = NewRegisters(0x0300);
    CallInterrupt(0x10, r);
    return CursorState{uint8_t(r.dx()), uint8_t(r.dx() >> 8), uint8_t(r.cx() >> 8), uint8_t(r.cx())};
}

void SetCursorPosition(uint8_t column, uint8_t row) {
    Registers r = NewRegisters(0x0200);
    r.edx = uint32_t(row) << 8 | column;
    CallInterrupt(0x10, r);
}

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    Registers r = NewRegisters(0x0100);
    r.ecx = uint32_t(startLine) << 8 | endLine;
    CallInterrupt(0x10, r);
}
