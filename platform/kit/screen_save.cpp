// Screen areas copied row by row between video memory and heap blocks.
#include "platform/kit/screen_save.h"
#include "platform/runtime.h"

namespace {
uint16_t RowBytes(const SavedArea& saved) { return uint16_t(saved.area.Width() * 2); }

FarPtr RowInBlock(const SavedArea& saved, int row) {
    return FarAdvance(saved.block, uint32_t(row - saved.area.top) * RowBytes(saved));
}
}  // namespace

bool AllocateArea(const ScreenRect& area, SavedArea& saved) {
    saved.area = ClippedToScreen(area);
    saved.block = NilFar();
    saved.bytes = 0;
    if (saved.area.Width() < 1 || saved.area.Height() < 1) return false;
    uint32_t bytes = uint32_t(saved.area.Width()) * uint32_t(saved.area.Height()) * 2;
    saved.block = HeapAlloc(bytes);
    if (IsNil(saved.block)) return false;
    saved.bytes = bytes;
    return true;
}

void CaptureArea(const SavedArea& saved) {
    if (IsNil(saved.block)) return;
    for (int row = saved.area.top; row <= saved.area.bottom; ++row)
        FarCopy(RowInBlock(saved, row), CellAddress(saved.area.left, row), RowBytes(saved));
}

void RestoreArea(const SavedArea& saved) {
    if (IsNil(saved.block)) return;
    for (int row = saved.area.top; row <= saved.area.bottom; ++row)
        FarCopy(CellAddress(saved.area.left, row), RowInBlock(saved, row), RowBytes(saved));
}

void FreeArea(SavedArea& saved) {
    if (!IsNil(saved.block)) HeapFree(saved.block, saved.bytes);
    saved.block = NilFar();
    saved.bytes = 0;
}

bool SaveScreen(SavedArea& saved) {
    if (!AllocateArea(WholeScreen(), saved)) return false;
    CaptureArea(saved);
    return true;
}

void RestoreScreen(SavedArea& saved) {
    RestoreArea(saved);
    FreeArea(saved);
}
