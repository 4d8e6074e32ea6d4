// The text cursor's shape, and keeping the user's cursor across a pop-up.
#pragma once
#include "platform/video.h"

void HideCursor();      // start line 20h: the cursor disappears
void NormalCursor();    // the underline: lines 6-7, or 11-12 in monochrome mode 7
void BlockCursor();     // the whole cell, for typing over characters

using SavedCursor = CursorState;
SavedCursor SaveCursor();
void RestoreCursor(const SavedCursor& cursor);
