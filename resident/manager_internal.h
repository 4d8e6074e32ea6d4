// What the resident manager's files share: this copy's manager state and the small steps
// over its manager block. Only the manager's own files include it.
#pragma once
#include <cstddef>
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"

constexpr uint8_t ProgramVectorNumbers[] = {0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x02, 0x75, 0x3F};
constexpr int ProgramVectorCount = sizeof ProgramVectorNumbers;
constexpr int Int3FIndex = ProgramVectorCount - 1;

struct ManagerState {
    bool hooksInstalled = false;
    bool exitHandlerArmed = false;
    bool int3FSaved = false;
    bool resident = false;
    bool swapRequested = false;
    bool timerPatchMissing = false;
    uint8_t swapFailureExitCode = 1;   // of a first image that cannot be stored
    uint16_t upperPsp = 0;   // the resident part's upper block while going resident into it
    ExitHandler previousExitHandler = nullptr;
    PopupProcedure popupTargets[PopupSlotCount] = {};
    // The program's own vectors, set at the start of every pop-up: 34h..3Eh, 02h and 75h as
    // at start-up, 3Fh as at the first EnablePopups.
    FarPtr programVectors[ProgramVectorCount] = {};
    // The program's DTA, set for every pop-up; the interrupted program's DTA and Ctrl-Break
    // checking, put back when the pop-up ends.
    FarPtr programDta = {};
    FarPtr interruptedDta = {};
    uint8_t interruptedBreakChecking = 0;
};
extern ManagerState Manager;

uint8_t HotKeyPopup(int scan);
FarPtr GetVector(uint8_t vector);
void SetVector(uint8_t vector, FarPtr handler);
FarPtr CurrentStack();

inline void InterruptsOff() {
#ifndef CHRONEX_HOST
    asm volatile("cli" ::: "memory");
#endif
}
inline void InterruptsOn() {
#ifndef CHRONEX_HOST
    asm volatile("sti" ::: "memory");
#endif
}

inline bool ValidScan(int scan) { return scan >= 1 && scan <= MaxScanCode; }
// A field of a copy's manager block; the whole block lies in one segment after its offset.
inline FarPtr InBlock(FarPtr block, size_t offset) { return MakeFar(block.segment, uint16_t(block.offset + offset)); }

// Sets the manager's exit handler, which ends a pop-up or takes the hooks down at any end.
void ArmManagerExitHandler();
// A procedure takes the first free pop-up slot, to run on the given stack.
bool BindPopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack, uint8_t& number);
// The remote entry for the registry record, bound to UnloadCommand; nil when no slot is free.
FarPtr BindRemoteUnload();
// The multiplex hot key list in the block follows the pop-up slots' hot keys: the first
// slot with one, or none.
void PublishHotKeys();
// Takes a registered copy's record out of the registry: its neighbours close the gap.
void UnlinkCopy(FarPtr block);
