// Chronex's entry from the DOS prompt.
#include "platform/dos_system.h"
int ProgramMain() {
    WriteStandardOutput("Chronex\r\n");
    return 0;
}
