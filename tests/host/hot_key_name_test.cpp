// Key names by scan code and the hot key names built from them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/hot_key_name.h"

namespace {
std::string NameOf(HotKey key) {
    HotKeyText text = HotKeyName(key);
    return std::string(text.text, size_t(text.Length()));
}

std::vector<std::string> Letters(const char* keys) {
    std::vector<std::string> names;
    for (; *keys; ++keys) names.push_back(std::string(1, *keys));
    return names;
}

std::vector<std::string> FunctionKeys(int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) names.push_back("F" + std::to_string(n));
    return names;
}

// Scan codes run along the keyboard's rows from the top left, then down the keypad (named by
// what its keys do without Num Lock), with two unnamed codes before F11 and F12. Each run
// starts where the one before ended, so every code from 01h to 58h is named here once.
TEST(KeyName, TheKeyboardsRowsInScanCodeOrder) {
    struct Run { uint8_t first; std::vector<std::string> names; } runs[] = {
        {0x01, {"Esc"}},
        {0x02, Letters("1234567890-=")},
        {0x0E, {"Bksp", "Tab"}},
        {0x10, Letters("QWERTYUIOP[]")},
        {0x1C, {"Enter", "Ctrl"}},
        {0x1E, Letters("ASDFGHJKL;'`")},
        {0x2A, {"LtShift", "\\"}},
        {0x2C, Letters("ZXCVBNM,./")},
        {0x36, {"RtShift", "PrtSc", "Alt", "Space", "CapLock"}},
        {0x3B, FunctionKeys(1, 10)},
        {0x45, {"NumLock", "ScrLock"}},
        {0x47, {"Home", "Up", "PgUp", "Minus", "Left", "Center", "Right", "Plus", "End", "Down", "PgDn", "Ins", "Del"}},
        {0x54, {"SysReq", "", ""}},
        {0x57, FunctionKeys(11, 12)},
    };
    int scan = 0x01;
    std::set<std::string> seen;
    for (const Run& run : runs) {
        ASSERT_EQ(run.first, scan) << "the runs leave a gap or overlap";
        for (const std::string& name : run.names) {
            EXPECT_EQ(KeyName(uint8_t(scan)), name) << std::hex << scan;
            if (!name.empty()) {
                EXPECT_TRUE(seen.insert(name).second) << name << " names two keys";
            }
            ++scan;
        }
    }
    EXPECT_EQ(scan, 0x59);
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
