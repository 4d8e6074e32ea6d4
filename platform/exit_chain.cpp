// The chain of exit handlers and the I/O error stop, shared by both backends.
#include "platform/dos_system.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

namespace {
ExitHandler currentExitHandler = nullptr;
}

ExitHandler SetExitHandler(ExitHandler handler) {
    ExitHandler previous = currentExitHandler;
    currentExitHandler = handler;
    return previous;
}

void RunExitHandlers() {
    // Each handler is taken off the chain before it runs; it may put its predecessor back.
    while (currentExitHandler != nullptr) {
        ExitHandler handler = currentExitHandler;
        currentExitHandler = nullptr;
        handler();
    }
}

void RunErrorStop(uint16_t errorNumber) {
    String255 line;
    line.Assign("Runtime error ");
    line.AppendDecimal(errorNumber);
    line.Append("\r\n");
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    ExitProgram(uint8_t(errorNumber));
}

void IoCheck(uint16_t dosError) {
    if (dosError != 0) RunErrorStop(dosError);
}
