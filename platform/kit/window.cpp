// Framed windows with header, shadow and the explode effect over a saved screen area.
#include "platform/kit/window.h"
#include "platform/kit/kit_status.h"
#include "platform/sound.h"

namespace {
constexpr uint8_t ShadowSide = 0xDB;     // full block
constexpr uint8_t ShadowBottom = 0xDF;   // upper half block

int TextLength(const char* text) {
    int length = 0;
    while (text != nullptr && text[length] != 0) ++length;
    return length;
}
}  // namespace

WindowColours ColoursFromTable(const WindowColourTable& table) {
    return WindowColours{table.pairs[WindowColour::Text], table.pairs[WindowColour::Frame],
                         table.pairs[WindowColour::Header], table.pairs[WindowColour::Shadow]};
}

int Window::Build(const ScreenRect& interior, const char* header, const WindowColours& colours, WindowStyle style) {
    interior_ = interior;
    frame_ = ScreenRect{interior.left - 1, interior.top - 1, interior.right + 1, interior.bottom + 1};
    header_ = header;
    colours_ = colours;
    style_ = style;
    shown_ = false;
    covered_ = SavedArea{frame_, NilFar(), 0};
    placed_ = interior.Width() >= 1 && interior.Height() >= 1 && FitsOnScreen(frame_);
    if (!placed_) return KitStatus::OffScreen;
    ScreenRect covered = frame_;
    if (style.shadow) {
        ++covered.right;
        ++covered.bottom;
    }
    if (!AllocateArea(covered, covered_)) return KitStatus::OutOfMemory;
    return KitStatus::Ok;
}

// A window that got no block for what it covers is still drawn, but erasing it cannot put the
// screen back; callers that cannot accept that look at Build's status.
void Window::Draw() {
    if (!placed_ || shown_) return;
    CaptureArea(covered_);
    textBefore_ = CurrentTextState();
    if (style_.explode) {
        int stages = StageCount();
        for (int stage = 1; stage < stages; ++stage) {
            DrawBox(StageFrame(stage, stages));
            Delay(ExplodeStageMilliseconds);
        }
    }
    DrawBox(frame_);
    DrawHeader();
    if (style_.shadow) DrawShadow();
    SetTextWindow(interior_);
    SetTextAttribute(TextColour());
    shown_ = true;
}

void Window::Erase() {
    if (!shown_) return;
    if (style_.explode && !IsNil(covered_.block)) {
        int stages = StageCount();
        for (int stage = stages - 1; stage >= 1; --stage) {
            RestoreArea(covered_);
            DrawBox(StageFrame(stage, stages));
            Delay(ExplodeStageMilliseconds);
        }
    }
    RestoreArea(covered_);
    RestoreTextState(textBefore_);
    shown_ = false;
}

void Window::Dispose() {
    FreeArea(covered_);
    placed_ = false;
}

// One stage for every two rows of the frame: a short window opens quickly, a tall one smoothly.
int Window::StageCount() const {
    int stages = (frame_.Height() + 1) / 2;
    return stages < 2 ? 2 : stages;
}

// Stage n of n is the full frame; earlier stages are centred on it, scaled in both directions.
ScreenRect Window::StageFrame(int stage, int stages) const {
    int width = frame_.Width() * stage / stages, height = frame_.Height() * stage / stages;
    if (width < 2) width = 2;
    if (height < 2) height = 2;
    int left = frame_.left + (frame_.Width() - width) / 2, top = frame_.top + (frame_.Height() - height) / 2;
    return ScreenRect{left, top, left + width - 1, top + height - 1};
}

void Window::DrawBox(const ScreenRect& frame) const {
    uint8_t frameColour = PickColour(colours_.frame);
    const FrameCharacters& c = DefaultFrame;
    PutCell(frame.left, frame.top, c.topLeft, frameColour);
    PutCell(frame.right, frame.top, c.topRight, frameColour);
    PutCell(frame.left, frame.bottom, c.bottomLeft, frameColour);
    PutCell(frame.right, frame.bottom, c.bottomRight, frameColour);
    for (int column = frame.left + 1; column < frame.right; ++column) {
        PutCell(column, frame.top, c.horizontal, frameColour);
        PutCell(column, frame.bottom, c.horizontal, frameColour);
    }
    for (int row = frame.top + 1; row < frame.bottom; ++row) {
        PutCell(frame.left, row, c.vertical, frameColour);
        PutCell(frame.right, row, c.vertical, frameColour);
    }
    // The interior of a window is always cleared to blanks: the fill character is for the
    // backdrop behind windows, not for their inside.
    FillArea(ScreenRect{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, BlankCharacter, TextColour());
}

void Window::DrawHeader() const {
    int length = TextLength(header_);
    if (length == 0) return;
    if (length > interior_.Width()) length = interior_.Width();
    int column = interior_.left + (interior_.Width() - length) / 2;
    WriteDirect(column, frame_.top, header_, length, PickColour(colours_.header));
}

void Window::DrawShadow() const {
    uint8_t shadowColour = PickColour(colours_.shadow);
    for (int row = frame_.top + 1; row <= frame_.bottom; ++row) PutCell(frame_.right + 1, row, ShadowSide, shadowColour);
    for (int column = frame_.left + 1; column <= frame_.right + 1; ++column)
        PutCell(column, frame_.bottom + 1, ShadowBottom, shadowColour);
}
