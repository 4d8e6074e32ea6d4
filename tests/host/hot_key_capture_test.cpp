// The H(ot key) command: key words to scan codes, the capture box, the wait, the change in
// the manager and the rewrite of the status file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/screen.h"
#include "platform/kit/text_output.h"
#include "records/data_files.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "commands/hot_key_capture.h"
#include "commands/hot_key_name.h"
#include "shell/popup.h"

namespace {
// --- translation, without the keyboard ---

struct Translation {
    uint16_t keyWord;
    uint8_t shift;
    CaptureAction action;
    HotKey key;   // for Offer
    const char* what;
};

void ExpectTranslations(const std::vector<Translation>& cases) {
    for (const Translation& c : cases) {
        CapturedKey got = TranslateCapturedKey(c.keyWord, c.shift);
        EXPECT_EQ(int(got.action), int(c.action)) << c.what;
        if (c.action == CaptureAction::Offer && got.action == CaptureAction::Offer) {
            EXPECT_EQ(got.key, c.key) << std::hex << c.what << ": got " << got.key;
        }
    }
}

constexpr CaptureAction Cancel = CaptureAction::Cancel;
constexpr CaptureAction Ignore = CaptureAction::Ignore;
constexpr CaptureAction Offer = CaptureAction::Offer;

TEST(TranslateCapturedKey, TheListedEdgeCases) {
    ExpectTranslations({
        {0x0300, 0x04, Cancel, 0, "Ctrl-2 cancels although Ctrl is down"},
        {0x6800, 0x08, Offer, 0x083B, "Alt+F1"},
        {0x1E01, 0x04, Offer, 0x041E, "Ctrl+A through the character table"},
        {0x1E41, 0x02, Offer, 0x021E, "Shift+A"},
        {0x1C0A, 0x04, Offer, 0x041C, "Ctrl+Enter by its scan byte"},
        {0x4A2D, 0x02, Offer, 0x020C, "keypad minus becomes the main minus key"},
        {0x8B00, 0x08, Offer, 0x0857, "Alt+F11"},
        {0x8C00, 0x08, Offer, 0x0858, "Alt+F12"},
        {0xA400, 0x08, Offer, 0x0800, "Alt+keypad / maps to no key"},
    });
}

TEST(TranslateCapturedKey, ShiftBitsAndTheCancelKey) {
    ExpectTranslations({
        {0x1E61, 0x01, Offer, 0x011E, "right Shift"},
        {0x1E61, 0x02, Offer, 0x021E, "left Shift"},
        {0x1E61, 0x04, Offer, 0x041E, "Ctrl"},
        {0x1E61, 0x08, Offer, 0x081E, "Alt"},
        {0x1E61, 0x0F, Offer, 0x0F1E, "all four"},
        {0x1E61, 0x41, Offer, 0x011E, "Caps Lock on is dropped"},
        {0x1E61, 0x00, Ignore, 0, "no shift key"},
        {0x1E61, 0xF0, Ignore, 0, "only the lock and insert bits"},
        {0x0300, 0x00, Cancel, 0, "Ctrl-2 cancels whatever the flags say"},
        {0x0340, 0x02, Offer, 0x0203, "Shift-2 (@) is a key, not the cancel"},
        {0x011B, 0x00, Cancel, 0, "Esc alone cancels"},
        {0x011B, 0x40, Cancel, 0, "Esc with only Caps Lock on cancels"},
        {0x011B, 0x02, Offer, 0x0201, "Shift+Esc is a key"},
        {0x011B, 0x01, Offer, 0x0101, "right Shift+Esc is a key"},
        {0x0100, 0x08, Offer, 0x0801, "Alt+Esc is a key"},
        {0x1A1B, 0x00, Ignore, 0, "character 1Bh from another key is no Esc"},
        {0x03E0, 0x08, Offer, 0x0803, "a grey key word on scan 03h"},
    });
}

TEST(TranslateCapturedKey, CharactersThroughTheCharacterTable) {
    ExpectTranslations({
        {0x011B, 0x04, Offer, 0x0401, "Esc by its scan byte"},
        {0x0E08, 0x04, Offer, 0x040E, "Backspace by its scan byte"},
        {0x0E7F, 0x04, Offer, 0x040E, "Ctrl+Backspace by its scan byte"},
        {0x0F09, 0x02, Offer, 0x020F, "Tab by its scan byte"},
        {0x1C0D, 0x08, Offer, 0x081C, "Enter by its scan byte"},
        {0xE00D, 0x04, Offer, 0x041C, "keypad Enter: character 0Dh"},
        {0x320D, 0x04, Offer, 0x041C, "Ctrl+M gives character 0Dh, read as Enter"},
        {0x1A1B, 0x04, Offer, 0x0401, "Ctrl+[ gives character 1Bh, read as Esc"},
        {0xE02F, 0x04, Offer, 0x0435, "grey / through its character"},
        {0x1071, 0x02, Offer, 0x0210, "q"},
        {0x2C7A, 0x02, Offer, 0x022C, "z"},
        {0x2C5A, 0x02, Offer, 0x022C, "Z"},
        {0x1A7B, 0x02, Offer, 0x021A, "{"},
        {0x2B7C, 0x02, Offer, 0x022B, "|"},
        {0x1B7D, 0x02, Offer, 0x021B, "}"},
        {0x2960, 0x01, Offer, 0x0129, "grave accent"},
        {0x297E, 0x01, Offer, 0x0129, "tilde"},
        {0x075E, 0x02, Offer, 0x0207, "^"},
        {0x0C5F, 0x02, Offer, 0x020C, "_"},
        {0x0231, 0x04, Offer, 0x0402, "1"},
        {0x0B30, 0x04, Offer, 0x040B, "0"},
        {0x3920, 0x08, Offer, 0x0839, "Space"},
        {0x2827, 0x04, Offer, 0x0428, "'"},
        {0x0D2B, 0x01, Offer, 0x010D, "+ of the main keyboard"},
        {0x4E2B, 0x02, Offer, 0x020D, "keypad + becomes the = key"},
        {0x007F, 0x08, Offer, 0x080E, "character 7Fh typed on the keypad"},
        {0x0085, 0x08, Offer, 0x0800, "characters from 80h map to no key"},
        {0x00FF, 0x08, Offer, 0x0800, "character FFh"},
    });
}

TEST(TranslateCapturedKey, KeysWithoutACharacterThroughTheExtendedTable) {
    ExpectTranslations({
        {0x48E0, 0x08, Offer, 0x0848, "grey Up, E0h"},
        {0x4800, 0x08, Offer, 0x0848, "keypad Up"},
        {0x53E0, 0x04, Offer, 0x0453, "grey Del"},
        {0x47E0, 0x02, Offer, 0x0247, "grey Home"},
        {0x3B00, 0x04, Offer, 0x043B, "F1"},
        {0x5400, 0x02, Offer, 0x023B, "Shift+F1"},
        {0x5E00, 0x04, Offer, 0x043B, "Ctrl+F1"},
        {0x7100, 0x08, Offer, 0x0844, "Alt+F10"},
        {0x7300, 0x04, Offer, 0x044B, "Ctrl+Left"},
        {0x7700, 0x04, Offer, 0x0447, "Ctrl+Home"},
        {0x8400, 0x04, Offer, 0x0449, "Ctrl+PgUp"},
        {0x7800, 0x08, Offer, 0x0802, "Alt+1"},
        {0x8300, 0x08, Offer, 0x080D, "Alt+="},
        {0x8500, 0x01, Offer, 0x0157, "F11"},
        {0x8800, 0x02, Offer, 0x0258, "Shift+F12"},
        {0x8D00, 0x04, Offer, 0x0448, "Ctrl+Up"},
        {0x9400, 0x04, Offer, 0x040F, "Ctrl+Tab"},
        {0x9800, 0x08, Offer, 0x0848, "Alt+grey Up"},
        {0xA500, 0x08, Offer, 0x080F, "Alt+Tab"},
        {0x1000, 0x08, Offer, 0x0810, "Alt+Q"},
        {0x0000, 0x04, Offer, 0x0446, "Ctrl+Break"},
        {0x3800, 0x08, Offer, 0x0800, "scan byte 38h has no key"},
        {0xA600, 0x08, Offer, 0x0800, "past the table"},
        {0xFF00, 0x08, Offer, 0x0800, "scan byte FFh"},
    });
}

// Every character a key of the US keyboard types, with Shift or Ctrl where it needs them,
// leads to that key, named as the announcement names it. The scan byte of each key word names
// no key, so only the character can lead there.
TEST(ScanTables, EachCharacterGivesTheKeyThatTypesIt) {
    constexpr uint8_t NoKeyScan = 0x56;
    struct Case { uint8_t character; const char* key; } cases[] = {
        {' ', "Space"}, {'!', "1"}, {'"', "'"}, {'#', "3"}, {'$', "4"}, {'%', "5"}, {'&', "7"}, {'\'', "'"},
        {'(', "9"}, {')', "0"}, {'*', "8"}, {'+', "="}, {',', ","}, {'-', "-"}, {'.', "."}, {'/', "/"},
        {'0', "0"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"},
        {'8', "8"}, {'9', "9"}, {':', ";"}, {';', ";"}, {'<', ","}, {'=', "="}, {'>', "."}, {'?', "/"},
        {'@', "2"}, {'[', "["}, {'\\', "\\"}, {']', "]"}, {'^', "6"}, {'_', "-"},
        {'`', "`"}, {'{', "["}, {'|', "\\"}, {'}', "]"}, {'~', "`"},
        // Control characters: the key that gives them with Ctrl, except Ctrl+[ (1Bh), Ctrl+M
        // (below) and character 7Fh, which stand for keys of their own.
        {0x1B, "Esc"}, {0x1C, "\\"}, {0x1D, "]"}, {0x1E, "6"}, {0x1F, "-"}, {0x7F, "Bksp"},
    };
    auto keyOf = [&](uint8_t character) {
        return std::string(KeyName(CapturedScanCode(uint16_t(NoKeyScan << 8 | character))));
    };
    for (const Case& c : cases) EXPECT_EQ(keyOf(c.character), c.key) << std::hex << int(c.character);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string withCtrl = letter == 'M' ? "Enter" : std::string(1, letter);
        EXPECT_EQ(keyOf(uint8_t(letter - 0x40)), withCtrl) << "Ctrl+" << letter;
        EXPECT_EQ(keyOf(uint8_t(letter)), std::string(1, letter)) << "Shift+" << letter;
        EXPECT_EQ(keyOf(uint8_t(letter + 0x20)), std::string(1, letter)) << letter;
    }
}

// Built from the table's ranges, so a slip in the 166 literal bytes shows up.
TEST(ScanTables, ExtendedScanTableByteForByte) {
    int expected[0xA6];
    for (int& e : expected) e = -1;
    auto set = [&](int first, int last, int value, int step) {
        for (int i = first; i <= last; ++i, value += step) expected[i] = value;
    };
    auto identity = [&](int first, int last) { set(first, last, first, 1); };
    set(0x00, 0x00, 0x46, 0);
    identity(0x01, 0x01);
    identity(0x03, 0x03);
    for (int i : {0x02, 0x1D, 0x2A, 0x36, 0x9A, 0x9E, 0xA4}) expected[i] = 0;
    set(0x04, 0x0D, 0, 0);
    set(0x38, 0x3A, 0, 0);
    set(0x45, 0x46, 0, 0);
    set(0x95, 0x96, 0, 0);
    identity(0x0E, 0x1C);
    identity(0x1E, 0x29);
    identity(0x2B, 0x35);
    identity(0x37, 0x37);
    identity(0x3B, 0x44);
    identity(0x47, 0x53);
    set(0x54, 0x5D, 0x3B, 1);
    set(0x5E, 0x67, 0x3B, 1);
    set(0x68, 0x71, 0x3B, 1);
    expected[0x72] = 0x37;
    const int cursorTwins[] = {0x4B, 0x4D, 0x4F, 0x51, 0x47};
    for (int i = 0; i < 5; ++i) expected[0x73 + i] = cursorTwins[i];
    set(0x78, 0x83, 0x02, 1);
    expected[0x84] = 0x49;
    for (int i = 0x85; i <= 0x8C; ++i) expected[i] = (i & 1) ? 0x57 : 0x58;
    const int ctrlPad[] = {0x48, 0x4A, 0x4C, 0x4E, 0x50};
    for (int i = 0; i < 5; ++i) expected[0x8D + i] = ctrlPad[i];
    set(0x92, 0x93, 0x52, 1);
    expected[0x94] = 0x0F;
    set(0x97, 0x99, 0x47, 1);
    set(0x9B, 0x9D, 0x4B, 1);
    set(0x9F, 0xA3, 0x4F, 1);
    expected[0xA5] = 0x0F;

    ASSERT_EQ(sizeof ExtendedScanTable, size_t(0xA6));
    for (int i = 0; i < 0xA6; ++i) {
        ASSERT_NE(expected[i], -1) << "range table misses " << std::hex << i;
        EXPECT_EQ(ExtendedScanTable[i], expected[i]) << std::hex << i;
    }
}

// --- the command, against the simulated PC ---

const char* const StatusPath = "C:\\CLIENT.TBR";
constexpr uint8_t MenuAttribute = 0x1E;   // what the menu leaves as the kit's text attribute
constexpr uint8_t IdleVector = 0x28;

// Another program's pop-up beside Chronex's, never run.
void OtherPopup() {}

// What the kernel's keyboard handler finds for a scan code: the pop-up whose hot key it is
// (0 = none) and the shift mask that must go with it.
uint8_t PopupOn(int scan) {
    for (int n = 1; n <= PopupSlotCount; ++n)
        if (scan != 0 && ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, hotKeyScan) + size_t(n - 1))) == scan) return uint8_t(n);
    return 0;
}
uint8_t ShiftOn(int scan) {
    uint8_t n = PopupOn(scan);
    return n == 0 ? 0 : ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, hotKeyShift) + size_t(n - 1)));
}

std::vector<uint8_t> BytesOf(const StatusRecord& record) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

bool ScreenShows(const std::string& text) {
    for (int row = 0; row < ScreenRows(); ++row)
        if (HostScreenRow(row).find(text) != std::string::npos) return true;
    return false;
}

struct KeyPress {
    uint16_t keyWord;
    uint8_t shift;   // the BIOS shift flags while the key is read
};

class CaptureHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        ReadScreenState();   // the pop-up's entry re-reads the video state
        UseWholeScreenAsTextWindow();
        SetTextAttribute(MenuAttribute);
        SetFillCharacter(BlankCharacter);
        BuildFileNames();
        // Defined, never run: the capture asks the manager for this pop-up's key.
        ASSERT_TRUE(DefinePopupOnStack(0x0A14, ChronexPopup, MakeFar(0x2000, 0x8000)));
        status = StatusRecord{};
        status.hotKey = 0x0A14;
        status.clientName.Assign("Acme");
        status.eventTime = 45296;
        status.eventDate = 155949;
        status.running = 1;
        status.reserved = 0xBEEF;
    }

    // Hands the keys over one at a time as the capture asks for them, each with its shift
    // flags set just before it is read. Once they run out the wait ends the test.
    void Script(std::vector<KeyPress> presses) {
        script = std::move(presses);
        next = 0;
        HostSetKeyPollHook([this] {
            if (next >= script.size()) return;
            HostSetShiftFlags(script[next].shift);
            HostPushKey(script[next].keyWord);
            ++next;
        });
    }

    void SetMode(uint8_t mode, uint8_t columns) {
        HostSetVideoMode(mode, columns, 25);
        ReadScreenState();
        UseWholeScreenAsTextWindow();
    }

    StatusRecord status;
    std::vector<KeyPress> script;
    size_t next = 0;
};

TEST_F(CaptureHotKeyTest, AnAcceptedKeyMovesThePopupAndRewritesTheStatusFile) {
    // An older file, two records long: it is replaced, not patched.
    std::vector<uint8_t> old(2 * sizeof(StatusRecord), 0x55);
    HostWriteFile(StatusPath, old);
    Script({{0x6800, 0x08}});
    CaptureHotKey(status, ChronexPopup);

    EXPECT_EQ(status.hotKey, 0x083B);
    EXPECT_EQ(PopupOn(0x14), 0);
    EXPECT_EQ(PopupOn(0x3B), 1);
    EXPECT_EQ(ShiftOn(0x3B), 0x08);
    StatusRecord expected = status;
    EXPECT_EQ(expected.reserved, 0xBEEF);
    EXPECT_EQ(expected.clientName.Length(), 4);
    EXPECT_EQ(HostReadFile(StatusPath), BytesOf(expected));
    EXPECT_TRUE(HostBeeps().empty());
    EXPECT_EQ(next, 1u) << "no key read after the accepted one";
}

// Each script of keys ends the capture with the key that was taken, or with nothing changed
// when it was cancelled; a key with no shift key down is passed over in silence.
TEST_F(CaptureHotKeyTest, TheKeysReadEndInANewKeyOrACancel) {
    constexpr HotKey Unchanged = 0x0A14;
    const struct {
        const char* what;
        std::vector<KeyPress> presses;
        HotKey result;
    } cases[] = {
        {"Ctrl-@ cancels even with Ctrl down", {{0x0300, 0x04}}, Unchanged},
        {"Esc alone cancels", {{0x011B, 0x00}}, Unchanged},
        {"Esc after keys without shift cancels", {{0x1E61, 0x00}, {0x011B, 0x00}}, Unchanged},
        {"Shift+Esc becomes the hot key", {{0x011B, 0x02}}, 0x0201},
        {"keys without shift are passed over", {{0x1E61, 0x00}, {0x1E61, 0x40}, {0x1E01, 0x04}}, 0x041E},
        {"a grey key counts as its keypad twin", {{0x48E0, 0x04}}, 0x0448},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Script(c.presses);
        CaptureHotKey(status, ChronexPopup);
        EXPECT_EQ(status.hotKey, c.result);
        EXPECT_EQ(next, c.presses.size()) << "no key read after the last";
        EXPECT_TRUE(HostBeeps().empty());
        EXPECT_EQ(PopupHotKey(ChronexPopup), c.result);
        uint8_t scan = uint8_t(c.result);
        EXPECT_EQ(PopupOn(scan), 1);
        EXPECT_EQ(ShiftOn(scan), c.result >> 8);
        if (c.result == Unchanged) {
            EXPECT_FALSE(HostFileExists(StatusPath));
        } else {
            EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
        }
        // The prompt stays as it was: Ctrl-@ is the cancel it names.
        EXPECT_TRUE(ScreenShows("Press new hot key or Ctrl-@ to cancel"));
    }
}

TEST_F(CaptureHotKeyTest, RefusedKeysBeepAndTheCaptureGoesOn) {
    ASSERT_TRUE(DefinePopupOnStack(0x0825, OtherPopup, MakeFar(0x2000, 0x4000)));
    Script({
        {0xA400, 0x08},   // Alt + keypad /: no key
        {0x2500, 0x08},   // Alt+K: the other pop-up's scan code
        {0x8B00, 0x08},   // Alt+F11
    });
    CaptureHotKey(status, ChronexPopup);
    EXPECT_EQ(status.hotKey, 0x0857);
    EXPECT_EQ(PopupOn(0x57), 1);
    EXPECT_EQ(PopupOn(0x25), 2) << "the other pop-up keeps its key";
    std::vector<HostBeep> beeps = HostBeeps();
    ASSERT_EQ(beeps.size(), 2u);
    for (const HostBeep& beep : beeps) {
        EXPECT_EQ(beep.hertz, 700);
        EXPECT_EQ(beep.milliseconds, 100);
    }
    EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
}

// The status record is only what the file said; the manager's tables say which key is in
// force. The box names that key and the change moves it, whatever the record holds, and
// another program's pop-up on a lower scan code is not taken for Chronex's.
TEST_F(CaptureHotKeyTest, TheChangeStartsFromTheKeyInForceNotFromTheStatusRecord) {
    struct Case {
        HotKey stored, inForce;
        const char* oldName;
        const char* what;
    } cases[] = {
        {0x0A3B, 0x0A14, "<Alt><LtShift><T>", "a stored key on another scan code"},
        {0xF814, 0x0A14, "<Alt><LtShift><T>", "a stored key start-up could not use"},
        {0x0A14, 0x0C14, "<Ctrl><Alt><T>", "the same scan code with other shift keys"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(ChangeHotKey(0x0A14, c.inForce));
        ASSERT_TRUE(DefinePopupOnStack(0x0810, OtherPopup, MakeFar(0x2000, 0x4000)));
        status.hotKey = c.stored;
        Script({{0x8C00, 0x08}});
        CaptureHotKey(status, ChronexPopup);

        // The box stays up after the capture; the menu redraws the screen.
        EXPECT_EQ(HostScreenRow(6).substr(6, 13 + std::strlen(c.oldName)), std::string("Old hot key: ") + c.oldName)
            << c.what;
        EXPECT_EQ(status.hotKey, 0x0858) << c.what;
        EXPECT_EQ(PopupOn(0x14), 0) << c.what;
        EXPECT_EQ(PopupOn(0x58), 1) << c.what;
        EXPECT_EQ(ShiftOn(0x58), 0x08) << c.what;
        EXPECT_EQ(PopupOn(0x10), 2) << c.what << ": the other pop-up keeps its key";
        EXPECT_EQ(PopupHotKey(ChronexPopup), 0x0858) << c.what;
        EXPECT_TRUE(HostBeeps().empty()) << c.what;
        EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status)) << c.what;
    }
}

TEST_F(CaptureHotKeyTest, TheWaitIssuesTheIdleInterruptUntilAKeyComes) {
    int idleCalls = 0, polls = 0;
    HostSetInterruptHandler(IdleVector, [&](Registers&) { ++idleCalls; });
    HostSetKeyPollHook([&] {
        if (++polls == 4) {
            HostSetShiftFlags(0x08);
            HostPushKey(0x6800);
        }
    });
    CaptureHotKey(status, ChronexPopup);
    EXPECT_EQ(idleCalls, 3);
    EXPECT_EQ(status.hotKey, 0x083B);
}

TEST_F(CaptureHotKeyTest, TheCaptureBoxOnAColourScreen) {
    FillArea(WholeScreen(), 'x', 0x47);   // whatever the menu left
    Script({{0x0300, 0x04}});
    CaptureHotKey(status, ChronexPopup);

    auto repeat = [](int n, char c) { return std::string(size_t(n), c); };
    const std::string side(4, ' ');
    auto interior = [&](const std::string& text) { return side + "\xB3" + text + repeat(70 - int(text.size()), ' ') + "\xB3" + side; };
    EXPECT_EQ(HostScreenRow(5), side + "\xD5" + repeat(28, '\xCD') + " New hot key " + repeat(29, '\xCD') + "\xB8" + side);
    EXPECT_EQ(HostScreenRow(6), interior(" Old hot key: <Alt><LtShift><T>"));
    EXPECT_EQ(HostScreenRow(7), interior(""));
    EXPECT_EQ(HostScreenRow(8), interior(" Press new hot key or Ctrl-@ to cancel"));
    EXPECT_EQ(HostScreenRow(9), side + "\xD4" + repeat(70, '\xCD') + "\xBE" + side);

    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            bool inBox = column >= 4 && column <= 75 && row >= 5 && row <= 9;
            bool inTitle = row == 5 && column >= 33 && column <= 45;
            uint8_t attribute = inTitle ? 0x0F : inBox ? 0x0E : MenuAttribute;
            ASSERT_EQ(HostScreenAttribute(column, row), attribute) << "column " << column + 1 << " row " << row + 1;
            if (!inBox) {
                ASSERT_EQ(HostScreenChar(column, row), ' ') << "column " << column + 1 << " row " << row + 1;
            }
        }
}

TEST_F(CaptureHotKeyTest, TheCaptureBoxOnAMonochromeScreen) {
    SetMode(7, 80);
    Script({{0x0300, 0x04}});
    CaptureHotKey(status, ChronexPopup);
    EXPECT_EQ(HostScreenChar(4, 5), '\xD5');
    EXPECT_EQ(HostScreenAttribute(4, 5), 0x07);
    EXPECT_EQ(HostScreenAttribute(10, 6), 0x07) << "interior";
    EXPECT_EQ(HostScreenAttribute(6, 8), 0x07) << "prompt";
    EXPECT_EQ(HostScreenChar(33, 5), ' ');
    EXPECT_EQ(HostScreenChar(34, 5), 'N');
    EXPECT_EQ(HostScreenAttribute(34, 5), 0x0F) << "title";
}

TEST_F(CaptureHotKeyTest, OnFortyColumnsNothingIsDrawnButTheKeyIsStillTaken) {
    SetMode(1, 40);
    Script({{0x1C0A, 0x04}});
    CaptureHotKey(status, ChronexPopup);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 40; ++column) {
            ASSERT_EQ(HostScreenChar(column, row), ' ') << column << "," << row;
            ASSERT_EQ(HostScreenAttribute(column, row), 0x07) << column << "," << row;
        }
    EXPECT_EQ(status.hotKey, 0x041C);
    EXPECT_EQ(PopupOn(0x1C), 1);
    EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
}

// When "Client.tbr" cannot be created the new key holds until the program is unloaded, and
// the user is told that the next start will not know it.
TEST_F(CaptureHotKeyTest, AStatusFileThatCannotBeCreatedIsReportedAndTheKeyStillHolds) {
    std::vector<uint8_t> before = BytesOf(status);
    HostWriteFile(StatusPath, before);
    HostPushKey(0x4A2D);
    HostSetShiftFlags(0x02);
    bool messageShown = false;
    HostSetKeyPollHook([&] {
        if (!messageShown && ScreenShows("Error in Client.TBR file")) {
            messageShown = true;
            HostPushKey(0x1C0D);   // Enter closes the message
        }
    });
    HostFailFileOperation(1, DosError::AccessDenied);
    CaptureHotKey(status, ChronexPopup);

    EXPECT_TRUE(messageShown);
    EXPECT_EQ(status.hotKey, 0x020C);
    EXPECT_EQ(PopupOn(0x14), 0);
    EXPECT_EQ(PopupOn(0x0C), 1);
    EXPECT_EQ(ShiftOn(0x0C), 0x02);
    EXPECT_EQ(HostReadFile(StatusPath), before) << "the old file is left as it was";
}


// A write that fails after the file was created ends the program like every unchecked file
// operation does. The file is missing: 1 the open that finds none, 2 the create, 3 the write.
TEST_F(CaptureHotKeyTest, AFailingWriteEndsTheProgramThroughTheIoErrorStop) {
    Script({{0x6800, 0x08}});
    HostFailFileOperation(3, DosError::WriteFault);
    try {
        CaptureHotKey(status, ChronexPopup);
        FAIL() << "the capture returned";
    } catch (const HostProgramExit& exit) {
        EXPECT_EQ(exit.code, DosError::WriteFault);
    }
    EXPECT_EQ(PopupOn(0x3B), 1) << "the manager was changed before the file";
}
}  // namespace
