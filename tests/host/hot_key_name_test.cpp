// Key names by scan code and the hot key names built from them.
#include <gtest/gtest.h>

#include <string>

#include "shell/hot_key_name.h"

namespace {
std::string NameOf(HotKey key) {
    HotKeyText text = HotKeyName(key);
    return std::string(text.text, size_t(text.Length()));
}

// The whole table as the keyboard lays it out, eight codes to a line, from 01h.
const char* const ExpectedNames[88] = {
    "Esc", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", "0", "-", "=", "Bksp", "Tab", "Q",
    "W", "E", "R", "T", "Y", "U", "I", "O",
    "P", "[", "]", "Enter", "Ctrl", "A", "S", "D",
    "F", "G", "H", "J", "K", "L", ";", "'",
    "\x60", "LtShift", "\x5C", "Z", "X", "C", "V", "B",
    "N", "M", ",", ".", "/", "RtShift", "PrtSc", "Alt",
    "Space", "CapLock", "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "NumLock", "ScrLock", "Home", "Up",
    "PgUp", "Minus", "Left", "Center", "Right", "Plus", "End", "Down",
    "PgDn", "Ins", "Del", "SysReq", "", "", "F11", "F12",
};

TEST(KeyName, EveryScanCodeFrom01hTo58h) {
    for (int scan = 1; scan <= 0x58; ++scan)
        EXPECT_STREQ(KeyName(uint8_t(scan)), ExpectedNames[scan - 1]) << std::hex << scan;
}

TEST(KeyName, LandmarksAndTheUnnamedCodes) {
    struct Case { uint8_t scan; const char* name; } cases[] = {
        {0x01, "Esc"}, {0x14, "T"}, {0x1C, "Enter"}, {0x29, "`"}, {0x2B, "\\"}, {0x3B, "F1"},
        {0x4A, "Minus"}, {0x4E, "Plus"}, {0x54, "SysReq"}, {0x57, "F11"}, {0x58, "F12"},
        {0x55, ""}, {0x56, ""}, {0x00, ""}, {0x59, ""}, {0x80, ""}, {0xFF, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(KeyName(c.scan), c.name) << std::hex << int(c.scan);
}

TEST(HotKeyName, ShiftsInTheirFixedOrderThenTheKey) {
    struct Case { HotKey key; const char* name; } cases[] = {
        {0x0A14, "<Alt><LtShift><T>"},
        {0x0C58, "<Ctrl><Alt><F12>"},
        {0x083B, "<Alt><F1>"},
        {0x041C, "<Ctrl><Enter>"},
        {0x020C, "<LtShift><->"},
        {0x0129, "<RtShift><`>"},
        {0x052B, "<Ctrl><RtShift><\\>"},
        {0x0800, "<Alt><>"},         // scan code 0
        {0x0855, "<Alt><>"},         // a code without a name
        {0x0014, "<T>"},             // no shift at all
        {0xF014, "<T>"},             // the lock and insert bits have no name
        {0xFF3A, "<Ctrl><Alt><LtShift><RtShift><CapLock>"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOf(c.key), c.name) << std::hex << c.key;
}

TEST(HotKeyName, TheLongestNameFitsItsFortyCharacters) {
    static_assert(HotKeyText::capacity == 40, "a hot key name holds at most 40 characters");
    EXPECT_EQ(NameOf(0x0F45), "<Ctrl><Alt><LtShift><RtShift><NumLock>");
    int longest = 0;
    for (int scan = 0; scan <= 0xFF; ++scan) {
        int length = HotKeyName(HotKey(0xFF00 | scan)).Length();
        longest = length > longest ? length : longest;
    }
    EXPECT_EQ(longest, 38);
}
}  // namespace
