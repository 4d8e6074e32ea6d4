// The program's arguments, read from the copy start-up made of the command tail in its PSP.
#include "platform/dos_system.h"
#include "platform/far_pointer.h"
#include "platform/runtime.h"

extern "C" char DosCommandTail[128];

namespace {
// The command tail: a length byte and up to 127 characters.
bool IsSeparator(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

int FindArgument(int n, int& start) {
    int length = uint8_t(DosCommandTail[0]);
    if (length > 127) length = 127;
    int index = 1, i = 0;
    while (i < length) {
        while (i < length && IsSeparator(uint8_t(DosCommandTail[1 + i]))) ++i;
        if (i >= length) break;
        int first = i;
        while (i < length && !IsSeparator(uint8_t(DosCommandTail[1 + i]))) ++i;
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
        buffer[i] = DosCommandTail[1 + start + i];
    buffer[length] = 0;
    return length;
}
