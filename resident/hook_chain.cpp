// The hook list of a kernel and the chains of interrupt-sharing headers through its entries.
#include "resident/hook_chain.h"
#include "resident/kernel_link.h"
#include "resident/manager_internal.h"
#include "resident/multiplex.h"

namespace {
constexpr int HookListEntryBytes = 3;   // the vector, then its entry's offset

FarPtr ListEntry(uint16_t kernelSegment, int index) {
    return MakeFar(kernelSegment, uint16_t(KernelOffset(KernelSymbol::HookList) + index * HookListEntryBytes));
}
}  // namespace

int ReadHookList(uint16_t kernelSegment, HookEntry (&hooks)[MaxHooks]) {
    int count = 0;
    while (count < MaxHooks) {
        FarPtr at = ListEntry(kernelSegment, count);
        hooks[count] = HookEntry{FarRead8(at), MakeFar(kernelSegment, FarRead16(FarAdvance(at, 1)))};
        if (hooks[count++].vector == MultiplexInterrupt) break;
    }
    return count;
}

FarPtr NextHandler(const HookEntry& hook) { return ReadKernel<FarPtr>(FarAdvance(hook.entry, IspNextOffset)); }
bool EntryHooked(const HookEntry& hook) { return !IsNil(NextHandler(hook)); }

void HookEntryIn(const HookEntry& hook, FarPtr iret) {
    FarPtr next = GetVector(hook.vector);
    WriteKernel(FarAdvance(hook.entry, IspNextOffset), IsNil(next) ? iret : next);
    SetVector(hook.vector, hook.entry);
}

void EndHookListAt(int index) {
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    FarPtr from = ListEntry(KernelSegment(), count - 1), to = ListEntry(KernelSegment(), index);
    FarWrite8(to, FarRead8(from));
    FarWrite16(FarAdvance(to, 1), FarRead16(FarAdvance(from, 1)));
}
