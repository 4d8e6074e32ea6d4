// Test fixture for the far-call entries' frames: DEEPCALL n nests n calls through the main
// segment's entry on top of the one that called ProgramMain, says how deep it went and ends
// with 0; a call past the last frame must end the program with the entry's message instead.
// DEEPCALL n SECOND makes the last of the n calls into the second segment, whose entry must
// stop the same way: only ever with n past the last frame.
#include "platform/dos_system.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" void NestFar(int levels);
extern "C" void PastTheLastFrame() asm("ToSecond.PastTheLastFrame");

namespace {
int deepest = 0;
bool lastIntoSecond = false;
}

extern "C" void Nest(int levels) {
    ++deepest;
    if (levels == 2 && lastIntoSecond) PastTheLastFrame();
    else if (levels > 1) NestFar(levels - 1);
}

int ProgramMain() {
    char argument[8];
    int levels = 0;
    Argument(1, argument, sizeof argument);
    for (int i = 0; argument[i] >= '0' && argument[i] <= '9'; ++i) levels = levels * 10 + argument[i] - '0';
    lastIntoSecond = Argument(2, argument, sizeof argument) > 0;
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
