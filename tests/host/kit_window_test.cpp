// The kit's base: windows with frame, header and shadow, the explode effect, the text window
// with its attribute and fill character, screen saving, and key reading.
#include <gtest/gtest.h>

#include "platform/host/host_control.h"
#include "platform/kit/cursor.h"
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/push_button.h"
#include "platform/kit/screen_save.h"
#include "platform/kit/text_output.h"
#include "platform/kit/window.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "screen_test_support.h"
#include "boxes/dialog_colours.h"

namespace {
const WindowColours TestColours = {{0x1E, 0x70}, {0x1C, 0x07}, {0x1F, 0x0F}, {0x08, 0x00}};

class KitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
};

TEST_F(KitWindowTest, FrameHeaderInteriorAndShadowLieWhereTheyShould) {
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    Window window;
    ASSERT_EQ(window.Build(ScreenRect{11, 6, 30, 9}, " Hi ", TestColours, WindowStyle{true, false}), KitStatus::Ok);
    window.Draw();
    ScreenCopy s = CaptureScreen();

    // Frame columns 10-31, rows 5-10.
    EXPECT_EQ(s.Char(10, 5), 0xD5);
    EXPECT_EQ(s.Char(31, 5), 0xB8);
    EXPECT_EQ(s.Char(10, 10), 0xD4);
    EXPECT_EQ(s.Char(31, 10), 0xBE);
    for (int column = 11; column <= 30; ++column) {
        EXPECT_EQ(s.Char(column, 10), 0xCD);
        EXPECT_EQ(s.Attr(column, 10), 0x1C);
    }
    for (int row = 6; row <= 9; ++row) {
        EXPECT_EQ(s.Char(10, row), 0xB3);
        EXPECT_EQ(s.Char(31, row), 0xB3);
        EXPECT_EQ(s.Text(row, 11, 30), std::string(20, ' '));
        for (int column = 11; column <= 30; ++column) EXPECT_EQ(s.Attr(column, row), 0x1E);
    }
    // The header is centred over the interior: (20 - 4) / 2 = 8 cells in.
    EXPECT_EQ(s.Text(5, 19, 22), " Hi ");
    EXPECT_EQ(s.Attr(19, 5), 0x1F);
    EXPECT_EQ(s.Char(18, 5), 0xCD);
    EXPECT_EQ(s.Char(23, 5), 0xCD);

    // Shadow: the column right of the frame from its second row, the row below from its
    // second column to one beyond its right edge. The corners it skips keep what was there.
    for (int row = 6; row <= 10; ++row) {
        EXPECT_EQ(s.Char(32, row), 0xDB);
        EXPECT_EQ(s.Attr(32, row), 0x08);
    }
    for (int column = 11; column <= 32; ++column) {
        EXPECT_EQ(s.Char(column, 11), 0xDF);
        EXPECT_EQ(s.Attr(column, 11), 0x08);
    }
    EXPECT_EQ(s.Char(32, 5), before.Char(32, 5));
    EXPECT_EQ(s.Char(10, 11), before.Char(10, 11));
    EXPECT_EQ(s.Char(33, 6), before.Char(33, 6));

    window.Erase();
    EXPECT_TRUE(CaptureScreen() == before);
    window.Dispose();
}

TEST_F(KitWindowTest, WhileShownTheInteriorIsTheTextWindowAndErasingPutsTheTextStateBack) {
    SetTextAttribute(0x4F);
    GoToXY(7, 3);
    Window window;
    ASSERT_EQ(window.Build(ScreenRect{11, 6, 30, 9}, nullptr, TestColours, WindowStyle{false, false}), KitStatus::Ok);
    window.Draw();
    EXPECT_EQ(TextAttribute(), 0x1E);
    EXPECT_EQ(TextWindow().left, 11);
    EXPECT_EQ(TextWindow().bottom, 9);
    WriteText("abc");
    EXPECT_EQ(HostScreenRow(5).substr(10, 3), "abc");
    window.Erase();
    window.Dispose();
    EXPECT_EQ(TextAttribute(), 0x4F);
    EXPECT_EQ(TextWindow().right, 80);
    EXPECT_EQ(WhereX(), 7);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(GetCursor().column, 6);
    EXPECT_EQ(GetCursor().row, 2);
}

TEST_F(KitWindowTest, MonochromeDisplaysTakeTheSecondAttributeOfEachPair) {
    HostSetVideoMode(7, 80, 25);
    KitDetectVideo();
    Window window;
    ASSERT_EQ(window.Build(ScreenRect{11, 6, 30, 9}, " Hi ", TestColours, WindowStyle{true, false}), KitStatus::Ok);
    window.Draw();
    ScreenCopy s = CaptureScreen();   // read from B000h, where mode 7 keeps its screen
    EXPECT_EQ(s.Char(10, 5), 0xD5);
    EXPECT_EQ(s.Attr(10, 5), 0x07);
    EXPECT_EQ(s.Attr(11, 6), 0x70);
    EXPECT_EQ(s.Attr(19, 5), 0x0F);
    EXPECT_EQ(s.Attr(32, 6), 0x00);
    window.Erase();
    window.Dispose();
}

TEST_F(KitWindowTest, AShadowAtTheScreenEdgeIsCutOffInsteadOfWrapping) {
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    Window window;
    ASSERT_EQ(window.Build(ScreenRect{71, 21, 79, 24}, nullptr, TestColours, WindowStyle{true, false}), KitStatus::Ok);
    window.Draw();
    ScreenCopy s = CaptureScreen();
    EXPECT_EQ(s.Char(80, 25), 0xBE);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.Char(1, row), before.Char(1, row)) << "row " << row;
    window.Erase();
    EXPECT_TRUE(CaptureScreen() == before);
    window.Dispose();
}

TEST_F(KitWindowTest, BuildReportsAFrameOffTheScreenAndAnExhaustedHeap) {
    Window window;
    EXPECT_EQ(window.Build(ScreenRect{1, 5, 20, 8}, nullptr, TestColours, WindowStyle{}), KitStatus::OffScreen);
    EXPECT_EQ(window.Build(ScreenRect{60, 5, 80, 8}, nullptr, TestColours, WindowStyle{}), KitStatus::OffScreen);
    EXPECT_EQ(window.Build(ScreenRect{10, 20, 20, 25}, nullptr, TestColours, WindowStyle{}), KitStatus::OffScreen);
    window.Draw();   // a window that is not placed draws nothing
    EXPECT_EQ(HostScreenRow(4), std::string(80, ' '));

    uint32_t free = HeapLargestFree();
    FarPtr everything = HeapAlloc(free);
    ASSERT_FALSE(IsNil(everything));
    EXPECT_EQ(window.Build(ScreenRect{10, 5, 20, 8}, nullptr, TestColours, WindowStyle{}), KitStatus::OutOfMemory);
    window.Dispose();
    HeapFree(everything, free);

    ASSERT_EQ(window.Build(ScreenRect{10, 5, 20, 8}, nullptr, TestColours, WindowStyle{true, false}), KitStatus::Ok);
    EXPECT_LT(HeapLargestFree(), free);
    window.Dispose();
    EXPECT_EQ(HeapLargestFree(), free);
}

TEST_F(KitWindowTest, ExplodingAndImplodingGoInStagesThirtyMillisecondsApart) {
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    Window window;
    ASSERT_EQ(window.Build(ScreenRect{20, 5, 60, 12}, " T ", TestColours, WindowStyle{true, true}), KitStatus::Ok);
    window.Draw();
    std::vector<uint16_t> opening = HostDelays();
    ASSERT_GE(opening.size(), 2u);
    for (uint16_t delay : opening) EXPECT_EQ(delay, 30);
    // The last stage is the full window, drawn as a window without the effect draws it.
    ScreenCopy exploded = CaptureScreen();
    window.Erase();
    EXPECT_TRUE(CaptureScreen() == before);
    EXPECT_EQ(HostDelays().size(), 2 * opening.size());
    for (uint16_t delay : HostDelays()) EXPECT_EQ(delay, 30);
    window.Dispose();

    Window plain;
    ASSERT_EQ(plain.Build(ScreenRect{20, 5, 60, 12}, " T ", TestColours, WindowStyle{true, false}), KitStatus::Ok);
    plain.Draw();
    EXPECT_TRUE(CaptureScreen() == exploded);
    EXPECT_EQ(HostDelays().size(), 2 * opening.size());
    plain.Erase();
    plain.Dispose();
}

TEST_F(KitWindowTest, TextWrapsAtTheWindowEdgeAndALineEndOnTheLastRowScrollsOnlyTheWindow) {
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    SetTextWindow(ScreenRect{11, 3, 15, 5});
    SetTextAttribute(0x1E);
    WriteText("abcdefg");     // five fit on the first row, the rest go on the next
    WriteLineEnd();
    WriteText("xyz");
    WriteLineEnd();           // on the last row: the window scrolls up by one
    ScreenCopy s = CaptureScreen();
    EXPECT_EQ(s.Text(3, 11, 15), std::string("fg") + char(before.Char(13, 4)) + char(before.Char(14, 4)) +
                                     char(before.Char(15, 4)));
    EXPECT_EQ(s.Text(4, 11, 15), "xyz" + std::string(1, char(before.Char(14, 5))) + char(before.Char(15, 5)));
    EXPECT_EQ(s.Text(5, 11, 15), "     ");
    EXPECT_EQ(s.Attr(11, 5), 0x1E);
    EXPECT_EQ(s.Char(10, 3), before.Char(10, 3));
    EXPECT_EQ(s.Char(16, 5), before.Char(16, 5));
    EXPECT_EQ(s.Char(11, 2), before.Char(11, 2));
    EXPECT_EQ(s.Char(11, 6), before.Char(11, 6));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(GetCursor().column, 10);
    EXPECT_EQ(GetCursor().row, 4);
}

TEST_F(KitWindowTest, TheFillCharacterLastsUntilTheNextTextOutput) {
    struct Case {
        const char* name;
        void (*between)();
        uint8_t cleared;
    };
    const Case cases[] = {
        {"nothing written", [] {}, ShadeCharacter},
        {"text written", [] { WriteText("x"); }, BlankCharacter},
        {"line end written", [] { WriteLineEnd(); }, BlankCharacter},
        {"cursor moved only", [] { GoToXY(3, 3); }, ShadeCharacter},
    };
    for (const Case& c : cases) {
        SetTextAttribute(0x07);
        SetFillCharacter(ShadeCharacter);
        c.between();
        ClearTextWindow();
        EXPECT_EQ(uint8_t(HostScreenChar(0, 0)), c.cleared) << c.name;
        EXPECT_EQ(uint8_t(HostScreenChar(79, 24)), c.cleared) << c.name;
        EXPECT_EQ(HostScreenAttribute(40, 12), 0x07) << c.name;
        EXPECT_EQ(WhereX(), 1) << c.name;
        EXPECT_EQ(WhereY(), 1) << c.name;
    }
}

TEST_F(KitWindowTest, TheWholeScreenIsSavedAndRestoredOnEveryRowCount) {
    for (uint8_t rows : {25, 43, 50}) {
        HostSetVideoMode(3, 80, rows);
        KitDetectVideo();
        FillScreenWithPattern();
        ScreenCopy before = CaptureScreen();
        uint32_t free = HeapLargestFree();
        SavedArea saved;
        ASSERT_TRUE(SaveScreen(saved));
        EXPECT_EQ(saved.bytes, 80u * rows * 2);
        SetFillCharacter(ShadeCharacter);
        ClearTextWindow();
        RestoreScreen(saved);
        EXPECT_TRUE(CaptureScreen() == before) << int(rows) << " rows";
        EXPECT_EQ(HeapLargestFree(), free);
    }
    uint32_t all = HeapLargestFree();
    FarPtr everything = HeapAlloc(all);
    SavedArea saved;
    EXPECT_FALSE(SaveScreen(saved));
    EXPECT_TRUE(IsNil(saved.block));
    RestoreScreen(saved);   // harmless without a block
    HeapFree(everything, all);
}

TEST_F(KitWindowTest, CursorShapesFollowTheDisplayAndTheSavedCursorComesBack) {
    SetCursorPosition(12, 7);
    SetCursorShape(2, 9);
    SavedCursor saved = SaveCursor();
    HideCursor();
    EXPECT_EQ(GetCursor().startLine, 0x20);
    NormalCursor();
    EXPECT_EQ(GetCursor().startLine, 6);
    EXPECT_EQ(GetCursor().endLine, 7);
    HostSetVideoMode(7, 80, 25);
    KitDetectVideo();
    NormalCursor();
    EXPECT_EQ(GetCursor().startLine, 11);
    EXPECT_EQ(GetCursor().endLine, 12);
    RestoreCursor(saved);
    CursorState now = GetCursor();
    EXPECT_EQ(now.column, 12);
    EXPECT_EQ(now.row, 7);
    EXPECT_EQ(now.startLine, 2);
    EXPECT_EQ(now.endLine, 9);
}

// Two buttons: Yes (the default, Select) at interior column 5, No (Quit) at column 20.
struct TwoButtonDialog {
    Dialog dialog;
    PushButton yes, no;

    TwoButtonDialog() {
        EXPECT_EQ(dialog.Build(ScreenRect{21, 8, 59, 15}, ProgramDialogColours.window, ProgramDialogColours.dialog),
                  KitStatus::Ok);
        yes.Set("&Yes", 5, 5, 7, Command::Select, true);
        no.Set("&No", 20, 5, 6, Command::Quit, false);
        EXPECT_EQ(dialog.Add(yes), KitStatus::Ok);
        EXPECT_EQ(dialog.Add(no), KitStatus::Ok);
        dialog.SetMouseSupport(true);
        dialog.Draw();
    }
    ~TwoButtonDialog() {
        dialog.Erase();
        dialog.Dispose();
    }
};

TEST_F(KitWindowTest, DialogsHandKeysAndClicksToTheirButtons) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        Command command;
    };
    const Case cases[] = {
        {"Enter on the first button", {0x1C0D}, Command::Select},
        {"Tab then Enter", {0x0F09, 0x1C0D}, Command::Quit},
        {"Tab, Shift+Tab, Enter", {0x0F09, 0x0F00, 0x1C0D}, Command::Select},
        {"No's letter", {0x316E}, Command::Quit},
        {"Alt+Y", {0x1500}, Command::Select},
        {"Escape", {0x011B}, Command::Quit},
        {"other keys first", {0x2D78, 0x3B00, 0x011B}, Command::Quit},
    };
    for (const Case& c : cases) {
        TwoButtonDialog box;
        for (uint16_t key : c.keys) HostPushKey(key);
        EXPECT_EQ(box.dialog.Process(), c.command) << c.name;
    }

    // Focus shows in the button colours and moves with Tab.
    {
        TwoButtonDialog box;
        EXPECT_EQ(HostScreenAttribute(25, 11), 0x2F);   // Yes: focused
        EXPECT_EQ(HostScreenAttribute(40, 11), 0x20);   // No: plain
        HostPushKey(0x0F09);
        HostPushKey(0x011B);
        box.dialog.Process();
        EXPECT_EQ(HostScreenAttribute(25, 11), 0x2B);   // Yes: the default, not focused
        EXPECT_EQ(HostScreenAttribute(40, 11), 0x2F);
        EXPECT_EQ(HostScreenRow(11).substr(39, 6), "  No  ");
    }

    // A click on No, with the mouse present.
    HostSetMousePresent(true);
    KitDetectMouse();
    TwoButtonDialog box;
    HostPushMouseEvent(1, 42, 11);
    EXPECT_EQ(box.dialog.Process(), Command::Quit);
}

TEST_F(KitWindowTest, DialogsRefuseControlsOutsideTheirInterior) {
    Dialog dialog;
    ASSERT_EQ(dialog.Build(ScreenRect{21, 8, 59, 15}, ProgramDialogColours.window, ProgramDialogColours.dialog), KitStatus::Ok);
    PushButton button;
    struct Place { int column, row, width; int status; };
    for (Place p : {Place{1, 1, 39, KitStatus::Ok}, Place{0, 1, 5, KitStatus::ControlOutside},
                    Place{35, 1, 6, KitStatus::ControlOutside}, Place{1, 9, 5, KitStatus::ControlOutside},
                    Place{1, 0, 5, KitStatus::ControlOutside}}) {
        button.Set("&Ok", p.column, p.row, p.width, Command::Select, true);
        EXPECT_EQ(dialog.Add(button), p.status) << p.column << "," << p.row << " width " << p.width;
    }
    dialog.Dispose();
}

TEST_F(KitWindowTest, KeysWithoutACharacterReadAsZeroThenTheirScanCode) {
    HostPushKey(0x1E61);   // a
    HostPushKey(0x4800);   // Up
    HostPushKey(0x48E0);   // grey Up of an enhanced keyboard
    HostPushKey(0x00E0);   // the character E0h typed on the keypad
    HostPushKey(0x3B00);   // F1, read as a key word while half of it is pending
    std::string read;
    for (int i = 0; i < 6; ++i) read += KitReadKey();
    EXPECT_EQ(read, std::string("a\0H\0H\xE0", 6));
    EXPECT_TRUE(KitKeyPressed());
    EXPECT_EQ(KitReadKey(), 0);
    EXPECT_TRUE(KitKeyPressed());   // the scan code is still to come
    EXPECT_EQ(KitReadKeyWord(), 0x3B00);
    EXPECT_FALSE(KitKeyPressed());

    EXPECT_EQ(AltLetter(0x1800), 'O');
    EXPECT_EQ(AltLetter(0x1E00), 'A');
    EXPECT_EQ(AltLetter(0x3200), 'M');
    EXPECT_EQ(AltLetter(0x186F), 0);   // plain o
    EXPECT_EQ(AltLetter(0x3B00), 0);
}
}  // namespace
