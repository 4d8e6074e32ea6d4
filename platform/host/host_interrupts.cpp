// The simulated glove box: interrupts go to handlers a test installs; the simulated disk answers
// the free-space query; the rest do nothing.
#include <functional>
#include <map>
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/interrupt.h"

namespace {
std::map<uint8_t, std::function<void(Registers&)>>& Handlers() {
    static std::map<uint8_t, std::function<void(Registers&)>> handlers;
    return handlers;
}
}  // namespace

void HostSetInterruptHandler(uint8_t vector, std::function<void(Registers&)> handler) {
    Handlers()[vector] = std::move(handler);
}

void HostResetInterrupts() { Handlers().clear(); }

Registers NewRegisters(uint16_t ax) {
    Registers r{};
    r.eax = ax;
    return r;
}

void CallInterrupt(uint8_t vector, Registers& registers) {
    auto handler = Handlers().find(vector);
    if (handler != Handlers().end()) handler->second(registers);
    else if (vector == 0x21) HostDiskFreeSpace(registers);
}

void CallFar(FarPtr, Registers&) {}
