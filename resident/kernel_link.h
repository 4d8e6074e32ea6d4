// Where the resident kernel lies, and typed access to its manager block through far memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/far_pointer.h"
#include "resident/manager_block.h"

// Places inside the kernel segment that the C++ side needs to know.
enum class KernelSymbol : uint8_t {
    ManagerBlock, BusyFlags, HookList, EnhancedKeyboard, TestCriticalWhenIdle,
    ProgramPsp, Dos3, NetworkAtStart, AfterProcedure,
    IretStub, RemoteEntry, SwapDrive, CriticalError, BreakVectors, TableFingerprint,
    PrivateStack, PrivateStackTop,
};

// The kernel's private stack starts with word i holding this, from its bottom up: the words
// still holding it were never written, which tests and make bench read (tests/dos/harness.py
// knows the same pattern). It costs no resident byte: start-up writes it.
constexpr uint16_t PrivateStackFillWord(uint16_t index) { return uint16_t(0x5300 | (index & 0xFF)); }

// The kernel runs over the tail of the PSP, from its offset 60h: the FCBs and the command tail
// there are of no use once the arguments are read (start-up keeps a copy of the tail), and the
// program's DTA lies in its data segment. What stays resident starts 160 bytes earlier.
constexpr uint16_t KernelPspParas = 6;
// Moves the kernel from where DOS loaded it to PSP + KernelPspParas; before anything else of
// the manager, since every far address of the kernel names its segment.
void PlaceKernel();
uint16_t KernelSegment();
// Copies the kernel to a new segment, from which it runs from now on (the callers there move
// everything that names its segment).
void MoveKernelTo(uint16_t segment);
uint16_t KernelParas();          // the kernel's size; the swap region starts right after it
uint16_t KernelOffset(KernelSymbol symbol);
inline FarPtr KernelAddress(KernelSymbol symbol) { return MakeFar(KernelSegment(), KernelOffset(symbol)); }
// The block lies well inside the kernel segment, so a field is just an offset further on.
FarPtr BlockField(size_t offset);

// Fields of the manager block by offset; the block is reached only through these.
template <typename T>
T ReadKernel(FarPtr at);
template <typename T>
void WriteKernel(FarPtr at, const T& value);
template <typename T>
T BlockRead(size_t offset) { return ReadKernel<T>(BlockField(offset)); }
template <typename T>
void BlockWrite(size_t offset, const T& value) { WriteKernel(BlockField(offset), value); }

template <typename T>
T ReadKernel(FarPtr at) {
    T value;
    FarCopyIn(&value, at, sizeof value);
    return value;
}
template <typename T>
void WriteKernel(FarPtr at, const T& value) {
    FarCopyOut(at, &value, sizeof value);
}

// A swap file's name as a manager block holds it (field: the offset of swapFile1 or swapFile2;
// block: this copy's, BlockField(0), or another copy's), always zero-terminated; empty while
// that copy swaps to EMS. Inline: both code segments read it, each with its own copy.
constexpr size_t SwapFileNameBytes = sizeof(ManagerBlock::swapFile1);
inline void SwapFileName(FarPtr block, size_t field, char (&name)[SwapFileNameBytes]) {
    FarCopyIn(name, MakeFar(block.segment, uint16_t(block.offset + field)), SwapFileNameBytes);
    name[SwapFileNameBytes - 1] = 0;
}

// Sets the image's DOS filter in front of DOS's entry for the pop-up that runs now, and puts
// DOS's entry back before the pop-up returns to the kernel.
void SetPopupDosFilter();
void RemovePopupDosFilter();
// The far address of the thunk through which the kernel calls a C++ pop-up procedure.
FarPtr PopupThunkAddress();
// Continues at a kernel return context: never comes back.
[[noreturn]] void JumpToContext(const ReturnContext& context);
