// /U from outside: the resident copy behind a registry record is asked to unload itself,
// or, when it cannot, taken apart from here. Runs only in the /U run.
#include "resident/manager.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/registry.h"
#include "resident/swap_medium.h"
#include "resident/dos_safety.h"
#include "platform/ems.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "resident/manager_internal.h"

#define BLOCK(field) offsetof(ManagerBlock, field)

namespace {
// Memory control blocks: the type byte, then the owner's PSP, then the size in paragraphs.
bool OwnedBy(uint16_t segment, uint16_t psp) {
    FarPtr header = MakeFar(uint16_t(segment - 1), 0);
    uint8_t type = FarRead8(header);
    return (type == 'M' || type == 'Z') && FarRead16(FarAdvance(header, 1)) == psp;
}

void FreeMemory(uint16_t segment) {
    Registers r = NewRegisters(0x4900);
    r.es = segment;
    CallInterrupt(0x21, r);
}

// The copy's handles 0 to 19 are closed with its PSP current, as its own unload does.
void CloseHandlesOf(uint16_t psp) {
    uint16_t own = GetCurrentPsp();
    SetCurrentPsp(psp);
    for (FileHandle handle = 0; handle < 20; ++handle) FileClose(handle);
    SetCurrentPsp(own);
}

void DeleteSwapFileOf(FarPtr block, size_t field) {
    char name[SwapFileNameBytes];
    SwapFileName(block, field, name);
    DeleteSwapFile(name);
}

void ReleaseSwapMedium(FarPtr block) {
    if (!FarRead8(InBlock(block, BLOCK(swappingActive)))) return;
    if (FarRead8(InBlock(block, BLOCK(emsChosen)))) {
        EmsFree(FarRead16(InBlock(block, BLOCK(emsHandle))));
    } else if (FarRead8(InBlock(block, BLOCK(diskChosen)))) {
        DeleteSwapFileOf(block, BLOCK(swapFile1));
        DeleteSwapFileOf(block, BLOCK(swapFile2));
    }
}
}  // namespace

bool RemoveResidentCopy(FarPtr record) {
    FarPtr block = ReadKernel<ModuleRecord>(record).managerBlock;
    uint16_t psp = uint16_t(block.segment - KernelPspParas);
    // Only a copy laid out as this program lays itself out is taken apart from here.
    if (IsNil(block) || LinearAddress(record) != LinearAddress(block) + BLOCK(moduleRecord)) return false;
    if (!OwnedBy(psp, psp) || FarRead16(MakeFar(psp, 0)) != 0x20CD) return false;

    // No pop-up of the copy may start while it is taken apart.
    FarPtr enabled = InBlock(block, BLOCK(popupsEnabled));
    InterruptsOff();
    uint8_t wasEnabled = FarRead8(enabled);
    FarWrite8(enabled, 0);
    InterruptsOn();
    if (FarRead8(InBlock(block, BLOCK(inPopup))) != 0 || !SlotsAllowRemoval(block)) {
        FarWrite8(enabled, wasEnabled);
        return false;
    }
    // A lapse tone the copy sounds now would never end once its timer handler is gone.
    InterruptsOff();
    if (FarRead8(InBlock(block, BLOCK(toneTicks))) != 0) {
        FarWrite8(InBlock(block, BLOCK(toneTicks)), 0);
        PutSpeakerBits(FarRead8(InBlock(block, BLOCK(toneSpeakerBits))));
    }
    InterruptsOn();
    // From the last slot down, so that a vector hooked twice ends with its first handler.
    for (int n = VectorSlotCount; n >= 1; --n) {
        FarPtr field = InBlock(block, SlotField(n));
        VectorSlot slot = ReadKernel<VectorSlot>(field);
        if (!slot.active) continue;
        SetVector(slot.vector, slot.previousHandler);
        slot.active = 0;
        WriteKernel(field, slot);
    }
    UnlinkCopy(block);
    CloseHandlesOf(psp);
    ReleaseSwapMedium(block);
    FreeMemory(psp);
    return true;
}

UnloadOutcome UnloadResidentCopy(FarPtr record) {
    FarPtr result = FarAdvance(record, offsetof(ModuleRecord, result));
    WriteKernel(result, int32_t(0));
    ModuleRecord copy = ReadKernel<ModuleRecord>(record);
    // A record without a remote entry cannot be asked to unload.
    if (!IsNil(copy.remoteEntry)) {
        Registers r = NewRegisters(0);
        CallFar(copy.remoteEntry, r);
    }
    // After a successful remote unload the result lies in memory the copy has just given
    // back; nothing runs in between to reuse it.
    if (ReadKernel<int32_t>(result) == 1) return UnloadOutcome::Unloaded;
    // The remote entry refuses while a pop-up of the copy runs, and nothing may be taken apart
    // under it.
    if (!IsNil(copy.managerBlock) && FarRead8(InBlock(copy.managerBlock, BLOCK(inPopup))) != 0) return UnloadOutcome::Busy;
    return RemoveResidentCopy(record) ? UnloadOutcome::Unloaded : UnloadOutcome::Refused;
}


#undef BLOCK
