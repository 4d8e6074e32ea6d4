// What the resident manager's files share: this copy's manager state and the small steps
// over its manager block. Only the manager's own files include it.
#pragma once
#include <cstddef>
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"

struct ManagerState {
    bool hooksInstalled = false;
    bool exitHandlerArmed = false;
    bool int3FSaved = false;
    bool resident = false;
    bool swapRequested = false;
    bool timerPatchMissing = false;
    ExitHandler previousExitHandler = nullptr;
    PopupProcedure popupTargets[PopupSlotCount] = {};
};
extern ManagerState Manager;

uint8_t HotKeyPopup(int scan);
FarPtr GetVector(uint8_t vector);
void SetVector(uint8_t vector, FarPtr handler);
void InterruptsOff();
void InterruptsOn();
FarPtr CurrentStack();
// The manager block offset of a vector slot (numbered from 1).
size_t SlotField(int slot);
bool ValidScan(int scan);
// A field of a copy's manager block; the whole block lies in one segment after its offset.
FarPtr InBlock(FarPtr block, size_t offset);
// A procedure takes the first free pop-up slot, to run on the given stack.
bool BindPopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack, uint8_t& number);
// The remote entry for the registry record, bound to UnloadCommand; nil when no slot is free.
FarPtr BindRemoteUnload();
// The unload rule (see SlotsAllowUnload in manager.cpp) for another copy, judged by the
// vectors in force now.
bool SlotsAllowRemoval(FarPtr block);
// Takes a registered copy's record out of the registry: its neighbours close the gap.
void UnlinkCopy(FarPtr block);
