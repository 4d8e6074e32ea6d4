// Puts the whole simulated PC back to its power-on state between tests.
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"

void HostReset() {
    HostResetMemory();
    HostResetRuntime();
    HostResetSystem();
    HostResetFiles();
    HostResetScreenAndInput();
    HostResetEms();
    HostResetInterrupts();
}
