// A resident copy of Chronex laid out in simulated memory, for the options that find one
// through the registry (/S, /IDLE:n with a copy resident).
#pragma once
#include <cstddef>
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "resident/kernel_link.h"
#include "resident/manager_block.h"
#include "resident/module_record.h"

// A registered copy whose manager block answers Ctrl+Alt+F10 and keeps 1234h paragraphs; with
// a memory control block before its PSP (5000h - 10h) owned by it, 180h paragraphs.
inline FarPtr PlaceResidentCopy(bool withMemoryBlock) {
    const uint16_t segment = 0x5000;
    FarPtr block = MakeFar(segment, 0);
    FarFill(block, 0, sizeof(ManagerBlock));
    FarPtr record = FarAdvance(block, offsetof(ManagerBlock, moduleRecord));
    FarPtr name = FarAdvance(block, offsetof(ManagerBlock, moduleName));
    ModuleName stored;
    stored.Assign(ChronexModuleName);
    FarCopyOut(name, &stored, sizeof stored);
    ModuleRecord r{};
    r.name = name;
    r.version = ModuleRecordVersion;
    r.managerBlock = block;
    FarCopyOut(record, &r, sizeof r);
    FarWrite8(FarAdvance(block, offsetof(ManagerBlock, hotKeyScan) + 1), 0x44);   // the second slot
    FarWrite8(FarAdvance(block, offsetof(ManagerBlock, hotKeyShift) + 1), 0x0C);
    FarWrite16(FarAdvance(block, offsetof(ManagerBlock, keptParas)), 0x1234);
    const uint16_t psp = uint16_t(segment - KernelPspParas);
    FarPtr header = MakeFar(uint16_t(psp - 1), 0);
    FarFill(header, 0, 16);
    if (withMemoryBlock) {
        FarWrite8(header, 'M');
        FarWrite16(FarAdvance(header, 1), psp);
        FarWrite16(FarAdvance(header, 3), 0x0180);
    }
    HostSetInterruptHandler(0x16, [record](Registers& regs) {
        if (regs.ax() != 0xF0F0) return;
        regs.eax = 0x0F0F;
        regs.es = record.segment;
        regs.edi = record.offset;
    });
    return block;
}
