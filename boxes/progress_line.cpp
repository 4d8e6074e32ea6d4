// The progress line: the row it covers saved on the heap, the percentage redrawn in place.
#include "boxes/progress_line.h"
#include "platform/keyboard.h"
#include "platform/kit/screen.h"
#include "platform/kit/screen_save.h"
#include "platform/pstring.h"

namespace {
constexpr uint8_t ProgressAttribute = 0x70;
constexpr uint8_t EscapeCharacter = 27;

const char* work = "";
bool shown = false;
bool cancelled = false;
SavedArea under = {};
}  // namespace

void BeginProgress(const char* what) {
    work = what;
    cancelled = false;
}

bool ShowProgress(uint32_t done, uint32_t total) {
    // One key a call: the calls come often enough, and a typed-ahead burst cannot hold it up.
    if (KeyAvailable() && (ReadKeyWord() & 0xFF) == EscapeCharacter) cancelled = true;
    if (cancelled) return false;
    int row = ScreenRows(), columns = ScreenColumns();
    if (!shown) {
        // Without heap for the row the line is still shown; the row is then left blank.
        if (AllocateArea(ScreenRect{1, row, columns, row}, under)) CaptureArea(under);
        shown = true;
    }
    String255 line;
    line.Assign(work);
    line.Append(": ");
    line.AppendDecimal(int32_t(total == 0 ? 100 : done * 100 / total));
    line.Append("%   Esc cancels");
    while (line.Length() < columns && line.Length() < 255) line.Append(' ');
    WriteDirect(1, row, line.text, columns < line.Length() ? columns : line.Length(), ProgressAttribute);
    return true;
}

void EndProgress() {
    if (shown && !IsNil(under.block)) {
        RestoreArea(under);
        FreeArea(under);
    }
    shown = false;
}
