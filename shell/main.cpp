// Chronex's entry from the DOS prompt.
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "resident/manager.h"
#include "shell/command_line.h"

int ProgramMain() {
    // The kit finds the video mode and the mouse, then the manager takes its hooks, before
    // any of the program's own work.
    KitStartUp();
    StartManager();
    return RunCommandLine();
}
