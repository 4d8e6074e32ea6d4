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
#include "resident/hook_chain.h"
#include "resident/multiplex.h"
#include "resident/upper_memory.h"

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
// Where each hooked vector of a copy names its entry, found before anything changes.
struct UnhookPlan {
    HookEntry hooks[MaxHooks];
    FarPtr nextField[MaxHooks];   // nil: the vector itself
    int count;
};

// Every hooked vector either names the copy's entry, or reaches it through the well-formed
// headers of the programs hooked after it, whose header in front of the copy then takes the
// copy's next handler. A handler without such a header on the way blocks the removal; int 05h
// is the exception, its vector set back as it is when a later print screen handler is in front.
bool PlanUnhooking(uint16_t kernelSegment, UnhookPlan& plan) {
    plan.count = ReadHookList(kernelSegment, plan.hooks);
    for (int i = 0; i < plan.count; ++i) {
        const HookEntry& hook = plan.hooks[i];
        if (!EntryHooked(hook)) continue;
        if (!FindLink(GetVector(hook.vector), hook.entry, plan.nextField[i])) {
            if (hook.vector != 0x05) return false;
            plan.nextField[i] = NilFar();
        }
    }
    return true;
}

// From the last entry down; each link changes with interrupts off.
void Unhook(const UnhookPlan& plan) {
    for (int i = plan.count - 1; i >= 0; --i) {
        const HookEntry& hook = plan.hooks[i];
        if (!EntryHooked(hook)) continue;
        FarPtr next = NextHandler(hook);
        if (IsNil(plan.nextField[i])) {
            SetVector(hook.vector, next);
        } else {
            InterruptsOff();
            WriteKernel(plan.nextField[i], next);
            InterruptsOn();
        }
        WriteKernel(FarAdvance(hook.entry, IspNextOffset), NilFar());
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
    UnhookPlan plan;
    if (FarRead8(InBlock(block, BLOCK(inPopup))) != 0 || !PlanUnhooking(block.segment, plan)) {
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
    Unhook(plan);
    UnlinkCopy(block);
    CloseHandlesOf(psp);
    ReleaseSwapMedium(block);
    FreeMemory(psp);
    return true;
}

namespace {
// The copy answers on its multiplex number, with this program's signature in its own kernel.
bool AnswersOnItsNumber(FarPtr block) {
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(block.segment, hooks);
    if (count < 1 || hooks[count - 1].vector != MultiplexInterrupt || !EntryHooked(hooks[count - 1])) return false;
    uint8_t number = FarRead8(InBlock(block, BLOCK(multiplexNumber)));
    MultiplexOwner owner = AskMultiplexOwner(number);
    return owner.isChronex && owner.segment == block.segment;
}

// Asks the copy to unload itself, and removes it from here when it could not.
UnloadOutcome AskOrRemove(FarPtr record, FarPtr block) {
    if (!IsNil(block) && AnswersOnItsNumber(block)) {
        uint8_t answer = AskUninstall(FarRead8(InBlock(block, BLOCK(multiplexNumber))));
        // After a successful uninstall the copy's memory is free; nothing of it is read again.
        if (answer == MultiplexAnswer::Uninstalled) return UnloadOutcome::Unloaded;
        if (answer == MultiplexAnswer::NotSafeNow) return UnloadOutcome::Busy;
    } else {
        FarPtr result = FarAdvance(record, offsetof(ModuleRecord, result));
        WriteKernel(result, int32_t(0));
        FarPtr remote = ReadKernel<ModuleRecord>(record).remoteEntry;
        // A record without a remote entry cannot be asked to unload.
        if (!IsNil(remote)) {
            Registers r = NewRegisters(0);
            CallFar(remote, r);
        }
        // After a successful remote unload the result lies in memory the copy has just given
        // back; nothing runs in between to reuse it.
        if (ReadKernel<int32_t>(result) == 1) return UnloadOutcome::Unloaded;
    }
    // The remote entry refuses while a pop-up of the copy runs, and nothing may be taken apart
    // under it.
    if (!IsNil(block) && FarRead8(InBlock(block, BLOCK(inPopup))) != 0) return UnloadOutcome::Busy;
    return RemoveResidentCopy(record) ? UnloadOutcome::Unloaded : UnloadOutcome::Refused;
}
}  // namespace

UnloadOutcome UnloadResidentCopy(FarPtr record) {
    FarPtr block = ReadKernel<ModuleRecord>(record).managerBlock;
    UnloadOutcome outcome = AskOrRemove(record, block);
    if (outcome == UnloadOutcome::Unloaded) ForgetUpperBlock(uint16_t(block.segment - KernelPspParas));
    return outcome;
}

#undef BLOCK
