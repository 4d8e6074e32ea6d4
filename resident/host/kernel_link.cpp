// On the host the kernel is a block of simulated memory at a fixed segment.
#include "resident/kernel_link.h"
#include "platform/runtime.h"

namespace {
constexpr uint16_t SimulatedBlockOffset = 0x0010;
constexpr uint16_t SimulatedStateOffset = SimulatedBlockOffset + sizeof(ManagerBlock) + 16;

uint16_t SimulatedKernelSegment() { return uint16_t(ProgramSegmentPrefix() + KernelPspParas); }
}

void PlaceKernel() {}
uint16_t KernelSegment() { return SimulatedKernelSegment(); }
uint16_t KernelParas() { return 0x200; }
uint16_t KernelOffset(KernelSymbol symbol) {
    if (symbol == KernelSymbol::ManagerBlock) return SimulatedBlockOffset;
    return uint16_t(SimulatedStateOffset + 64 * int(symbol));
}
void SetPopupDosFilter() {}
void RemovePopupDosFilter() {}
FarPtr PopupThunkAddress() { return MakeFar(0x2000, 0x0100); }
void JumpToContext(const ReturnContext&) { throw ReturnContext{}; }

FarPtr BlockField(size_t offset) { return MakeFar(SimulatedKernelSegment(), uint16_t(SimulatedBlockOffset + offset)); }
