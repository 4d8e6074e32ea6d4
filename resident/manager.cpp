// The resident manager's side that runs in the program's normal flow.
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
#include "resident/manager_internal.h"
#include "resident/swapped_vectors.h"
#include "resident/hook_chain.h"
#include "resident/multiplex.h"
#include "resident/upper_memory.h"

ManagerState Manager;

#define BLOCK(field) offsetof(ManagerBlock, field)

uint8_t HotKeyPopup(int scan) {
    for (int n = 1; n <= PopupSlotCount; ++n)
        if (scan != 0 && BlockRead<uint8_t>(BLOCK(hotKeyScan) + size_t(n - 1)) == scan) return uint8_t(n);
    return 0;
}

FarPtr GetVector(uint8_t vector) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

void SetVector(uint8_t vector, FarPtr handler) {
    Registers r = NewRegisters(uint16_t(0x2500 | vector));
    r.ds = handler.segment;
    r.edx = handler.offset;
    CallInterrupt(0x21, r);
}

FarPtr CurrentStack() {
#ifdef CHRONEX_HOST
    return MakeFar(0x2000, 0xFFF0);
#else
    uint16_t ss, sp;
    asm volatile("movw %%ss, %0\n\tmovw %%sp, %1" : "=r"(ss), "=r"(sp));
    return MakeFar(ss, sp);
#endif
}

namespace {
// The pop-up runs with the program's DTA and without Ctrl-Break checking.
void SetProgramDosState() {
    Registers r = NewRegisters(0x3300);
    CallInterrupt(0x21, r);
    Manager.interruptedBreakChecking = uint8_t(r.dx());
    r = NewRegisters(0x3301);
    CallInterrupt(0x21, r);
    r = NewRegisters(0x2F00);
    CallInterrupt(0x21, r);
    Manager.interruptedDta = MakeFar(r.es, r.bx());
    r = NewRegisters(0x1A00);
    r.ds = Manager.programDta.segment;
    r.edx = Manager.programDta.offset;
    CallInterrupt(0x21, r);
}

void PutBackInterruptedDosState() {
    Registers r = NewRegisters(0x1A00);
    r.ds = Manager.interruptedDta.segment;
    r.edx = Manager.interruptedDta.offset;
    CallInterrupt(0x21, r);
    r = NewRegisters(0x3301);
    r.edx = Manager.interruptedBreakChecking;
    CallInterrupt(0x21, r);
}

void ManagerExitHandler() {
    SetExitHandler(Manager.previousExitHandler);
    if (!Manager.exitHandlerArmed) return;
    if (BlockRead<uint8_t>(BLOCK(inPopup)) == 1) {
        // Ending inside the pop-up: the kernel finishes the pop-up through its return context
        // and the interrupted program resumes. A copy that cannot unload (a later program
        // hooked one of its vectors) must never run its half-ended image again: it is
        // switched off for good but stays registered, so a second install is still refused
        // and /U can remove it once its vectors are free.
        if (!UnloadSelf()) SwitchOff();
        PutBackInterruptedDosState();
        RemovePopupDosFilter();
        JumpToContext(BlockRead<ReturnContext>(BLOCK(returnContext)));
    }
    UnlinkModule();
    DisablePopups();
    if (!(Manager.swapRequested && BlockRead<uint8_t>(BLOCK(swappingActive)))) {
        RestoreHooks();
        // Ended while going resident into upper memory: the block owns itself, so DOS would
        // never free it.
        if (Manager.upperPsp != 0) FreeDosBlock(Manager.upperPsp);
    }
}

// Inside a pop-up, the copy's own unload: every hooked vector outside it, in the table on the
// swap medium, must still name the copy's entry (int 05h excepted, as a later program's print
// screen handler may stay in front). A later program's handler in front, with a header or
// without, means no: its memory is swapped out now, so /U removes the copy from outside.
bool HooksAllowOwnUnload() {
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    for (int i = 0; i < count; ++i)
        if (EntryHooked(hooks[i]) && hooks[i].vector != 0x05 && SwappedVector(hooks[i].vector) != hooks[i].entry)
            return false;
    return true;
}
}  // namespace

// Takes a registered copy's record out of the registry: its neighbours close the gap.
void UnlinkCopy(FarPtr block) {
    FarPtr registered = InBlock(block, BLOCK(registered));
    if (!FarRead8(registered)) return;
    ModuleRecord self = ReadKernel<ModuleRecord>(InBlock(block, BLOCK(moduleRecord)));
    if (!IsNil(self.previous)) WriteKernel(FarAdvance(self.previous, offsetof(ModuleRecord, next)), self.next);
    if (!IsNil(self.next)) WriteKernel(FarAdvance(self.next, offsetof(ModuleRecord, previous)), self.previous);
    FarWrite8(registered, 0);
}

// The kernel far-calls this through the thunk for whichever pop-up it selected.
extern "C" void DispatchPopup() {
    int slot = BlockRead<uint16_t>(BLOCK(currentPopupIndex)) / 4;
    if (slot < 0 || slot >= PopupSlotCount) return;
    // Where the kernel goes on when the program ends inside the pop-up: the pop-up's stack as
    // the kernel entered it, and the kernel's end of a pop-up.
    FarPtr stack = BlockRead<FarPtr>(BLOCK(popupStacks) + size_t(slot) * 4);
    BlockWrite(BLOCK(returnContext), ReturnContext{stack.segment, stack.offset, KernelOffset(KernelSymbol::AfterProcedure),
                                                   KernelSegment()});
    // The image is in: the interrupted program's mouse pointer goes, and the DOS filter and
    // the program's own vectors go in.
    if (BlockRead<uint16_t>(BLOCK(managerFlags)) & ManagerFlag::MousePresent) MouseHide();
    SetPopupDosFilter();
    for (int i = 0; i < ProgramVectorCount; ++i) SetVector(ProgramVectorNumbers[i], Manager.programVectors[i]);
    SetProgramDosState();
    if (Manager.popupTargets[slot] != nullptr) Manager.popupTargets[slot]();
    PutBackInterruptedDosState();
    RemovePopupDosFilter();
}

void ArmManagerExitHandler() {
    Manager.previousExitHandler = SetExitHandler(ManagerExitHandler);
    Manager.exitHandlerArmed = true;
}

void RestoreHooks() {
    HookEntry hooks[MaxHooks];
    for (int i = ReadHookList(KernelSegment(), hooks) - 1; i >= 0; --i) {
        if (!EntryHooked(hooks[i])) continue;
        SetVector(hooks[i].vector, NextHandler(hooks[i]));
        WriteKernel(FarAdvance(hooks[i].entry, IspNextOffset), NilFar());
    }
}

void PublishHotKeys() {
    MultiplexHotKeys list = HotKeyListFor(0);
    for (int n = 1; n <= PopupSlotCount && list.count == 0; ++n) {
        uint8_t scan = BlockRead<uint8_t>(BLOCK(hotKeyScan) + size_t(n - 1));
        if (scan != 0) list = HotKeyListFor(uint16_t(BlockRead<uint8_t>(BLOCK(hotKeyShift) + size_t(n - 1)) << 8 | scan));
    }
    BlockWrite(BLOCK(hotKeyList), list);
}

bool ChangeHotKey(uint16_t oldKey, uint16_t newKey) {
    int oldScan = oldKey & 0xFF, newScan = newKey & 0xFF;
    if (!ValidScan(oldScan) || !ValidScan(newScan)) return false;
    uint8_t number = HotKeyPopup(oldScan);
    if (number == 0) return false;
    if (oldScan != newScan && HotKeyPopup(newScan) != 0) return false;
    // The keyboard handler must never see half a change.
    InterruptsOff();
    BlockWrite(BLOCK(hotKeyScan) + size_t(number - 1), uint8_t(newScan));
    BlockWrite(BLOCK(hotKeyShift) + size_t(number - 1), uint8_t(newKey >> 8));
    PublishHotKeys();
    InterruptsOn();
    return true;
}

uint16_t PopupHotKey(PopupProcedure procedure) {
    for (int n = 1; n <= PopupSlotCount; ++n) {
        const uint8_t scan = BlockRead<uint8_t>(BLOCK(hotKeyScan) + size_t(n - 1));
        if (scan == 0 || Manager.popupTargets[n - 1] != procedure) continue;
        return uint16_t(BlockRead<uint8_t>(BLOCK(hotKeyShift) + size_t(n - 1)) << 8 | scan);
    }
    return 0;
}


void DisablePopups() { BlockWrite(BLOCK(popupsEnabled), uint8_t(0)); }

// The registry record's remote entry: another run of the program far-calls it to have this
// copy unload itself.
FarPtr BindRemoteUnload() {
    uint8_t number;
    if (!BindPopup(0, UnloadCommand, CurrentStack(), number)) return NilFar();
    BlockWrite(BLOCK(remotePopup), number);
    return KernelAddress(KernelSymbol::RemoteEntry);
}

void UnlinkModule() { UnlinkCopy(BlockField(0)); }

// Inside a pop-up the vector table on the swap medium holds the vectors in force outside it;
// one that cannot be read there keeps the copy resident.
bool CanUnload() { return Manager.resident && HooksAllowOwnUnload(); }

bool UnloadSelf() {
    if (!CanUnload()) return false;
    // The swap-out puts this table in force: each hooked vector then skips the copy. Should
    // the medium fail half way, the copy stays, some of its hooks skipped, every handler in
    // the chain still in memory.
    HookEntry hooks[MaxHooks];
    for (int i = ReadHookList(KernelSegment(), hooks) - 1; i >= 0; --i)
        if (EntryHooked(hooks[i]) && !SetSwappedVector(hooks[i].vector, NextHandler(hooks[i]))) return false;
    DisablePopups();
    Manager.exitHandlerArmed = false;
    UnlinkModule();
    BlockWrite(BLOCK(unloadRequested), uint8_t(1));
    for (FileHandle handle = 0; handle < 20; ++handle) FileClose(handle);
    return true;
}

void UnloadCommand() {
    int32_t result = UnloadSelf() ? 1 : 0;
    BlockWrite(BLOCK(moduleRecord) + offsetof(ModuleRecord, result), result);
}

// The kernel passes on every key whose scan code carries no pop-up, and its remote entry
// returns at once without a remote pop-up: with both tables empty nothing of the copy runs.
void SwitchOff() {
    for (int n = 1; n <= PopupSlotCount; ++n) BlockWrite(BLOCK(hotKeyScan) + size_t(n - 1), uint8_t(0));
    BlockWrite(BLOCK(remotePopup), uint8_t(0));
    PublishHotKeys();
}

// One 32-bit move each way, which no timer tick can split.
uint32_t TicksSinceLastKey() { return FarRead32(BlockField(BLOCK(ticksSinceKey))); }

void KeepKeyMomentNow() { FarWrite32(BlockField(BLOCK(ticksSinceKey)), 0); }

uint8_t IdleMinutes() { return BlockRead<uint8_t>(BLOCK(idleMinutes)); }

void SetIdleMinutes(uint8_t minutes) { BlockWrite(BLOCK(idleMinutes), minutes); }

#undef BLOCK
