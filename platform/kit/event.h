// Input events as views receive them, and the commands that end a dialog's processing.
#pragma once
#include <cstdint>

enum class EventKind : uint8_t { None, Key, MouseDown };

constexpr uint16_t LeftMouseButton = 1;
constexpr uint16_t RightMouseButton = 2;

struct Event {
    EventKind kind;     // a view that has dealt with the event sets None
    uint16_t keyWord;   // Key: scan code high, character low
    int column, row;    // MouseDown: the pointer's screen cell, counted from 1
    uint16_t buttons;   // MouseDown: the buttons held, LeftMouseButton and RightMouseButton
};

// Select confirms a message; Ok accepts a dialog's values; Quit gives a dialog up (Escape,
// Cancel, the right mouse button, the close mark); Error comes from a dialog that could not be
// built. A dialog returns every command but Quit and Error only once its views accept their
// content. Second to Fifth are for a dialog's own buttons beside OK.
enum class Command : uint8_t { None, Select, Quit, Ok, Error, Second, Third, Fourth, Fifth, Sixth };

// Waits, without giving the processor away, for a key or (when withMouse) a button press.
Event WaitForEvent(bool withMouse);
