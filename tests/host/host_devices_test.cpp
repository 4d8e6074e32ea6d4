// The simulated memory, screen, keyboard, mouse and speaker that the kit's tests stand on.
#include <gtest/gtest.h>

#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "records/date_time.h"

namespace {
class HostDevicesTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

TEST_F(HostDevicesTest, MemoryIsOneAddressSpaceOfSegmentTimesSixteenPlusOffset) {
    FarWrite32(MakeFar(0x1234, 0x0010), 0x11223344);
    EXPECT_EQ(FarRead8(MakeFar(0x1235, 0x0000)), 0x44);   // the same byte by another name
    EXPECT_EQ(FarRead16(MakeFar(0x1235, 0x0002)), 0x1122);
    FarWrite8(MakeFar(0xFFFF, 0xFFFF), 0x5A);               // the highest byte a pointer reaches
    EXPECT_EQ(FarRead8(MakeFar(0xFFFF, 0xFFFF)), 0x5A);

    // Overlapping copies move the block intact in both directions.
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    FarCopyOut(MakeFar(0x5000, 0), bytes, 6);
    FarCopy(MakeFar(0x5000, 2), MakeFar(0x5000, 0), 6);
    uint8_t moved[8];
    FarCopyIn(moved, MakeFar(0x5000, 0), 8);
    EXPECT_EQ(std::vector<uint8_t>(moved, moved + 8), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
    FarCopy(MakeFar(0x5000, 0), MakeFar(0x5000, 2), 6);
    FarCopyIn(moved, MakeFar(0x5000, 0), 6);
    EXPECT_EQ(std::vector<uint8_t>(moved, moved + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    HostReset();
    EXPECT_EQ(FarRead32(MakeFar(0x1234, 0x0010)), 0u);
    EXPECT_TRUE(IsNil(FarAddressOf(&moved)));   // near objects have no simulated address
}

TEST_F(HostDevicesTest, VideoModeDecidesTheScreenSegmentAndTheBiosDataArea) {
    struct Case { uint8_t mode, columns, rows; uint16_t segment; };
    for (Case c : {Case{3, 80, 25, 0xB800}, Case{7, 80, 25, 0xB000}, Case{3, 80, 50, 0xB800}, Case{1, 40, 25, 0xB800}}) {
        HostSetVideoMode(c.mode, c.columns, c.rows);
        VideoState video = ReadVideoState();
        EXPECT_EQ(video.mode, c.mode);
        EXPECT_EQ(video.columns, c.columns);
        EXPECT_EQ(video.rows, c.rows);
        EXPECT_EQ(video.screenSegment, c.segment);
        EXPECT_EQ(FarRead8(MakeFar(0x40, 0x84)), c.rows - 1);
        EXPECT_EQ(FarRead8(MakeFar(0x40, 0x49)), c.mode);
        // The screen is blank after the mode set, and its last cell is where the mode puts it.
        EXPECT_EQ(HostScreenRow(c.rows - 1), std::string(c.columns, ' '));
        FarWrite16(MakeFar(c.segment, uint16_t((c.columns * c.rows - 1) * 2)), 0x4F21);
        EXPECT_EQ(HostScreenChar(c.columns - 1, c.rows - 1), '!');
        EXPECT_EQ(HostScreenAttribute(c.columns - 1, c.rows - 1), 0x4F);
    }
    EXPECT_EQ(GetCursor().startLine, 6);   // the colour underline after a colour mode
    HostSetVideoMode(7, 80, 25);
    EXPECT_EQ(GetCursor().startLine, 11);
}

TEST_F(HostDevicesTest, KeysComeInOrderAndAnEmptyQueueNeverHangs) {
    EXPECT_TRUE(EnhancedKeyboard());
    HostPushKey(0x4800);
    HostPushText("q\r\x1B");
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyWord(), 0x4800);
    EXPECT_EQ(ReadKeyWord(), 0x1071);   // text keys carry their scan codes
    EXPECT_EQ(ReadKeyWord(), 0x1C0D);
    EXPECT_EQ(ReadKeyWord(), 0x011B);
    EXPECT_THROW(ReadKeyWord(), HostKeysExhausted);

    int answers = 0;
    try {
        while (!KeyAvailable()) ++answers;
    } catch (const HostKeysExhausted&) {
    }
    EXPECT_EQ(answers, 100000);

    // A key that a test pushes while the program polls is seen at that very poll.
    int polls = 0;
    HostSetKeyPollHook([&] {
        if (++polls == 99999) HostPushKey(0x1071);
    });
    while (!KeyAvailable()) {
    }
    EXPECT_EQ(polls, 99999);

    HostSetShiftFlags(0x0A);
    EXPECT_EQ(ShiftFlags(), 0x0A);
    EXPECT_EQ(FarRead8(MakeFar(0x40, 0x17)), 0x0A);
}

TEST_F(HostDevicesTest, MouseEventsReachTheRecorderOrTheDriverButNeverBoth) {
    uint16_t buttons = 0;
    EXPECT_FALSE(MouseReset(buttons));
    HostSetMousePresent(true);
    ASSERT_TRUE(MouseReset(buttons));
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(MouseStateSize(), 496);

    // Without the recorder the driver's status takes the event.
    HostPushMouseEvent(1, 10, 2);
    MouseStatus status = MouseGetStatus();
    EXPECT_EQ(status.buttons, 1);
    EXPECT_EQ(status.x, 80);
    EXPECT_EQ(status.y, 16);

    // With the recorder, the latest event takes it and the driver's position follows.
    MouseSetEventRecorder(0x7F);
    EXPECT_EQ(LatestMouseEvent().buttons, 0);   // no stale press from before
    HostPushMouseEvent(2, 3, 4);
    HostPushMouseEvent(0, 5, 6);
    status = MouseGetStatus();
    EXPECT_EQ(status.x, 80);                    // not delivered to the status poll
    EXPECT_EQ(LatestMouseEvent().buttons, 2);
    EXPECT_EQ(MouseGetStatus().x, 24);
    EXPECT_EQ(LatestMouseEvent().buttons, 0);
    EXPECT_EQ(MouseGetStatus().y, 48);

    // The pointer counts shows and hides like the driver: two hides need two shows.
    EXPECT_FALSE(HostMousePointerVisible());
    MouseShow();
    EXPECT_TRUE(HostMousePointerVisible());
    MouseShow();
    MouseHide();
    MouseHide();
    MouseShow();
    EXPECT_FALSE(HostMousePointerVisible());
    MouseShow();
    EXPECT_TRUE(HostMousePointerVisible());

    // The state buffer carries the driver's state across a reset.
    MouseSaveState(MakeFar(0x6000, 0));
    MouseReset(buttons);
    EXPECT_FALSE(HostMousePointerVisible());
    MouseRestoreState(MakeFar(0x6000, 0));
    EXPECT_TRUE(HostMousePointerVisible());
    EXPECT_EQ(MouseGetStatus().x, 40);
}

TEST_F(HostDevicesTest, DelaysAndBeepsAreRecordedAndMoveTheClock) {
    Delay(30);
    Delay(1000);
    ShortBeep();
    ASSERT_EQ(HostDelays(), (std::vector<uint16_t>{30, 1000}));
    ASSERT_EQ(HostBeeps().size(), 1u);
    EXPECT_EQ(HostBeeps()[0].hertz, 700);
    EXPECT_EQ(HostBeeps()[0].milliseconds, 100);
    EXPECT_EQ(CurrentTime(), 12 * 3600 + 1);   // 1130 ms after noon
    HostReset();
    EXPECT_TRUE(HostDelays().empty());
    EXPECT_TRUE(HostBeeps().empty());
}
}  // namespace
