// Captions with a marked accelerator letter.
#include "platform/kit/caption.h"
#include "platform/kit/keys.h"
#include "platform/kit/screen.h"

char AcceleratorOf(const char* caption) {
    for (const char* c = caption; *c != 0; ++c)
        if (*c == '&' && c[1] != 0) return UpperLetter(c[1]);
    return 0;
}

// Only the first "&" marks; a later one is shown like any other character.
int ShownLength(const char* caption) {
    int length = 0;
    bool marked = false;
    for (const char* c = caption; *c != 0; ++c) {
        if (*c == '&' && !marked) marked = true;
        else ++length;
    }
    return length;
}

void WriteCaption(int column, int row, int lastColumn, const char* caption, uint8_t body, uint8_t accelerator) {
    bool marked = false;
    for (const char* c = caption; *c != 0 && column <= lastColumn; ++c) {
        if (*c == '&' && !marked) {
            marked = true;
            if (c[1] != 0) {
                ++c;
                PutCell(column++, row, uint8_t(*c), accelerator);
            }
            continue;
        }
        PutCell(column++, row, uint8_t(*c), body);
    }
}
