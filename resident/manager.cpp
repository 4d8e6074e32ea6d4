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

namespace {
bool hooksInstalled = false;
bool exitHandlerArmed = false;
bool int3FSaved = false;
bool resident = false;
bool swapRequested = false;
bool timerPatchMissing = false;
ExitHandler previousExitHandler = nullptr;
PopupProcedure popupTargets[PopupSlotCount];


#define BLOCK(field) offsetof(ManagerBlock, field)

uint8_t HotKeyPopup(int scan) { return BlockRead<uint8_t>(BLOCK(hotKeyPopup) + scan); }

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

void InterruptsOff() {
#ifndef CHRONEX_HOST
    asm volatile("cli" ::: "memory");
#endif
}
void InterruptsOn() {
#ifndef CHRONEX_HOST
    asm volatile("sti" ::: "memory");
#endif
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

// The hooked vectors: slot number, vector, and the kernel handler for it.
struct Hook {
    uint8_t slot;
    uint8_t vector;
    KernelSymbol handler;
};
constexpr Hook AlwaysHooked[] = {
    {1, 0x05, KernelSymbol::Int05}, {2, 0x08, KernelSymbol::Int08}, {3, 0x09, KernelSymbol::Int09},
    {5, 0x13, KernelSymbol::Int13}, {7, 0x16, KernelSymbol::Int16}, {9, 0x25, KernelSymbol::Int25},
    {10, 0x26, KernelSymbol::Int26}, {11, 0x28, KernelSymbol::Int28},
};
constexpr Hook HookedUnderDos10[] = {
    {4, 0x10, KernelSymbol::Int10}, {6, 0x14, KernelSymbol::Int14}, {8, 0x17, KernelSymbol::Int17},
};

size_t SlotField(int slot) { return BLOCK(vectorSlots) + size_t(slot - 1) * sizeof(VectorSlot); }

[[noreturn]] void CannotInstall() {
    WriteStandardOutput("Unable to install TSR manager\r\n");
    ExitProgram(1);
}

void HookSlot(const Hook& hook) {
    if (hook.slot < 1 || hook.slot > VectorSlotCount) CannotInstall();
    VectorSlot slot = BlockRead<VectorSlot>(SlotField(hook.slot));
    if (slot.active) CannotInstall();
    slot.vector = hook.vector;
    slot.previousHandler = GetVector(hook.vector);
    slot.installedHandler = KernelAddress(hook.handler);
    SetVector(hook.vector, slot.installedHandler);
    slot.active = 1;
    BlockWrite(SlotField(hook.slot), slot);
}

// A foreign timer handler marked "SKBI" needs one conditional jump made unconditional
// before a swapping program can live beside it.
void PatchForeignTimer() {
    FarPtr entry = GetVector(0x08);
    uint32_t marker = FarRead32(MakeFar(entry.segment, uint16_t(entry.offset - 4)));
    if (marker != 0x49424B53u || FarRead8(MakeFar(entry.segment, uint16_t(entry.offset - 5))) == 0xCB) return;
    timerPatchMissing = true;
    uint16_t at = entry.offset;
    for (int step = 0; step < 101; ++step, ++at) {
        if (FarRead32(MakeFar(entry.segment, at)) != 0xC33BCB8Cu) continue;
        at = uint16_t(at + 4);
        uint8_t jump = FarRead8(MakeFar(entry.segment, at));
        if (jump == 0x74 || jump == 0xEB) {
            InterruptsOff();
            FarWrite8(MakeFar(entry.segment, at), 0xEB);
            InterruptsOn();
            timerPatchMissing = false;
        }
    }
}

bool BindPopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack, uint8_t& number) {
    for (int n = 1; n <= PopupSlotCount; ++n) {
        if (!IsNil(BlockRead<FarPtr>(BLOCK(popupProcedures) + size_t(n - 1) * 4))) continue;
        popupTargets[n - 1] = procedure;
        BlockWrite(BLOCK(popupProcedures) + size_t(n - 1) * 4, PopupThunkAddress());
        BlockWrite(BLOCK(popupStacks) + size_t(n - 1) * 4, stack);
        BlockWrite(BLOCK(pending) + size_t(n - 1), uint8_t(0));
        (void)hotKey;
        number = uint8_t(n);
        return true;
    }
    return false;
}

bool ValidScan(int scan) { return scan >= 1 && scan <= MaxScanCode; }

void ManagerExitHandler() {
    SetExitHandler(previousExitHandler);
    if (!exitHandlerArmed) return;
    if (BlockRead<uint8_t>(BLOCK(inPopup)) == 1) {
        // Ending inside the pop-up: the kernel finishes the pop-up through its return context
        // and the interrupted program resumes. A copy that cannot unload (a later program
        // hooked one of its vectors) must never run its half-ended image again: it is
        // switched off for good but stays registered, so a second install is still refused
        // and /U can remove it once its vectors are free.
        if (!UnloadSelf()) SwitchOff();
        JumpToContext(BlockRead<ReturnContext>(BLOCK(returnContext)));
    }
    UnlinkModule();
    DisablePopups();
    if (!(swapRequested && BlockRead<uint8_t>(BLOCK(swappingActive)))) RestoreHooks();
}

// A field of a copy's manager block; the whole block lies in one segment after its offset.
FarPtr InBlock(FarPtr block, size_t offset) { return MakeFar(block.segment, uint16_t(block.offset + offset)); }

FarPtr HandlerInSavedTable(FarPtr block, uint8_t vector) {
    return ReadKernel<FarPtr>(InBlock(block, BLOCK(savedVectors) + size_t(vector) * 4));
}
FarPtr HandlerInForce(FarPtr, uint8_t vector) { return GetVector(vector); }

// The unload rule over one copy's vector slots. An active slot passes when its vector is 05h,
// when the handler in force is still the one the slot installed, or when a later slot of the
// same copy already passed for that vector (hooked twice, the later hook in front). Any other
// handler in force belongs to a program loaded later that would chain into freed memory.
bool SlotsAllowUnload(FarPtr block, FarPtr (*handlerInForce)(FarPtr block, uint8_t vector)) {
    uint8_t passed[VectorSlotCount];
    int passedCount = 0;
    for (int n = VectorSlotCount; n >= 1; --n) {
        VectorSlot slot = ReadKernel<VectorSlot>(InBlock(block, SlotField(n)));
        if (!slot.active) continue;
        bool already = false;
        for (int i = 0; i < passedCount; ++i) already = already || passed[i] == slot.vector;
        if (slot.vector != 0x05 && !already && handlerInForce(block, slot.vector) != slot.installedHandler) return false;
        passed[passedCount++] = slot.vector;
    }
    return true;
}

// Memory control blocks: the type byte, then the owner's PSP, then the size in paragraphs.
constexpr uint16_t PspParas = 0x10;   // the kernel segment follows its PSP directly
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

uint16_t CurrentPsp() {
    Registers r = NewRegisters(0x5100);
    CallInterrupt(0x21, r);
    return r.bx();
}

void SetCurrentPsp(uint16_t psp) {
    Registers r = NewRegisters(0x5000);
    r.ebx = psp;
    CallInterrupt(0x21, r);
}

// The copy's handles 0 to 19 are closed with its PSP current, as its own unload does.
void CloseHandlesOf(uint16_t psp) {
    uint16_t own = CurrentPsp();
    SetCurrentPsp(psp);
    for (FileHandle handle = 0; handle < 20; ++handle) FileClose(handle);
    SetCurrentPsp(own);
}

void DeleteSwapFile(FarPtr nameField) {
    char name[68];
    FarCopyIn(name, nameField, sizeof name);
    name[sizeof name - 1] = 0;
    if (name[0] == 0) return;
    FileSetAttributes(name, 0);
    FileDelete(name);
}

void ReleaseSwapMedium(FarPtr block) {
    if (!FarRead8(InBlock(block, BLOCK(swappingActive)))) return;
    if (FarRead8(InBlock(block, BLOCK(emsChosen)))) {
        EmsFree(FarRead16(InBlock(block, BLOCK(emsHandle))));
    } else if (FarRead8(InBlock(block, BLOCK(diskChosen)))) {
        DeleteSwapFile(InBlock(block, BLOCK(swapFile1)));
        DeleteSwapFile(InBlock(block, BLOCK(swapFile2)));
    }
}

// Takes a registered copy's record out of the registry: its neighbours close the gap.
void UnlinkCopy(FarPtr block) {
    FarPtr registered = InBlock(block, BLOCK(registered));
    if (!FarRead8(registered)) return;
    ModuleRecord self = ReadKernel<ModuleRecord>(InBlock(block, BLOCK(moduleRecord)));
    if (!IsNil(self.previous)) WriteKernel(FarAdvance(self.previous, offsetof(ModuleRecord, next)), self.next);
    if (!IsNil(self.next)) WriteKernel(FarAdvance(self.next, offsetof(ModuleRecord, previous)), self.previous);
    FarWrite8(registered, 0);
}
}  // namespace

// The kernel far-calls this through the thunk for whichever pop-up it selected.
extern "C" void DispatchPopup() {
    int slot = BlockRead<uint16_t>(BLOCK(currentPopupIndex)) / 4;
    if (slot >= 0 && slot < PopupSlotCount && popupTargets[slot] != nullptr) popupTargets[slot]();
}

void StartManager() {
    previousExitHandler = SetExitHandler(ManagerExitHandler);
    exitHandlerArmed = true;
    KernelInit();
    InstallHooks();
}

void KernelInit() {
    BlockWrite(BLOCK(popupWaitTicks), uint16_t(36));
    BlockWrite(BLOCK(showSwapMessages), uint8_t(1));
    BlockWrite(BLOCK(statusAttribute), uint8_t(0x70));
    BlockWrite(BLOCK(statusRow), uint8_t(24));
    BlockWrite(BLOCK(swapFileAttribute), uint16_t(FileAttribute::Hidden | FileAttribute::System));
    BlockWrite(BLOCK(moduleRecord) + offsetof(ModuleRecord, managerBlock), KernelAddress(KernelSymbol::ManagerBlock));
    BlockWrite(BLOCK(moduleRecord) + offsetof(ModuleRecord, version), ModuleRecordVersion);
    WriteKernel(KernelAddress(KernelSymbol::ProgramDs), NearDataSegment());

    WriteKernel(KernelAddress(KernelSymbol::NetworkAtStart), uint8_t(NetworkLoginPresent() ? 1 : 0));
    uint16_t flags = 0;
    uint16_t buttons;
    if (MouseReset(buttons)) flags |= ManagerFlag::MousePresent;
    BlockWrite(BLOCK(managerFlags), flags);

    Registers r = NewRegisters(0x2F00);
    CallInterrupt(0x21, r);
    WriteKernel(KernelAddress(KernelSymbol::ProgramDta), MakeFar(r.es, r.bx()));
    uint16_t psp = ProgramSegmentPrefix();
    WriteKernel(KernelAddress(KernelSymbol::ProgramPsp), psp);
    BlockWrite(BLOCK(keptParas), uint16_t(FarRead16(MakeFar(psp, 2)) - psp));
    WriteKernel(KernelAddress(KernelSymbol::EnhancedKeyboard), uint8_t((FarRead8(MakeFar(0x40, 0x96)) & 0x10) ? 1 : 0));

    // The program's own vectors, in the kernel's order: 34h..3Eh, 02h, 75h.
    FarPtr vectors = KernelAddress(KernelSymbol::ProgramVectors);
    for (uint8_t v = 0x34; v <= 0x3E; ++v) WriteKernel(FarAdvance(vectors, uint32_t(v - 0x34) * 4), GetVector(v));
    WriteKernel(FarAdvance(vectors, 11 * 4), GetVector(0x02));
    WriteKernel(FarAdvance(vectors, 12 * 4), GetVector(0x75));
    constexpr uint8_t chained[] = {0x05, 0x08, 0x09, 0x10, 0x13, 0x14, 0x16, 0x17, 0x25, 0x26, 0x28};
    for (unsigned i = 0; i < sizeof chained; ++i)
        WriteKernel(FarAdvance(KernelAddress(KernelSymbol::Previous), i * 4), GetVector(chained[i]));

    uint16_t version = DosVersion();
    BlockWrite(BLOCK(dosMajor), uint8_t(version >> 8));
    BlockWrite(BLOCK(dosMinor), uint8_t(version));
    r = NewRegisters(0x3400);
    CallInterrupt(0x21, r);
    FarPtr inDos = MakeFar(r.es, r.bx());
    BlockWrite(BLOCK(inDosAddress), inDos);
    FarPtr critical = CriticalErrorFlagAddress(inDos, version);
    BlockWrite(BLOCK(criticalErrorAddress), critical);
    WriteKernel(KernelAddress(KernelSymbol::Dos3), uint8_t(version >= 0x0300 ? 1 : 0));
    WriteKernel(KernelAddress(KernelSymbol::TestCriticalWhenIdle), uint8_t(CriticalFlagTestedWhenIdle(version) ? 1 : 0));

    constexpr KernelSymbol entries[HandlerEntryCount] = {
        KernelSymbol::Int05, KernelSymbol::Int08, KernelSymbol::Int09, KernelSymbol::Int13,
        KernelSymbol::Int16, KernelSymbol::Int25, KernelSymbol::Int26, KernelSymbol::Int28,
        KernelSymbol::Int10, KernelSymbol::Int14, KernelSymbol::Int17, KernelSymbol::IretStub,
        KernelSymbol::RemoteEntry};
    for (int i = 0; i < HandlerEntryCount; ++i) BlockWrite(BLOCK(handlerEntries) + size_t(i) * 2, KernelOffset(entries[i]));
}

void InstallHooks() {
    if (hooksInstalled) return;
    PatchForeignTimer();
    for (const Hook& hook : AlwaysHooked) HookSlot(hook);
    if (BlockRead<uint8_t>(BLOCK(dosMajor)) >= 10)
        for (const Hook& hook : HookedUnderDos10) HookSlot(hook);
    BlockWrite(BLOCK(managerFlags), uint16_t(BlockRead<uint16_t>(BLOCK(managerFlags)) | ManagerFlag::SerialGuard));
    hooksInstalled = true;
}

void RestoreHooks() {
    for (int n = VectorSlotCount; n >= 1; --n) {
        VectorSlot slot = BlockRead<VectorSlot>(SlotField(n));
        if (!slot.active) continue;
        SetVector(slot.vector, slot.previousHandler);
        slot.active = 0;
        slot.previousHandler = NilFar();
        BlockWrite(SlotField(n), slot);
    }
}

bool DefinePopup(uint16_t hotKey, PopupProcedure procedure) {
    return DefinePopupOnStack(hotKey, procedure, CurrentStack());
}

bool DefinePopupOnStack(uint16_t hotKey, PopupProcedure procedure, FarPtr stack) {
    int scan = hotKey & 0xFF;
    if (!ValidScan(scan) || HotKeyPopup(scan) != 0) return false;
    uint8_t number;
    if (!BindPopup(hotKey, procedure, stack, number)) return false;
    BlockWrite(BLOCK(hotKeyShift) + size_t(scan), uint8_t(hotKey >> 8));
    BlockWrite(BLOCK(hotKeyPopup) + size_t(scan), number);
    return true;
}

bool ChangeHotKey(uint16_t oldKey, uint16_t newKey) {
    int oldScan = oldKey & 0xFF, newScan = newKey & 0xFF;
    if (!ValidScan(oldScan) || !ValidScan(newScan)) return false;
    uint8_t number = HotKeyPopup(oldScan);
    if (number == 0) return false;
    if (oldScan != newScan && HotKeyPopup(newScan) != 0) return false;
    // The keyboard handler must never see half a change.
    InterruptsOff();
    BlockWrite(BLOCK(hotKeyPopup) + size_t(oldScan), uint8_t(0));
    BlockWrite(BLOCK(hotKeyShift) + size_t(oldScan), uint8_t(0));
    BlockWrite(BLOCK(hotKeyPopup) + size_t(newScan), number);
    BlockWrite(BLOCK(hotKeyShift) + size_t(newScan), uint8_t(newKey >> 8));
    InterruptsOn();
    return true;
}

uint16_t PopupHotKey(PopupProcedure procedure) {
    for (int scan = 1; scan <= MaxScanCode; ++scan) {
        const uint8_t number = HotKeyPopup(scan);
        if (number == 0 || number > PopupSlotCount || popupTargets[number - 1] != procedure) continue;
        return uint16_t(BlockRead<uint8_t>(BLOCK(hotKeyShift) + size_t(scan)) << 8 | scan);
    }
    return 0;
}

void EnablePopups() {
    if (!int3FSaved) {
        BlockWrite(BLOCK(savedInt3F), GetVector(0x3F));
        int3FSaved = true;
    }
    BlockWrite(BLOCK(popupsEnabled), uint8_t(1));
}

void DisablePopups() { BlockWrite(BLOCK(popupsEnabled), uint8_t(0)); }

void RegisterModule(const ModuleName& name, PopupProcedure command) {
    constexpr size_t record = BLOCK(moduleRecord);
    if (!BlockRead<uint8_t>(BLOCK(registered))) {
        FarPtr self = BlockField(record);
        FarPtr latest = LatestModule();
        if (!IsNil(latest)) WriteKernel(FarAdvance(latest, offsetof(ModuleRecord, next)), self);
        BlockWrite(record + offsetof(ModuleRecord, previous), latest);
        ModuleName stored;
        stored.Assign(name);
        BlockWrite(BLOCK(moduleName), stored);
        BlockWrite(record + offsetof(ModuleRecord, name), BlockField(BLOCK(moduleName)));
        BlockWrite(record + offsetof(ModuleRecord, next), NilFar());
        BlockWrite(record + offsetof(ModuleRecord, version), ModuleRecordVersion);
        BlockWrite(record + offsetof(ModuleRecord, managerBlock), KernelAddress(KernelSymbol::ManagerBlock));
        BlockWrite(BLOCK(registered), uint8_t(1));
    }
    FarPtr remote = NilFar();
    if (command != nullptr) {
        uint8_t number;
        if (BindPopup(0, command, CurrentStack(), number)) {
            remote = KernelAddress(KernelSymbol::RemoteEntry);
            BlockWrite(BLOCK(remotePopup), number);
        }
    }
    BlockWrite(record + offsetof(ModuleRecord, remoteEntry), remote);
}

void UnlinkModule() { UnlinkCopy(BlockField(0)); }

uint16_t MinKeepParas() { return uint16_t(HeapTopSegment() - ProgramSegmentPrefix() + 1); }
uint16_t MaxKeepParas() { return uint16_t(FarRead16(MakeFar(ProgramSegmentPrefix(), 2)) - ProgramSegmentPrefix()); }

void GoResident(uint16_t keepParas, uint8_t exitCode, const char* swapName1, const char* swapName2) {
    uint16_t savedHeapEnd = HeapEndSegment();
    uint8_t savedEnabled = BlockRead<uint8_t>(BLOCK(popupsEnabled));
    DisablePopups();
    uint16_t psp = ProgramSegmentPrefix();
    FarPtr top = MakeFar(uint16_t(psp + keepParas), 0);
    if (!timerPatchMissing && keepParas >= MinKeepParas() && keepParas <= MaxKeepParas()) {
        BlockWrite(BLOCK(keptParas), keepParas);
        SetHeapEndSegment(top.segment);
        resident = true;
        RestoreSavedVectors();
        swapRequested = true;
        if (ChooseSwapMedium(top, swapName1, swapName2)) {
            // Until DOS has taken the call the program still runs here: a hot key must not
            // start a pop-up in between.
            InterruptsOff();
            BlockWrite(BLOCK(popupsEnabled), savedEnabled);
            Registers r = NewRegisters(uint16_t(0x3100 | exitCode));
            r.edx = uint16_t(KernelSegment() + KernelParas() - psp);
            CallInterrupt(0x21, r);
            InterruptsOn();
        }
    }
    SetHeapEndSegment(savedHeapEnd);
    BlockWrite(BLOCK(popupsEnabled), savedEnabled);
    resident = false;
}

// Inside a pop-up the saved vector table holds the vectors in force outside it.
bool CanUnload() { return resident && SlotsAllowUnload(BlockField(0), HandlerInSavedTable); }

bool UnloadSelf() {
    if (!CanUnload()) return false;
    DisablePopups();
    exitHandlerArmed = false;
    for (int n = VectorSlotCount; n >= 1; --n) {
        VectorSlot slot = BlockRead<VectorSlot>(SlotField(n));
        if (slot.active) BlockWrite(BLOCK(savedVectors) + size_t(slot.vector) * 4, slot.previousHandler);
    }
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
    for (int scan = 0; scan <= MaxScanCode; ++scan) BlockWrite(BLOCK(hotKeyPopup) + size_t(scan), uint8_t(0));
    BlockWrite(BLOCK(remotePopup), uint8_t(0));
}

bool RemoveResidentCopy(FarPtr record) {
    FarPtr block = ReadKernel<ModuleRecord>(record).managerBlock;
    uint16_t psp = uint16_t(block.segment - PspParas);
    // Only a copy laid out as this program lays itself out is taken apart from here.
    if (IsNil(block) || LinearAddress(record) != LinearAddress(block) + BLOCK(moduleRecord)) return false;
    if (!OwnedBy(psp, psp) || FarRead16(MakeFar(psp, 0)) != 0x20CD) return false;

    // No pop-up of the copy may start while it is taken apart.
    FarPtr enabled = InBlock(block, BLOCK(popupsEnabled));
    InterruptsOff();
    uint8_t wasEnabled = FarRead8(enabled);
    FarWrite8(enabled, 0);
    InterruptsOn();
    if (FarRead8(InBlock(block, BLOCK(inPopup))) != 0 || !SlotsAllowUnload(block, HandlerInForce)) {
        FarWrite8(enabled, wasEnabled);
        return false;
    }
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
    uint16_t environment = FarRead16(MakeFar(psp, 0x2C));
    if (environment != 0 && OwnedBy(environment, psp)) FreeMemory(environment);
    FreeMemory(psp);
    return true;
}

bool UnloadResidentCopy(FarPtr record) {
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
    if (ReadKernel<int32_t>(result) == 1) return true;
    return RemoveResidentCopy(record);
}

#undef BLOCK
