// Chronex's entry from the DOS prompt.
#include "platform/runtime.h"
#include "shell/command_line.h"

int ProgramMain() { return RunCommandLine(); }
