// Framed windows: the covered screen is kept while the window is shown and put back when it
// is erased; a window may cast a shadow and may explode open and implode shut.
//
// A window is built once (its place checked, a heap block taken for what it covers), then
// drawn and erased, then disposed of. While it is drawn its interior is the kit's text window
// and its text colour the kit's text attribute; erasing puts back the text window, cursor and
// attribute that were in force before.
#pragma once
#include <cstdint>
#include "platform/kit/colours.h"
#include "platform/kit/screen.h"
#include "platform/kit/screen_save.h"
#include "platform/kit/text_output.h"

// Code page 437 frame characters: double horizontal lines, single vertical lines.
struct FrameCharacters {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameCharacters DefaultFrame = {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};

struct WindowColours {
    ColourPair text, frame, header, shadow;
};
WindowColours ColoursFromTable(const WindowColourTable& table);

struct WindowStyle {
    bool shadow;    // solid, to the right and below
    bool explode;   // grows from its centre when drawn, shrinks back when erased
};

// Time between two stages of the explode and implode effect.
constexpr uint16_t ExplodeStageMilliseconds = 30;

class Window {
public:
    // The frame lies one cell outside the interior. header may be null. Returns a KitStatus.
    int Build(const ScreenRect& interior, const char* header, const WindowColours& colours, WindowStyle style);
    void Draw();
    void Erase();
    void Dispose();

    const ScreenRect& Interior() const { return interior_; }
    bool Placed() const { return placed_; }   // built on the screen and not yet disposed of
    const ScreenRect& Frame() const { return frame_; }
    uint8_t TextColour() const { return PickColour(colours_.text); }

private:
    int StageCount() const;
    ScreenRect StageFrame(int stage, int stages) const;
    void DrawBox(const ScreenRect& frame) const;
    void DrawHeader() const;
    void DrawShadow() const;

    ScreenRect interior_ = {}, frame_ = {};
    const char* header_ = nullptr;
    WindowColours colours_ = {};
    WindowStyle style_ = {};
    bool placed_ = false;   // the frame lies on the screen
    bool shown_ = false;
    SavedArea covered_ = {};
    TextState textBefore_ = {};
};
