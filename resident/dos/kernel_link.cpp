// The kernel's symbols as the linker placed them: offsets within the kernel segment.
#include "resident/kernel_link.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[];
extern char KernelManagerBlock[], KernelBusyFlags[], KernelHookList[], KernelEnhancedKeyboard[];
extern char KernelTestCriticalWhenIdle[];
extern char KernelProgramPsp[], KernelDos3[], KernelNetworkAtStart[];
extern char KernelAfterProcedure[], KernelCriticalError[], KernelBreakVectors[], KernelTableFingerprint[];
extern char KernelIretStub[], KernelRemoteEntry[], KernelSwapDrive[];
extern char KernelPrivateStack[], KernelPrivateStackTop[];
void PopupThunk();
void PopupDosFilter();
extern char PopupFilterKernel[], PopupFilterDos[];
void JumpToKernelContext(uint32_t stack, uint32_t code);
}

namespace {
uint16_t Offset(const void* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }
const char* const symbols[] = {
    KernelManagerBlock, KernelBusyFlags, KernelHookList, KernelEnhancedKeyboard,
    KernelTestCriticalWhenIdle,
    KernelProgramPsp, KernelDos3, KernelNetworkAtStart, KernelAfterProcedure,
    KernelIretStub, KernelRemoteEntry, KernelSwapDrive, KernelCriticalError, KernelBreakVectors,
    KernelTableFingerprint, KernelPrivateStack, KernelPrivateStackTop,
};
}  // namespace

uint16_t placedSegment = 0;

void PlaceKernel() {
    if (placedSegment != 0) return;
    uint16_t segment = uint16_t(ProgramSegmentPrefix() + KernelPspParas);
    // Down over itself: a forward copy.
    FarCopy(MakeFar(segment, 0), MakeFar(DosLoadSegment, 0), uint16_t(KernelParas() * 16));
    placedSegment = segment;
}

void MoveKernelTo(uint16_t segment) {
    FarCopy(MakeFar(segment, 0), MakeFar(KernelSegment(), 0), uint16_t(KernelParas() * 16));
    placedSegment = segment;
}

uint16_t KernelSegment() { return placedSegment != 0 ? placedSegment : DosLoadSegment; }
uint16_t KernelParas() { return Offset(__kernel_paras); }
uint16_t KernelOffset(KernelSymbol symbol) { return Offset(symbols[int(symbol)]); }

namespace {
uint16_t CodeSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}
}  // namespace

FarPtr PopupThunkAddress() { return MakeFar(CodeSegment(), Offset(reinterpret_cast<const void*>(&PopupThunk))); }

void SetPopupDosFilter() {
    Registers r = NewRegisters(0x3521);
    CallInterrupt(0x21, r);
    FarPtr dos = MakeFar(r.es, r.bx());
    WriteKernel(MakeFar(CodeSegment(), Offset(PopupFilterDos)), dos);
    WriteKernel(MakeFar(CodeSegment(), Offset(PopupFilterKernel)), KernelSegment());
    r = NewRegisters(0x2521);
    r.ds = CodeSegment();
    r.edx = Offset(reinterpret_cast<const void*>(&PopupDosFilter));
    CallInterrupt(0x21, r);
}

void RemovePopupDosFilter() {
    FarPtr dos = ReadKernel<FarPtr>(MakeFar(CodeSegment(), Offset(PopupFilterDos)));
    Registers r = NewRegisters(0x2521);
    r.ds = dos.segment;
    r.edx = dos.offset;
    CallInterrupt(0x21, r);
}

void JumpToContext(const ReturnContext& context) {
    JumpToKernelContext(uint32_t(context.stackSegment) << 16 | context.stackPointer,
                        uint32_t(context.codeSegment) << 16 | context.codeOffset);
    for (;;) {
    }
}

FarPtr BlockField(size_t offset) { return MakeFar(KernelSegment(), uint16_t(Offset(KernelManagerBlock) + offset)); }
