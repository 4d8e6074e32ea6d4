// On the host the kernel is a block of simulated memory at a fixed segment.
#include "resident/kernel_link.h"
#include "platform/runtime.h"

namespace {
constexpr uint16_t SimulatedBlockOffset = 0x0010;
constexpr uint16_t SimulatedStateOffset = SimulatedBlockOffset + sizeof(ManagerBlock) + 16;

uint16_t movedSegment = 0;   // where MoveKernelTo put the kernel; 0 at its place after the PSP
uint16_t SimulatedKernelSegment() { return movedSegment != 0 ? movedSegment : uint16_t(ProgramSegmentPrefix() + KernelPspParas); }

// The hook list as the kernel lays it out, each entry an interrupt-sharing header with no
// next handler yet, after the symbols' places.
constexpr uint8_t HookedVectors[] = {0x05, 0x13, 0x25, 0x26, 0x09, 0x08, 0x16, 0x28, 0x10, 0x14, 0x17, 0x2D};
constexpr uint16_t SimulatedEntriesOffset = SimulatedStateOffset + 64 * 32;
constexpr uint16_t SimulatedEntryBytes = 32;

FarPtr SimulatedHookEntry(uint8_t vector) {
    for (unsigned i = 0; i < sizeof HookedVectors; ++i)
        if (HookedVectors[i] == vector)
            return MakeFar(SimulatedKernelSegment(), uint16_t(SimulatedEntriesOffset + i * SimulatedEntryBytes));
    return NilFar();
}
}  // namespace

void PlaceKernel() {
    movedSegment = 0;
    FarPtr list = KernelAddress(KernelSymbol::HookList);
    for (unsigned i = 0; i < sizeof HookedVectors; ++i) {
        FarPtr entry = SimulatedHookEntry(HookedVectors[i]);
        FarWrite8(FarAdvance(list, i * 3), HookedVectors[i]);
        FarWrite16(FarAdvance(list, i * 3 + 1), entry.offset);
        const uint8_t header[18] = {0xEB, 0x10, 0, 0, 0, 0, 0x4B, 0x42, 0, 0xEB, 0x10};
        for (unsigned b = 0; b < sizeof header; ++b) FarWrite8(FarAdvance(entry, b), header[b]);
    }
}
uint16_t KernelSegment() { return SimulatedKernelSegment(); }
void MoveKernelTo(uint16_t segment) {
    FarCopy(MakeFar(segment, 0), MakeFar(KernelSegment(), 0), uint16_t(KernelParas() * 16));
    movedSegment = segment;
}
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
