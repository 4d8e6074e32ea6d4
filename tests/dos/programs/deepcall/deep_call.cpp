// Test fixture for the far-call entry's frames: DEEPCALL n nests n calls through the entry on
// top of the one that called ProgramMain, says how deep it went and ends with 0; a call past
// the last frame must end the program with the entry's message instead.
#include "platform/dos_system.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" void NestFar(int levels);

namespace {
int deepest = 0;
}

extern "C" void Nest(int levels) {
    ++deepest;
    if (levels > 1) NestFar(levels - 1);
}

int ProgramMain() {
    char argument[8];
    int levels = 0;
    Argument(1, argument, sizeof argument);
    for (int i = 0; argument[i] >= '0' && argument[i] <= '9'; ++i) levels = levels * 10 + argument[i] - '0';
    if (levels > 0) NestFar(levels);
    String255 line;
    line.Assign("DEEPCALL nested ");
    line.AppendDecimal(deepest);
    line.Append(" calls\r\n");
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    return 0;
}
