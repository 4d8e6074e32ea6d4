// Going resident: the kernel's state and hooks at start, pop-ups and the registry record
// defined, and the keep-resident call. Runs only before the copy is resident.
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
#include "resident/hook_chain.h"
#include "resident/multiplex.h"
#include "resident/upper_memory.h"

#define BLOCK(field) offsetof(ManagerBlock, field)

namespace {
// Vectors 1Bh, 23h and 24h while the kernel swaps and a pop-up runs: Ctrl-Break and Ctrl-C
// are ignored, a critical error fails the call. The kernel's own, wherever it lies now.
void SetBreakHandlers() {
    const FarPtr breakHandlers[] = {KernelAddress(KernelSymbol::IretStub), KernelAddress(KernelSymbol::IretStub),
                                    KernelAddress(KernelSymbol::CriticalError)};
    WriteKernel(KernelAddress(KernelSymbol::BreakVectors), breakHandlers);
}

[[noreturn]] void CannotInstall() {
    WriteStandardOutput("Unable to install TSR manager\r\n");
    ExitProgram(1);
}

// Hooked only under DOS 10 and later; they come last before 2Dh in the hook list.
bool HookedUnderDos10Only(uint8_t vector) { return vector == 0x10 || vector == 0x14 || vector == 0x17; }

// A foreign timer handler marked "SKBI" needs one conditional jump made unconditional
// before a swapping program can live beside it.
void PatchForeignTimer() {
    FarPtr entry = GetVector(0x08);
    uint32_t marker = FarRead32(MakeFar(entry.segment, uint16_t(entry.offset - 4)));
    if (marker != 0x49424B53u || FarRead8(MakeFar(entry.segment, uint16_t(entry.offset - 5))) == 0xCB) return;
    Manager.timerPatchMissing = true;
    uint16_t at = entry.offset;
    for (int step = 0; step < 101; ++step, ++at) {
        if (FarRead32(MakeFar(entry.segment, at)) != 0xC33BCB8Cu) continue;
        at = uint16_t(at + 4);
        uint8_t jump = FarRead8(MakeFar(entry.segment, at));
        if (jump == 0x74 || jump == 0xEB) {
            InterruptsOff();
            FarWrite8(MakeFar(entry.segment, at), 0xEB);
            InterruptsOn();
            Manager.timerPatchMissing = false;
        }
    }
}
// The resident copy needs nothing from its environment: the program's path was read at
// start-up into the data segment, which is swapped out with the image. Its block is given
// back, and the PSP says there is none, so that neither the copy's own unload nor /U frees it
// again.
void FreeEnvironment(uint16_t psp) {
    FarPtr field = MakeFar(psp, 0x2C);
    uint16_t environment = FarRead16(field);
    if (environment == 0) return;
    Registers r = NewRegisters(0x4900);
    r.es = environment;
    CallInterrupt(0x21, r);
    FarWrite16(field, 0);
}
// Where the swap region starts and which memory block header a pop-up patches. Low: right
// after the kernel, and the copy's own block. In upper memory: the first paragraph a later
// program gets, and the header of the free block the low memory leaves behind.
void SetRegion(uint16_t psp, uint16_t upper, uint16_t keepParas) {
    uint16_t start = upper == 0 ? uint16_t(KernelSegment() + KernelParas()) : FirstParagraphLeftBehind(psp);
    uint16_t header = uint16_t((upper == 0 ? psp : start) - 1);
    BlockWrite(BLOCK(regionSegment), start);
    BlockWrite(BLOCK(regionHeader), header);
    BlockWrite(BLOCK(regionOwnerWhileIn), upper == 0 ? psp : upper);
    BlockWrite(BLOCK(keptParas), uint16_t(psp + keepParas - (header + 1)));
}
}  // namespace

bool BindPopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack, uint8_t& number) {
    for (int n = 1; n <= PopupSlotCount; ++n) {
        if (!IsNil(BlockRead<FarPtr>(BLOCK(popupProcedures) + size_t(n - 1) * 4))) continue;
        Manager.popupTargets[n - 1] = procedure;
        BlockWrite(BLOCK(popupProcedures) + size_t(n - 1) * 4, PopupThunkAddress());
        BlockWrite(BLOCK(popupStacks) + size_t(n - 1) * 4, stack);
        BlockWrite(BLOCK(pending) + size_t(n - 1), uint8_t(0));
        (void)hotKey;
        number = uint8_t(n);
        return true;
    }
    return false;
}

void EnablePopups() {
    if (!Manager.int3FSaved) {
        Manager.programVectors[Int3FIndex] = GetVector(0x3F);
        Manager.int3FSaved = true;
    }
    BlockWrite(BLOCK(popupsEnabled), uint8_t(1));
}

void StartManager() {
    PlaceKernel();
    ArmManagerExitHandler();
    KernelInit();
    InstallHooks();
}

void KernelInit() {
    // The private stack starts as its fill pattern: what is left of it shows how deep it went.
    FarPtr stack = KernelAddress(KernelSymbol::PrivateStack);
    uint16_t stackWords = uint16_t((KernelOffset(KernelSymbol::PrivateStackTop) - stack.offset) / 2);
    for (uint16_t i = 0; i < stackWords; ++i) FarWrite16(FarAdvance(stack, i * 2), PrivateStackFillWord(i));
    BlockWrite(BLOCK(popupWaitTicks), uint16_t(36));
    BlockWrite(BLOCK(showSwapMessages), uint8_t(1));
    BlockWrite(BLOCK(statusAttribute), uint8_t(0x70));
    BlockWrite(BLOCK(statusRow), uint8_t(24));
    BlockWrite(BLOCK(swapFileAttribute), uint16_t(FileAttribute::Hidden | FileAttribute::System));
    BlockWrite(BLOCK(moduleRecord) + offsetof(ModuleRecord, managerBlock), KernelAddress(KernelSymbol::ManagerBlock));
    BlockWrite(BLOCK(moduleRecord) + offsetof(ModuleRecord, version), ModuleRecordVersion);
    SetBreakHandlers();

    WriteKernel(KernelAddress(KernelSymbol::NetworkAtStart), uint8_t(NetworkLoginPresent() ? 1 : 0));
    uint16_t flags = 0;
    uint16_t buttons;
    if (MouseReset(buttons)) flags |= ManagerFlag::MousePresent;
    BlockWrite(BLOCK(managerFlags), flags);

    Registers r = NewRegisters(0x2F00);
    CallInterrupt(0x21, r);
    Manager.programDta = MakeFar(r.es, r.bx());
    uint16_t psp = ProgramSegmentPrefix();
    WriteKernel(KernelAddress(KernelSymbol::ProgramPsp), psp);
    // Until going resident decides otherwise, the copy stays low.
    SetRegion(psp, 0, uint16_t(FarRead16(MakeFar(psp, 2)) - psp));
    WriteKernel(KernelAddress(KernelSymbol::EnhancedKeyboard), uint8_t((FarRead8(MakeFar(0x40, 0x96)) & 0x10) ? 1 : 0));

    for (int i = 0; i < Int3FIndex; ++i) Manager.programVectors[i] = GetVector(ProgramVectorNumbers[i]);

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
}

void InstallHooks() {
    if (Manager.hooksInstalled) return;
    PatchForeignTimer();
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    if (count < 1 || hooks[count - 1].vector != MultiplexInterrupt) CannotInstall();
    bool dos10 = BlockRead<uint8_t>(BLOCK(dosMajor)) >= 10;
    for (int i = 0; i < count - 1; ++i) {
        if (!dos10 && HookedUnderDos10Only(hooks[i].vector)) {
            // The list ends here: what follows, 2Dh aside, must be hooked only under DOS 10 too.
            for (int later = i; later < count - 1; ++later)
                if (!HookedUnderDos10Only(hooks[later].vector)) CannotInstall();
            EndHookListAt(i);
            break;
        }
        if (EntryHooked(hooks[i])) CannotInstall();
        HookEntryIn(hooks[i], KernelAddress(KernelSymbol::IretStub));
    }
    BlockWrite(BLOCK(managerFlags), uint16_t(BlockRead<uint16_t>(BLOCK(managerFlags)) | ManagerFlag::SerialGuard));
    Manager.hooksInstalled = true;
}

MultiplexResult HookMultiplex() {
    MultiplexScan scan = ScanMultiplexNumbers();
    if (scan.found) return MultiplexResult::AlreadyInstalled;
    if (!scan.freeNumber) return MultiplexResult::NoFreeNumber;
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    const HookEntry& multiplex = hooks[count - 1];
    BlockWrite(BLOCK(multiplexNumber), scan.number);
    if (!EntryHooked(multiplex)) HookEntryIn(multiplex, KernelAddress(KernelSymbol::IretStub));
    return MultiplexResult::Hooked;
}

bool DefinePopup(uint16_t hotKey, PopupProcedure procedure) {
    return DefinePopupOnStack(hotKey, procedure, CurrentStack());
}

bool DefinePopupOnStack(uint16_t hotKey, PopupProcedure procedure, FarPtr stack) {
    int scan = hotKey & 0xFF;
    if (!ValidScan(scan) || HotKeyPopup(scan) != 0) return false;
    uint8_t number;
    if (!BindPopup(hotKey, procedure, stack, number)) return false;
    BlockWrite(BLOCK(hotKeyShift) + size_t(number - 1), uint8_t(hotKey >> 8));
    BlockWrite(BLOCK(hotKeyScan) + size_t(number - 1), uint8_t(scan));
    PublishHotKeys();
    return true;
}

void RegisterModule(const ModuleName& name) {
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
    BlockWrite(record + offsetof(ModuleRecord, remoteEntry), BindRemoteUnload());
}

uint16_t ResidentParas() { return uint16_t(KernelPspParas + KernelParas()); }
uint16_t MinKeepParas() { return uint16_t(HeapTopSegment() - ProgramSegmentPrefix() + 1); }
uint16_t MaxKeepParas() { return uint16_t(FarRead16(MakeFar(ProgramSegmentPrefix(), 2)) - ProgramSegmentPrefix()); }

namespace {
constexpr const char* UpperBlockName = "CHRONEX";
// Fields of a PSP: the parent's PSP and the environment's segment.
constexpr uint16_t PspParent = 0x16, PspEnvironment = 0x2C;

// The kernel runs from its new segment, PSP + 6, from now on: the hooked vectors name its
// entries there (nothing was loaded after it, so each still names the old entry), and so do
// the registry record's far pointers, the link from the record before it, the break and
// critical-error handlers it sets for its pop-ups, and the PSP the pop-ups make current. The
// copy and the vectors change under one CLI: no interrupt runs half in the old copy and half
// in the new.
void RelocateKernel(uint16_t psp) {
    uint16_t kernel = uint16_t(psp + KernelPspParas);
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    InterruptsOff();
    MoveKernelTo(kernel);
    for (int i = 0; i < count; ++i)
        if (EntryHooked(hooks[i])) WriteKernel(MakeFar(0, uint16_t(hooks[i].vector * 4)), MakeFar(kernel, hooks[i].entry.offset));
    InterruptsOn();
    constexpr size_t record = BLOCK(moduleRecord);
    constexpr size_t kernelPointers[] = {offsetof(ModuleRecord, name), offsetof(ModuleRecord, remoteEntry),
                                         offsetof(ModuleRecord, managerBlock)};
    for (size_t field : kernelPointers) {
        FarPtr pointer = BlockRead<FarPtr>(record + field);
        if (!IsNil(pointer)) BlockWrite(record + field, MakeFar(kernel, pointer.offset));
    }
    FarPtr previous = BlockRead<FarPtr>(record + offsetof(ModuleRecord, previous));
    if (BlockRead<uint8_t>(BLOCK(registered)) && !IsNil(previous))
        WriteKernel(FarAdvance(previous, offsetof(ModuleRecord, next)), BlockField(record));
    WriteKernel(KernelAddress(KernelSymbol::ProgramPsp), psp);
    SetBreakHandlers();
}

// The resident part (the PSP's first 96 bytes and the kernel) moves into an upper block owned
// by itself: a PSP of its own made there by DOS (so that it holds its own references to the
// handles the program inherited), the kernel over its tail as low. Returns the upper PSP, or
// 0 when no upper block holds it.
uint16_t MoveIntoUpperMemory(uint16_t psp) {
    UpperBlock block = AllocateUpperBlock(ResidentParas());
    if (block.state != UpperMemory::Given) return 0;
    uint16_t upper = block.segment;
    OwnBlock(upper, UpperBlockName);
    Registers r = NewRegisters(0x5500);
    r.edx = upper;
    r.esi = uint16_t(upper + KernelPspParas + KernelParas());
    CallInterrupt(0x21, r);
    SetCurrentPsp(psp);
    FarWrite16(MakeFar(upper, PspParent), FarRead16(MakeFar(psp, PspParent)));
    FarWrite16(MakeFar(upper, PspEnvironment), 0);
    RelocateKernel(upper);
    Manager.upperPsp = upper;
    return upper;
}

// The failure exit code holds while one call of GoResident lasts, however it ends.
struct SwapFailureExit {
    explicit SwapFailureExit(uint8_t code) { Manager.swapFailureExitCode = code; }
    ~SwapFailureExit() { Manager.swapFailureExitCode = 1; }
};
}  // namespace

void GoResident(uint16_t keepParas, uint8_t exitCode, const char* swapName1, const char* swapName2, ResidentHome home,
                const char* residentLine, uint8_t failureExitCode) {
    SwapFailureExit failureExit(failureExitCode);
    uint16_t savedHeapEnd = HeapEndSegment();
    uint8_t savedEnabled = BlockRead<uint8_t>(BLOCK(popupsEnabled));
    DisablePopups();
    uint16_t psp = ProgramSegmentPrefix();
    FarPtr top = MakeFar(uint16_t(psp + keepParas), 0);
    if (!Manager.timerPatchMissing && keepParas >= MinKeepParas() && keepParas <= MaxKeepParas()) {
        uint16_t upper = home == ResidentHome::UpperIfOffered ? MoveIntoUpperMemory(psp) : 0;
        SetRegion(psp, upper, keepParas);
        SetHeapEndSegment(top.segment);
        Manager.resident = true;
        RestoreSavedVectors();
        Manager.swapRequested = true;
        if (ChooseSwapMedium(top, swapName1, swapName2)) {
            // Until DOS has taken the call the program still runs here: a hot key must not
            // start a pop-up in between.
            FreeEnvironment(psp);
            // Nothing can fail from here on: a line that says so is true when it is read.
            if (residentLine != nullptr) WriteStandardOutput(residentLine);
            InterruptsOff();
            BlockWrite(BLOCK(popupsEnabled), savedEnabled);
            // In upper memory nothing stays low: the program ends, and DOS frees its block.
            Registers r = NewRegisters(uint16_t((upper != 0 ? 0x4C00 : 0x3100) | exitCode));
            r.edx = uint16_t(KernelSegment() + KernelParas() - psp);
            CallInterrupt(0x21, r);
            InterruptsOn();
        }
        if (upper != 0) {
            RelocateKernel(psp);
            FreeDosBlock(upper);
            Manager.upperPsp = 0;
        }
        SetRegion(psp, 0, keepParas);
    }
    SetHeapEndSegment(savedHeapEnd);
    BlockWrite(BLOCK(popupsEnabled), savedEnabled);
    Manager.resident = false;
}

#undef BLOCK
