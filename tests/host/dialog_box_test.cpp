// The dialog box around its views: the close mark on the frame, the right mouse button, the
// error command of a dialog that was not built, refusals without a message box, the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/dialog.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/push_button.h"
#include "boxes/date_fields.h"
#include "screen_test_support.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {
// The Stop dialog's frame: interior columns 9-70, rows 4-20; the frame's top on row 3 from
// column 8, so the mark's brackets stand in columns 10 and 12.
struct MarkedDialog {
    ClockTime time = 3600;
    Dialog dialog;
    EntryField field;
    PushButton ok;

    explicit MarkedDialog(uint8_t closeMark, bool withMessages = true) {
        EXPECT_EQ(dialog.Build(ScreenRect{9, 4, 70, 20}, ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
        dialog.SetMouseSupport(true);
        dialog.SetCloseMark(closeMark);
        if (withMessages) dialog.SetMessageHandler([](const char* text) { ShowMessage(text); });
        SetTimeField(field, 11, 11, time);
        ok.Set("O&K", 10, 16, 8, Command::Ok, true);
        EXPECT_EQ(dialog.Add(field), 0);
        EXPECT_EQ(dialog.Add(ok), 0);
    }
    Command Run(UserScript& script) { return RunScripted(dialog, script); }
};

class DialogBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
    }
};

TEST_F(DialogBoxTest, TheCloseMarkSitsOnTheFrameAndItsMiddleQuits) {
    // Each click is followed by Enter, which gives Ok unless the click ended the dialog.
    struct Click { int column; Command command; };
    for (Click click : {Click{11, Command::Quit}, Click{10, Command::Ok}, Click{12, Command::Ok}, Click{9, Command::Ok}}) {
        MarkedDialog box(0x7A);
        UserScript script;
        script.Click(click.column, 3).Key(keys::Enter);
        EXPECT_EQ(box.Run(script), click.command) << click.column;
    }
    MarkedDialog box(0x7A);
    ScreenCopy shown;
    UserScript script;
    script.Snapshot(shown).Key(keys::Escape);
    box.Run(script);
    EXPECT_EQ(shown.Char(8, 3), 0xD5);
    EXPECT_EQ(shown.Char(9, 3), 0xCD);
    EXPECT_EQ(shown.Text(3, 10, 12), "[\xFE]");
    for (int column = 10; column <= 12; ++column) EXPECT_EQ(shown.Attr(column, 3), 0x7A);
    EXPECT_EQ(shown.Char(13, 3), 0xCD);
    EXPECT_EQ(shown.Attr(13, 3), 0x7F);
    // Without a mark the frame is plain and a click there does nothing.
    MarkedDialog plain(0);
    UserScript other;
    other.Snapshot(shown).Click(11, 3).Key(keys::Enter);
    EXPECT_EQ(plain.Run(other), Command::Ok);
    EXPECT_EQ(shown.Char(11, 3), 0xCD);
}

TEST_F(DialogBoxTest, TheRightButtonQuitsWhereverItIsPressed) {
    for (std::pair<int, int> place : {std::pair<int, int>{13, 19}, {11, 3}, {1, 1}, {40, 12}}) {
        MarkedDialog box(0x7A);
        UserScript script;
        script.Click(place.first, place.second, 2);
        EXPECT_EQ(box.Run(script), Command::Quit) << place.first << "," << place.second;
    }
    // Even from a field that refuses its text: giving up needs no valid content.
    MarkedDialog box(0);
    UserScript script;
    script.Type("99").Click(40, 12, 2);
    EXPECT_EQ(box.Run(script), Command::Quit);
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(box.time, 3600);
}

TEST_F(DialogBoxTest, ADialogThatWasNotBuiltGivesTheErrorCommand) {
    HostSetVideoMode(3, 40, 25);
    KitDetectVideo();
    Dialog dialog;
    EXPECT_NE(dialog.Build(ScreenRect{9, 4, 70, 20}, ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
    EXPECT_EQ(dialog.Process(), Command::Error);
    EXPECT_EQ(dialog.Run(), Command::Error);
    dialog.Dispose();
}

TEST_F(DialogBoxTest, WithoutAMessageHandlerARefusalBeeps) {
    MarkedDialog box(0, false);
    UserScript script;
    script.Type("99").Key(keys::Enter).Key(keys::Home).Type("010000").Key(keys::Enter);
    EXPECT_EQ(box.Run(script), Command::Ok);
    EXPECT_EQ(HostBeeps().size(), 1u);
    EXPECT_EQ(box.time, 3600);
}

TEST_F(DialogBoxTest, ThePointerShowsWhileTheDialogWaitsAlsoAfterARefusal) {
    MarkedDialog box(0);
    std::vector<bool> visible;
    auto look = [&visible] { visible.push_back(HostMousePointerVisible()); };
    UserScript script;
    script.Then(look).Type("99").Key(keys::Tab).Then(look).Key(keys::Escape);
    EXPECT_EQ(box.Run(script), Command::Quit);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Invalid time"});
    EXPECT_EQ(visible, (std::vector<bool>{true, true}));
    EXPECT_FALSE(HostMousePointerVisible());
}
}  // namespace
