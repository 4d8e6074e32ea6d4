// The mouse driver (int 33h) and the program's event recorder.
#include "platform/mouse.h"
#include "platform/interrupt.h"

// The recorder lives in mouse_events.S; its latest event lies in the code segment.
extern "C" void MouseEventRecorder();
extern "C" char MouseLatestButtons[], MouseLatestX[], MouseLatestY[];

namespace {
uint16_t CodeSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}
uint16_t CodeOffset(const void* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }

Registers MouseCall(uint16_t function) {
    Registers r = NewRegisters(function);
    CallInterrupt(0x33, r);
    return r;
}
}  // namespace

bool MouseReset(uint16_t& buttons) {
    // A null vector means no driver at all: calling it would jump to 0000:0000.
    if (FarRead32(MakeFar(0, 0x33 * 4)) == 0) return false;
    Registers r = MouseCall(0x0000);
    buttons = r.bx();
    return r.ax() == 0xFFFF;
}

void MouseShow() { MouseCall(0x0001); }
void MouseHide() { MouseCall(0x0002); }

MouseStatus MouseGetStatus() {
    Registers r = MouseCall(0x0003);
    return MouseStatus{r.bx(), r.cx(), r.dx()};
}

void MouseSetWindow(uint16_t maxX, uint16_t maxY) {
    Registers r = NewRegisters(0x0007);
    r.edx = maxX;
    CallInterrupt(0x33, r);
    r = NewRegisters(0x0008);
    r.edx = maxY;
    CallInterrupt(0x33, r);
}

void MouseSetTextCursor(uint16_t screenMask, uint16_t cursorMask) {
    Registers r = NewRegisters(0x000A);
    r.ebx = 0;  // software cursor
    r.ecx = screenMask;
    r.edx = cursorMask;
    CallInterrupt(0x33, r);
}

uint16_t MouseStateSize() { return MouseCall(0x0015).bx(); }

void MouseSaveState(FarPtr buffer) {
    Registers r = NewRegisters(0x0016);
    r.es = buffer.segment;
    r.edx = buffer.offset;
    CallInterrupt(0x33, r);
}

void MouseRestoreState(FarPtr buffer) {
    Registers r = NewRegisters(0x0017);
    r.es = buffer.segment;
    r.edx = buffer.offset;
    CallInterrupt(0x33, r);
}

void MouseSetEventRecorder(uint16_t mask) {
    Registers r = NewRegisters(0x000C);
    r.ecx = mask;
    if (mask != 0) {
        uint16_t cs = CodeSegment();
        FarWrite16(MakeFar(cs, CodeOffset(MouseLatestButtons)), 0);  // no stale press from an earlier pop-up
        r.es = cs;
        r.edx = CodeOffset(reinterpret_cast<const void*>(&MouseEventRecorder));
    } else {
        r.es = 0;
        r.edx = 0;
    }
    CallInterrupt(0x33, r);
}

MouseEvent LatestMouseEvent() {
    uint16_t cs = CodeSegment();
    return MouseEvent{FarRead16(MakeFar(cs, CodeOffset(MouseLatestButtons))),
                      FarRead16(MakeFar(cs, CodeOffset(MouseLatestX))),
                      FarRead16(MakeFar(cs, CodeOffset(MouseLatestY)))};
}
