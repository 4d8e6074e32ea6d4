// Captions of labels and buttons: "&" marks the following letter as the accelerator and is
// not shown.
#pragma once
#include <cstdint>

// The marked letter in capitals; 0 when there is none.
char AcceleratorOf(const char* caption);
// The cells the caption takes on the screen.
int ShownLength(const char* caption);
// Writes the caption from the column on, cut after lastColumn; the marked letter in its own
// attribute.
void WriteCaption(int column, int row, int lastColumn, const char* caption, uint8_t body, uint8_t accelerator);
