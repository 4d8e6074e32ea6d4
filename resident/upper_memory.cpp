// Upper memory blocks through DOS functions 48h and 58h, and the walk of the memory chain.
#include "resident/upper_memory.h"
#include "platform/far_pointer.h"
#include "platform/interrupt.h"

namespace {
constexpr uint16_t UpperMemoryStart = 0xA000;
constexpr uint16_t HighOnlyBestFit = 0x41;
constexpr uint16_t NotEnoughMemory = 8;

Registers Dos(uint16_t ax, uint16_t bx = 0) {
    Registers r = NewRegisters(ax);
    r.ebx = bx;
    CallInterrupt(0x21, r);
    return r;
}

// A memory block header: type 'M' or 'Z', owner's PSP (0 free), size in paragraphs, name.
struct BlockHeader {
    uint8_t type;
    uint16_t owner;
    uint16_t paras;
};
BlockHeader ReadHeader(uint16_t header) {
    FarPtr at = MakeFar(header, 0);
    return BlockHeader{FarRead8(at), FarRead16(FarAdvance(at, 1)), FarRead16(FarAdvance(at, 3))};
}
}  // namespace

UpperBlock AllocateUpperBlock(uint16_t paras) {
    UpperBlock block{UpperMemory::None, 0};
    uint16_t strategy = Dos(0x5800).ax();
    uint8_t linked = Dos(0x5802).al();
    if (Dos(0x5803, 1).carry()) return block;   // no DOS=UMB: no upper memory from DOS
    Dos(0x5801, HighOnlyBestFit);
    Registers r = Dos(0x4800, paras);
    Dos(0x5801, strategy);
    Dos(0x5803, linked);
    if (r.carry()) {
        if (r.ax() == NotEnoughMemory) block.state = UpperMemory::TooSmall;
    } else if (r.ax() < UpperMemoryStart) {
        FreeDosBlock(r.ax());
    } else {
        block = UpperBlock{UpperMemory::Given, r.ax()};
    }
    return block;
}

UpperMemory UpperMemoryFor(uint16_t paras) {
    UpperBlock block = AllocateUpperBlock(paras);
    if (block.state == UpperMemory::Given) FreeDosBlock(block.segment);
    return block.state;
}

void FreeDosBlock(uint16_t segment) {
    Registers r = NewRegisters(0x4900);
    r.es = segment;
    CallInterrupt(0x21, r);
}

uint16_t FirstParagraphLeftBehind(uint16_t psp) {
    Registers r = Dos(0x5200);
    uint16_t header = FarRead16(MakeFar(r.es, uint16_t(r.bx() - 2)));
    uint16_t runStart = 0;
    // A damaged chain ends the walk; the PSP's own block is then where a later program starts.
    for (int blocks = 0; blocks < 1000; ++blocks) {
        BlockHeader h = ReadHeader(header);
        if (h.type != 'M' && h.type != 'Z') break;
        bool freed = h.owner == 0 || h.owner == psp;
        if (!freed) runStart = 0;
        else if (runStart == 0) runStart = uint16_t(header + 1);
        if (header + 1 == psp) return runStart;
        if (h.type == 'Z') break;
        header = uint16_t(header + 1 + h.paras);
    }
    return psp;
}

void OwnBlock(uint16_t segment, const char* name) {
    FarPtr header = MakeFar(uint16_t(segment - 1), 0);
    FarWrite16(FarAdvance(header, 1), segment);
    for (int i = 0; i < 8; ++i) {
        char c = *name ? *name++ : 0;
        FarWrite8(FarAdvance(header, uint32_t(8 + i)), uint8_t(c));
    }
}

void ForgetUpperBlock(uint16_t segment) {
    FarPtr header = MakeFar(uint16_t(segment - 1), 0);
    if (segment < UpperMemoryStart || FarRead16(FarAdvance(header, 1)) != 0) return;
    for (int i = 0; i < 8; ++i) FarWrite8(FarAdvance(header, uint32_t(8 + i)), 0);
    UpperMemoryFor(0xFFFF);
}
