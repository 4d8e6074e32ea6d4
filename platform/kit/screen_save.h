// Copies of screen areas in heap blocks: the whole screen a pop-up takes over, and the cells
// a window covers while it is shown.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "platform/kit/screen.h"

struct SavedArea {
    ScreenRect area;    // already cut to the screen
    FarPtr block;       // nil while no block is held
    uint32_t bytes;     // columns x rows x 2
};

// Takes a heap block for the area; false (and a nil block) when the heap cannot supply it.
bool AllocateArea(const ScreenRect& area, SavedArea& saved);
void CaptureArea(const SavedArea& saved);    // screen -> block
void RestoreArea(const SavedArea& saved);    // block -> screen
void FreeArea(SavedArea& saved);

// The whole screen, every column of every row.
bool SaveScreen(SavedArea& saved);
void RestoreScreen(SavedArea& saved);        // puts it back and frees the block
