// The registry query: int 16h AX = F0F0h answers with ES:DI, AX = E0E0h through 0040:00F0.
#include "resident/registry.h"
#include "platform/interrupt.h"
#include "resident/kernel_link.h"
#include "resident/manager_block.h"

namespace {
constexpr FarPtr InterApplicationArea = MakeFar(0x40, 0xF0);
constexpr uint16_t AskForRecord = 0xF0F0, RecordAnswer = 0x0F0F;
constexpr uint16_t AskThroughBiosArea = 0xE0E0, BiosAreaAnswer = 0x1F1F;

FarPtr ReadFarPointer(FarPtr at) { return MakeFar(FarRead16(FarAdvance(at, 2)), FarRead16(at)); }
}  // namespace

FarPtr LatestModule() {
    uint32_t saved = FarRead32(InterApplicationArea);
    FarWrite32(InterApplicationArea, 0);
    FarPtr latest = NilFar();
    Registers r = NewRegisters(AskForRecord);
    r.es = 0;
    r.edi = 0;
    CallInterrupt(0x16, r);
    if (r.ax() == RecordAnswer && r.es != 0 && r.di() != 0) {
        latest = MakeFar(r.es, r.di());
    } else {
        r = NewRegisters(AskThroughBiosArea);
        CallInterrupt(0x16, r);
        if (r.ax() == BiosAreaAnswer) latest = ReadFarPointer(InterApplicationArea);
    }
    FarWrite32(InterApplicationArea, saved);
    return latest;
}

FarPtr FindModule(const ModuleName& name) {
    // A damaged chain could loop; no more copies than this can be resident in 640 KB.
    constexpr int MaxRecords = 1000;
    FarPtr record = LatestModule();
    for (int seen = 0; !IsNil(record) && seen < MaxRecords; ++seen) {
        ModuleRecord r;
        FarCopyIn(&r, record, sizeof r);
        ModuleName stored;
        FarCopyIn(&stored, r.name, 1);
        FarCopyIn(stored.text, FarAdvance(r.name, 1), uint16_t(stored.Length()));
        if (stored == name) return record;
        record = r.previous;
    }
    return NilFar();
}

void SetResidentIdleMinutes(FarPtr record, uint8_t minutes) {
    ModuleRecord r;
    FarCopyIn(&r, record, sizeof r);
    FarWrite8(FarAdvance(r.managerBlock, offsetof(ManagerBlock, idleMinutes)), minutes);
}

ResidentCopyFacts ReadResidentCopyFacts(FarPtr record) {
    ModuleRecord r;
    FarCopyIn(&r, record, sizeof r);
    ResidentCopyFacts facts = {};
    facts.idleMinutes = FarRead8(FarAdvance(r.managerBlock, offsetof(ManagerBlock, idleMinutes)));
    // The first pop-up slot with a key: the remote unload's slot has none.
    for (int slot = 0; slot < PopupSlotCount && facts.hotKey == 0; ++slot) {
        uint8_t scan = FarRead8(FarAdvance(r.managerBlock, offsetof(ManagerBlock, hotKeyScan) + slot));
        if (scan == 0) continue;
        uint8_t shift = FarRead8(FarAdvance(r.managerBlock, offsetof(ManagerBlock, hotKeyShift) + slot));
        facts.hotKey = uint16_t(shift << 8 | scan);
    }
    // The kernel lies a fixed number of paragraphs above its PSP; the memory control block
    // before the PSP holds the type byte, the owner's PSP and the size in paragraphs.
    uint16_t psp = uint16_t(r.managerBlock.segment - KernelPspParas);
    FarPtr header = MakeFar(uint16_t(psp - 1), 0);
    uint8_t type = FarRead8(header);
    if ((type == 'M' || type == 'Z') && FarRead16(FarAdvance(header, 1)) == psp)
        facts.residentParas = FarRead16(FarAdvance(header, 3));
    constexpr uint16_t UpperMemoryStart = 0xA000;
    if (psp >= UpperMemoryStart) facts.upperSegment = psp;
    return facts;
}
