// The heap: paragraphs in far memory, first fit, with a top that grows up towards the end.
//
// Free blocks below the top are chained in address order; each holds its size in paragraphs
// and the segment of the next free block in its first four bytes. Everything from the top to
// the end is free too but not chained, so the top is the high-water mark the resident manager
// needs: the program occupies memory up to the top.
#include "platform/runtime.h"

namespace {
uint16_t heapStart, heapTop, heapEnd;
uint16_t firstFree;  // 0: none

uint16_t BlockParas(uint16_t segment) { return FarRead16(MakeFar(segment, 0)); }
uint16_t NextFree(uint16_t segment) { return FarRead16(MakeFar(segment, 2)); }
void SetBlock(uint16_t segment, uint16_t paras, uint16_t next) {
    FarWrite16(MakeFar(segment, 0), paras);
    FarWrite16(MakeFar(segment, 2), next);
}

uint32_t ParasFor(uint32_t bytes) { return (bytes + 15) / 16; }

// Lowers the top over free blocks that end at it.
void ShrinkTop() {
    bool moved = true;
    while (moved) {
        moved = false;
        uint16_t previous = 0;
        for (uint16_t block = firstFree; block != 0; previous = block, block = NextFree(block)) {
            if (uint16_t(block + BlockParas(block)) == heapTop) {
                if (previous == 0) firstFree = NextFree(block);
                else SetBlock(previous, BlockParas(previous), NextFree(block));
                heapTop = block;
                moved = true;
                break;
            }
        }
    }
}
}  // namespace

void HeapInit(uint16_t firstSegment, uint16_t endSegment) {
    heapStart = heapTop = firstSegment;
    heapEnd = endSegment < firstSegment ? firstSegment : endSegment;
    firstFree = 0;
}

FarPtr HeapAlloc(uint32_t bytes) {
    uint32_t paras = ParasFor(bytes);
    if (paras == 0 || paras > 0xFFFF) return NilFar();
    uint16_t previous = 0;
    for (uint16_t block = firstFree; block != 0; previous = block, block = NextFree(block)) {
        uint16_t size = BlockParas(block);
        if (size < paras) continue;
        uint16_t next = NextFree(block);
        if (size > paras) {
            // The rest stays free; a rest below one paragraph cannot happen in paragraph units.
            uint16_t rest = uint16_t(block + paras);
            SetBlock(rest, uint16_t(size - paras), next);
            next = rest;
        }
        if (previous == 0) firstFree = next;
        else SetBlock(previous, BlockParas(previous), next);
        return MakeFar(block, 0);
    }
    if (uint32_t(heapEnd - heapTop) < paras) return NilFar();
    uint16_t block = heapTop;
    heapTop = uint16_t(heapTop + paras);
    return MakeFar(block, 0);
}

void HeapFree(FarPtr block, uint32_t bytes) {
    uint16_t paras = uint16_t(ParasFor(bytes));
    if (IsNil(block) || paras == 0) return;
    uint16_t segment = block.segment;
    if (uint16_t(segment + paras) == heapTop) {
        heapTop = segment;
        ShrinkTop();
        return;
    }
    // Insert in address order and merge with the neighbours.
    uint16_t previous = 0, next = firstFree;
    while (next != 0 && next < segment) {
        previous = next;
        next = NextFree(next);
    }
    if (next != 0 && uint16_t(segment + paras) == next) {
        paras = uint16_t(paras + BlockParas(next));
        next = NextFree(next);
    }
    SetBlock(segment, paras, next);
    if (previous == 0) {
        firstFree = segment;
    } else if (uint16_t(previous + BlockParas(previous)) == segment) {
        SetBlock(previous, uint16_t(BlockParas(previous) + paras), next);
    } else {
        SetBlock(previous, BlockParas(previous), segment);
    }
}

uint32_t HeapLargestFree() {
    uint32_t largest = uint32_t(heapEnd - heapTop);
    for (uint16_t block = firstFree; block != 0; block = NextFree(block))
        if (BlockParas(block) > largest) largest = BlockParas(block);
    return largest * 16;
}

uint16_t HeapTopSegment() { return heapTop; }
uint16_t HeapEndSegment() { return heapEnd; }

void SetHeapEndSegment(uint16_t endSegment) { heapEnd = endSegment < heapTop ? heapTop : endSegment; }
