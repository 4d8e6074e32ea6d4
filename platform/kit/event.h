// Input events as views receive them, and the commands that end a dialog's processing.
#pragma once
#include <cstdint>

enum class EventKind : uint8_t { None, Key, MouseDown };

struct Event {
    EventKind kind;     // a view that has dealt with the event sets None
    uint16_t keyWord;   // Key: scan code high, character low
    int column, row;    // MouseDown: the pointer's screen cell, counted from 1
};

enum class Command : uint8_t { None, Select, Quit };

// Waits, without giving the processor away, for a key or (when withMouse) a button press.
Event WaitForEvent(bool withMouse);
