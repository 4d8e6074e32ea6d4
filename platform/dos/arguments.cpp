// The program's arguments, read from the command tail in its PSP.
#include "platform/dos_system.h"
#include "platform/far_pointer.h"
#include "platform/runtime.h"

namespace {
// The command tail at PSP:80h: a length byte and up to 127 characters.
bool IsSeparator(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

int FindArgument(int n, int& start) {
    FarPtr tail = MakeFar(ProgramSegmentPrefix(), 0x80);
    int length = FarRead8(tail);
    if (length > 127) length = 127;
    int index = 1, i = 0;
    while (i < length) {
        while (i < length && IsSeparator(FarRead8(MakeFar(tail.segment, uint16_t(0x81 + i))))) ++i;
        if (i >= length) break;
        int first = i;
        while (i < length && !IsSeparator(FarRead8(MakeFar(tail.segment, uint16_t(0x81 + i))))) ++i;
        if (index == n) {
            start = first;
            return i - first;
        }
        ++index;
    }
    start = 0;
    return n == 0 ? index - 1 : -1;
}
}  // namespace

int ArgumentCount() {
    int start;
    return FindArgument(0, start);
}

int Argument(int n, char* buffer, int capacity) {
    int start;
    int length = n >= 1 ? FindArgument(n, start) : -1;
    if (length < 0) length = 0;
    if (length > capacity - 1) length = capacity - 1;
    for (int i = 0; i < length; ++i)
        buffer[i] = char(FarRead8(MakeFar(ProgramSegmentPrefix(), uint16_t(0x81 + start + i))));
    buffer[length] = 0;
    return length;
}
