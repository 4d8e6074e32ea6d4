// The pop-up over a program that shows a text page other than the first: the kit draws on
// page 0, so a menu there would take the user's keys unseen.
#include <gtest/gtest.h>
#include "platform/host/host_control.h"
#include "platform/keyboard.h"
#include "platform/kit/kit_start.h"
#include "platform/video.h"
#include "screen_test_support.h"
#include "records/data_files.h"
#include "shell/popup.h"
#include "shell/start_state.h"

namespace {
// Start-up builds the file names once; every pop-up here comes after such a start.
void PopUpAfterStart() {
    BuildFileNames();
    ChronexPopup();
}
}  // namespace

namespace {
class VideoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        RecordStartPlace();
        Start.mouseState = NilFar();
    }
};

TEST_F(VideoPageTest, AnotherPageShownOnlyGetsTheGraphicsBeepAndKeepsItsKeys) {
    struct Case { uint8_t mode, columns, page; } cases[] = {{3, 80, 1}, {3, 80, 7}, {1, 40, 1}};
    for (const Case& c : cases) {
        SetUp();
        HostSetVideoMode(c.mode, c.columns, 25);
        FillScreenWithPattern();
        HostSetVideoPage(c.page);
        ScreenCopy before = CaptureScreen();
        HostPushKey('q');
        PopUpAfterStart();
        ASSERT_EQ(HostBeeps().size(), 1u) << int(c.page);
        EXPECT_EQ(HostBeeps()[0].hertz, 700);
        EXPECT_EQ(HostBeeps()[0].milliseconds, 100);
        EXPECT_TRUE(KeyAvailable()) << "the program's key is left for the program";
        EXPECT_EQ(ReadKeyWord(), 'q');
        EXPECT_EQ(ReadVideoState().page, c.page);
        EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR")) << "nothing else is done";
        EXPECT_TRUE(CaptureScreen() == before);
    }
}

TEST_F(VideoPageTest, BackOnTheFirstPageTheMenuRuns) {
    HostSetVideoPage(1);
    HostSetVideoPage(0);
    HostPushKey('q');
    PopUpAfterStart();
    EXPECT_TRUE(HostBeeps().empty());
    EXPECT_FALSE(KeyAvailable()) << "the menu took its key";
    EXPECT_TRUE(HostFileExists("C:\\CLIENT.TBR"));
}
}  // namespace
