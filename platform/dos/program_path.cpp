// The program's own path, which DOS leaves after the end of the program's environment.
#include "platform/dos_system.h"
#include "platform/runtime.h"

void ProgramPath(char (&path)[128]) {
    // The environment ends with an empty string; a word count and the program's path follow.
    FarPtr p = MakeFar(FarRead16(MakeFar(ProgramSegmentPrefix(), 0x2C)), 0);
    path[0] = 0;
    if (p.segment == 0) return;
    for (uint16_t guard = 0; guard < 32768; ++guard) {
        if (FarRead8(p) == 0 && FarRead8(FarAdvance(p, 1)) == 0) break;
        p = FarAdvance(p, 1);
    }
    p = FarAdvance(p, 2);
    if (FarRead16(p) < 1) return;
    p = FarAdvance(p, 2);
    int n = 0;
    while (n < 127 && FarRead8(p) != 0) {
        path[n++] = char(FarRead8(p));
        p = FarAdvance(p, 1);
    }
    path[n] = 0;
}
