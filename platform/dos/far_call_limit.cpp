// The end of the program when calls between the code segments nest deeper than the far-call
// entry has frames for (far_call.S): the call cannot be made, nor the caller returned to.
#include "platform/dos_system.h"
#include "platform/runtime.h"

extern "C" [[noreturn]] void FarCallsTooDeep() {
    WriteStandardOutput("Calls between the code segments nested too deeply: program stopped\r\n");
    RunErrorStop(202);
}
