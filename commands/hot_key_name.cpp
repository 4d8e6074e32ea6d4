// The key and shift names of the US PC keyboard, and a hot key's name built from them.
#include "commands/hot_key_name.h"

namespace {
constexpr int LastNamedScan = 0x58;

// Indexed by scan code - 1.
const char* const KeyNames[LastNamedScan] = {
    "Esc",  "1",       "2",     "3",     "4",     "5",      "6",       "7",      // 01h-08h
    "8",    "9",       "0",     "-",     "=",     "Bksp",   "Tab",     "Q",      // 09h-10h
    "W",    "E",       "R",     "T",     "Y",     "U",      "I",       "O",      // 11h-18h
    "P",    "[",       "]",     "Enter", "Ctrl",  "A",      "S",       "D",      // 19h-20h
    "F",    "G",       "H",     "J",     "K",     "L",      ";",       "'",      // 21h-28h
    "`",    "LtShift", "\\",    "Z",     "X",     "C",      "V",       "B",      // 29h-30h
    "N",    "M",       ",",     ".",     "/",     "RtShift", "PrtSc",  "Alt",    // 31h-38h
    "Space", "CapLock", "F1",   "F2",    "F3",    "F4",     "F5",      "F6",     // 39h-40h
    "F7",   "F8",      "F9",    "F10",   "NumLock", "ScrLock", "Home", "Up",     // 41h-48h
    "PgUp", "Minus",   "Left",  "Center", "Right", "Plus",  "End",     "Down",   // 49h-50h
    "PgDn", "Ins",     "Del",   "SysReq", "",     "",       "F11",     "F12",    // 51h-58h
};

struct ShiftName {
    uint8_t mask;
    const char* name;
};
// The order in which a hot key's shift keys are written.
constexpr ShiftName ShiftNames[] = {{0x04, "Ctrl"}, {0x08, "Alt"}, {0x02, "LtShift"}, {0x01, "RtShift"}};

void AppendBracketed(HotKeyText& text, const char* name) {
    text.Append('<');
    text.Append(name);
    text.Append('>');
}
}  // namespace

const char* KeyName(uint8_t scan) {
    if (scan < 1 || scan > LastNamedScan) return "";
    return KeyNames[scan - 1];
}

HotKeyText HotKeyName(HotKey key) {
    HotKeyText text;
    text.Clear();
    uint8_t shift = uint8_t(key >> 8);
    for (const ShiftName& s : ShiftNames)
        if (shift & s.mask) AppendBracketed(text, s.name);
    AppendBracketed(text, KeyName(uint8_t(key)));
    return text;
}
