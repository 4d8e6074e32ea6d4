// The message box: its place and colours for every message length, the keys and clicks that
// close it, the failure to build it, and what it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_control.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/text_output.h"
#include "platform/runtime.h"
#include "screen_test_support.h"
#include "boxes/message_box.h"

namespace {
constexpr uint16_t EnterKey = 0x1C0D;
const char* const ScreenMessage = "Not enough memory to save screen";   // 32 characters

std::string MessageOfLength(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += char('a' + i % 26);
    return text;
}

// The box as it stands while it waits for the user, who then presses Enter.
ScreenCopy ScreenWhileShown(const std::string& text) {
    ScreenCopy shown;
    AtFirstWait([&] {
        shown = CaptureScreen();
        HostPushKey(EnterKey);
    });
    ShowMessage(text.c_str());
    return shown;
}

// Where the box's parts lie on the screen for a message of the given length.
struct BoxPlace {
    int frameLeft, frameRight, textColumn, buttonLeft;
};
BoxPlace PlaceFor(int length) {
    int half = length / 2, interiorLeft = 37 - half;
    return BoxPlace{interiorLeft - 1, 43 + half + 1, interiorLeft + 3, interiorLeft + length - 2};
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
    }
};

TEST_F(MessageBoxTest, AThirtyTwoCharacterMessageHasItsFixedPlaceAndColours) {
    ScreenCopy s = ScreenWhileShown(ScreenMessage);
    // Frame columns 20-60, rows 7-16, around the interior 21-59 x 8-15.
    EXPECT_EQ(s.Char(20, 7), 0xD5);
    EXPECT_EQ(s.Char(60, 7), 0xB8);
    EXPECT_EQ(s.Char(20, 16), 0xD4);
    EXPECT_EQ(s.Char(60, 16), 0xBE);
    EXPECT_EQ(s.Char(40, 7), 0xCD);   // no header
    EXPECT_EQ(s.Char(20, 12), 0xB3);
    for (int column = 20; column <= 60; ++column) EXPECT_EQ(s.Attr(column, 7), 0x7F);
    EXPECT_EQ(s.Attr(60, 11), 0x7F);
    // The interior is cleared in black on light grey; the text starts at interior column 4.
    EXPECT_EQ(s.Text(10, 21, 59), "   " + std::string(ScreenMessage) + "    ");
    for (int row = 8; row <= 15; ++row) {
        if (row == 12) continue;
        for (int column = 21; column <= 59; ++column) EXPECT_EQ(s.Attr(column, row), 0x70) << column << "," << row;
    }
    EXPECT_EQ(s.Text(9, 21, 59), std::string(39, ' '));
    // The button: interior row 5, interior columns 31-35, "Ok" with its accelerator marked.
    EXPECT_EQ(s.Text(12, 51, 55), " Ok  ");
    EXPECT_EQ(s.Attr(52, 12), 0x2E);
    for (int column : {51, 53, 54, 55}) EXPECT_EQ(s.Attr(column, 12), 0x2F);
    EXPECT_EQ(s.Attr(50, 12), 0x70);
    EXPECT_EQ(s.Attr(56, 12), 0x70);
    // No shadow: the cells beside and below the frame keep the blank screen.
    EXPECT_EQ(s.Char(61, 8), ' ');
    EXPECT_EQ(s.Attr(61, 8), 0x07);
    EXPECT_EQ(s.Char(30, 17), ' ');
}

TEST_F(MessageBoxTest, TheBoxGrowsWithTheMessageForOddAndEvenLengths) {
    for (int length : {2, 3, 31, 32, 70, 71}) {
        HostReset();
        KitStartUp();
        std::string text = MessageOfLength(length);
        ScreenCopy s = ScreenWhileShown(text);
        BoxPlace place = PlaceFor(length);
        SCOPED_TRACE("length " + std::to_string(length));
        EXPECT_EQ(s.Char(place.frameLeft, 7), 0xD5);
        EXPECT_EQ(s.Char(place.frameRight, 16), 0xBE);
        if (place.frameLeft > 1) {
            EXPECT_EQ(s.Char(place.frameLeft - 1, 7), ' ');
        }
        EXPECT_EQ(s.Char(place.frameRight + 1, 7), ' ');
        EXPECT_EQ(s.Text(10, place.textColumn, place.textColumn + length - 1), text);
        EXPECT_EQ(s.Char(place.textColumn - 1, 10), ' ');
        EXPECT_EQ(s.Char(place.textColumn + length, 10), ' ');
        EXPECT_EQ(s.Text(12, place.buttonLeft, place.buttonLeft + 4), " Ok  ");
        EXPECT_EQ(s.Attr(place.buttonLeft + 1, 12), 0x2E);
        EXPECT_EQ(s.Attr(place.buttonLeft + 4, 12), 0x2F);
        EXPECT_LT(place.buttonLeft + 4, place.frameRight);
    }
    // The longest message that fits spans the frame from column 1 to 79.
    EXPECT_EQ(PlaceFor(71).frameLeft, 1);
    EXPECT_EQ(PlaceFor(71).frameRight, 79);
}

TEST_F(MessageBoxTest, MonochromeDisplaysGetTheMonochromeColours) {
    HostSetVideoMode(7, 80, 25);
    KitDetectVideo();
    ScreenCopy s = ScreenWhileShown(ScreenMessage);
    EXPECT_EQ(s.Char(20, 7), 0xD5);
    EXPECT_EQ(s.Attr(20, 7), 0x70);
    EXPECT_EQ(s.Attr(30, 9), 0x70);
    EXPECT_EQ(s.Attr(24, 10), 0x70);
    EXPECT_EQ(s.Attr(52, 12), 0x0F);
    EXPECT_EQ(s.Attr(53, 12), 0x0F);
}

TEST_F(MessageBoxTest, ABoxThatCannotBeBuiltEndsTheProgramWithItsStatus) {
    struct Case {
        const char* name;
        int length;
        uint8_t columns;
        bool heapExhausted;
        const char* line;
    };
    const Case cases[] = {
        {"72 characters", 72, 80, false, "Error initializing MessageBox: 1\r\n"},
        {"40-column screen", 2, 40, false, "Error initializing MessageBox: 1\r\n"},
        {"heap exhausted", 32, 80, true, "Error initializing MessageBox: 8\r\n"},
        {"button before the interior", 1, 80, false, "Error initializing MessageBox: 2\r\n"},
    };
    for (const Case& c : cases) {
        HostReset();
        HostSetVideoMode(3, c.columns, 25);
        KitStartUp();
        FillScreenWithPattern();
        ScreenCopy before = CaptureScreen();
        uint32_t free = HeapLargestFree();
        FarPtr everything = c.heapExhausted ? HeapAlloc(free) : NilFar();
        bool exited = false;
        try {
            ShowMessage(MessageOfLength(c.length).c_str());
        } catch (const HostProgramExit& end) {
            exited = true;
            EXPECT_EQ(end.code, 0) << c.name;
        }
        EXPECT_TRUE(exited) << c.name;
        EXPECT_EQ(HostStandardOutput(), c.line) << c.name;
        EXPECT_TRUE(CaptureScreen() == before) << c.name;
        if (c.heapExhausted) HeapFree(everything, free);
        EXPECT_EQ(HeapLargestFree(), free) << c.name;
    }
}

TEST_F(MessageBoxTest, SelectingKeysCloseTheBox) {
    const uint16_t closing[] = {EnterKey, 0xE00D /* keypad Enter */, 0x186F /* o */, 0x184F /* O */,
                                0x1800 /* Alt+O */, 0x3920 /* Space on the focused button */};
    for (uint16_t key : closing) {
        HostPushKey(key);
        EXPECT_NO_THROW(ShowMessage(ScreenMessage)) << std::hex << key;
    }
}

TEST_F(MessageBoxTest, EscapeAndOtherKeysLeaveTheBoxWaiting) {
    const uint16_t ignored[] = {0x011B /* Esc */, 0x2D78 /* x */, 0x0F09 /* Tab */, 0x3B00 /* F1 */,
                                0x2D00 /* Alt+X */, 0x0231 /* 1 */};
    for (uint16_t key : ignored) {
        HostReset();
        KitStartUp();
        HostPushKey(key);
        EXPECT_THROW(ShowMessage(ScreenMessage), HostKeysExhausted) << std::hex << key;
    }
    // Quit from Escape does not end the loop; the box goes on and takes the next Enter.
    HostReset();
    KitStartUp();
    HostPushKey(0x011B);
    HostPushKey(0x011B);
    HostPushKey(EnterKey);
    EXPECT_NO_THROW(ShowMessage(ScreenMessage));
}

// A question has O&K, with the focus, and Cancel, centred under the text; Enter and O&K answer
// yes, Cancel, Escape and the right mouse button no. Keys that answer nothing leave it waiting.
TEST_F(MessageBoxTest, AQuestionHasOkAndCancelAndEnterMeansYes) {
    const std::string question = "Delete the period 12/23/26 09:00:00 - 12/23/26 12:00:00?";   // 56 characters
    ScreenCopy s;
    AtFirstWait([&] {
        s = CaptureScreen();
        HostPushKey(EnterKey);
    });
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    EXPECT_TRUE(AskQuestion(question.c_str()));
    EXPECT_TRUE(CaptureScreen() == before);
    // Interior columns 9 to 71 (W = 63) as for a message of that length; the text at its column 4.
    EXPECT_EQ(s.Char(8, 7), 0xD5);
    EXPECT_EQ(s.Char(72, 16), 0xBE);
    EXPECT_EQ(s.Text(10, 12, 67), question);
    // Two buttons 8 wide, two columns apart, centred: interior columns 23-30 and 33-40.
    EXPECT_EQ(s.Text(12, 31, 48), "   OK      Cancel ");
    EXPECT_EQ(s.Attr(35, 12), 0x2E) << "the K of O&K, its accelerator";
    EXPECT_EQ(s.Attr(31, 12), 0x2F) << "O&K has the focus";
    EXPECT_EQ(s.Attr(41, 12), 0x20) << "Cancel is a plain button";
    EXPECT_EQ(s.Attr(30, 12), 0x70);
    EXPECT_EQ(s.Attr(39, 12), 0x70);
    EXPECT_EQ(s.Attr(49, 12), 0x70);

    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        bool yes;
    };
    const Case cases[] = {
        {"Enter", {EnterKey}, true},
        {"keypad Enter", {0xE00D}, true},
        {"K, the accelerator", {0x256B}, true},
        {"Escape", {0x011B}, false},
        {"Tab to Cancel, Enter", {0x0F09, EnterKey}, false},
        {"Tab to Cancel, Space", {0x0F09, 0x3920}, false},
        {"Tab twice, back on O&K", {0x0F09, 0x0F09, EnterKey}, true},
        {"unused keys first", {0x2D78, 0x3B00, 0x0231, 0x011B}, false},
    };
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        for (uint16_t key : c.keys) HostPushKey(key);
        EXPECT_EQ(AskQuestion(question.c_str()), c.yes) << c.what;
        EXPECT_THROW(ShowMessage(ScreenMessage), HostKeysExhausted) << c.what << ": every key was used";
    }
}

TEST_F(MessageBoxTest, AShortQuestionIsWideEnoughForItsButtons) {
    ScreenCopy s;
    AtFirstWait([&] {
        s = CaptureScreen();
        HostPushKey(0x011B);
    });
    EXPECT_FALSE(AskQuestion("Go?"));
    // Laid out as a 14-character message: interior columns 30 to 50, the text centred in it.
    EXPECT_EQ(s.Char(29, 7), 0xD5);
    EXPECT_EQ(s.Char(51, 7), 0xB8);
    EXPECT_EQ(s.Text(10, 30, 50), "         Go?         ");
    EXPECT_EQ(s.Text(12, 30, 50), "    OK      Cancel   ");
}

TEST_F(MessageBoxTest, AClickOnAQuestionsButtonAnswersIt) {
    struct Click {
        int button, column, row;   // button 1 left, 2 right; on the screen, counted from 1
        int answer;                // 1 yes, 0 no, -1 still waiting
    };
    const Click clicks[] = {{1, 31, 12, 1}, {1, 38, 12, 1}, {1, 41, 12, 0}, {1, 48, 12, 0},
                            {1, 39, 12, -1}, {1, 30, 10, -1}, {2, 30, 10, 0}};
    const char* const question = "Delete the period 12/23/26 09:00:00 - 12/23/26 12:00:00?";
    for (const Click& click : clicks) {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        HostPushMouseEvent(click.button, click.column - 1, click.row - 1);
        HostPushMouseEvent(0, click.column - 1, click.row - 1);
        std::string where = std::to_string(click.column) + "," + std::to_string(click.row);
        if (click.answer < 0) {
            EXPECT_THROW(AskQuestion(question), HostKeysExhausted) << where;
        } else {
            EXPECT_EQ(AskQuestion(question), click.answer == 1) << where;
        }
    }
}

TEST_F(MessageBoxTest, AClickOnOkClosesTheBoxAndAClickBesideItDoesNot) {
    struct Click {
        int column, row;   // on the screen, counted from 1
        bool closes;
    };
    const Click clicks[] = {{51, 12, true}, {55, 12, true}, {50, 12, false}, {56, 12, false},
                            {51, 11, false}, {51, 13, false}, {30, 10, false}};
    for (bool withHandler : {false, true}) {
        for (const Click& click : clicks) {
            HostReset();
            KitStartUp();
            HostSetMousePresent(true);
            KitDetectMouse();
            if (withHandler) KitInstallMouseHandler();
            HostPushMouseEvent(1, click.column - 1, click.row - 1);
            HostPushMouseEvent(0, click.column - 1, click.row - 1);
            std::string where = std::to_string(click.column) + "," + std::to_string(click.row) +
                                (withHandler ? " with the kit's handler" : " through the driver");
            if (click.closes) {
                EXPECT_NO_THROW(ShowMessage(ScreenMessage)) << where;
            } else {
                EXPECT_THROW(ShowMessage(ScreenMessage), HostKeysExhausted) << where;
            }
        }
    }
}

TEST_F(MessageBoxTest, ThePointerIsShownOnlyWhileTheBoxWaits) {
    HostSetMousePresent(true);
    KitDetectMouse();
    bool visibleWhileWaiting = false;
    AtFirstWait([&] {
        visibleWhileWaiting = HostMousePointerVisible();
        HostPushKey(EnterKey);
    });
    ShowMessage(ScreenMessage);
    EXPECT_TRUE(visibleWhileWaiting);
    EXPECT_FALSE(HostMousePointerVisible());
}

TEST_F(MessageBoxTest, TheScreenBeneathComesBackAndTheShadeFillsTheNextClear) {
    FillScreenWithPattern();
    SetTextAttribute(0x1E);
    GoToXY(5, 20);
    ScreenCopy before = CaptureScreen();
    uint32_t free = HeapLargestFree();
    HostPushKey(EnterKey);
    ShowMessage(ScreenMessage);
    EXPECT_TRUE(CaptureScreen() == before);
    EXPECT_EQ(HeapLargestFree(), free);
    EXPECT_EQ(GetCursor().column, 4);
    EXPECT_EQ(GetCursor().row, 19);

    // Text attribute 07h and the shade survive the box, until the next text output.
    EXPECT_EQ(TextAttribute(), 0x07);
    ClearTextWindow();
    EXPECT_EQ(HostScreenRow(0), std::string(80, '\xB1'));
    EXPECT_EQ(HostScreenRow(24), std::string(80, '\xB1'));
    EXPECT_EQ(HostScreenAttribute(40, 12), 0x07);
    WriteText("x");
    ClearTextWindow();
    EXPECT_EQ(HostScreenRow(24), std::string(80, ' '));
}
}  // namespace
