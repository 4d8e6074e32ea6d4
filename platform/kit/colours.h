// Colour tables: every attribute the kit draws with comes from a table by index, as a pair
// of one attribute for colour displays and one for monochrome displays.
#pragma once
#include <cstdint>

struct ColourPair {
    uint8_t colour;
    uint8_t mono;
};

constexpr uint8_t Attribute(uint8_t foreground, uint8_t background) { return uint8_t(background << 4 | foreground); }

// The attribute of the pair that suits the display in use.
uint8_t PickColour(ColourPair pair);

// A window's colours in the kit's order. The entries not named here are held for the kit's
// controls that have no other table (scroll bars, selected items and the like).
constexpr int WindowColourCount = 31;
struct WindowColourTable {
    ColourPair pairs[WindowColourCount];
};
namespace WindowColour {
constexpr int Text = 0;
constexpr int Frame = 2;
constexpr int Header = 3;
constexpr int Shadow = 4;
constexpr int ListItem = 12;            // a pick list's items
constexpr int ScrollBar = 13;           // its scroll bar
constexpr int ListCurrent = 15;         // its current item while the focus is elsewhere
constexpr int MarkedText = 16;          // an entry field's text that the next key replaces
constexpr int ListFocusedCurrent = 20;  // its current item while it has the focus
}  // namespace WindowColour

// The colours of dialog controls in the kit's order.
constexpr int DialogColourCount = 11;
struct DialogColourTable {
    ColourPair pairs[DialogColourCount];
};
namespace DialogColour {
constexpr int PromptAccelerator = 0;
constexpr int Button = 1;
constexpr int DefaultButton = 2;
constexpr int ButtonAccelerator = 3;
constexpr int FocusedButton = 4;
constexpr int Prompt = 5;
constexpr int FocusedPrompt = 6;
constexpr int Field = 7;
constexpr int DisabledField = 8;
constexpr int FieldAccelerator = 9;
constexpr int FocusedField = 10;
}  // namespace DialogColour

// What a window gets when its owner names no colours: light grey text, a bright header.
extern const WindowColourTable DefaultWindowColours;
