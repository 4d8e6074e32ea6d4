// Going resident leaves nothing behind when the first image cannot be written, clears away a
// swap file 2 left over from a cut exchange, and says what the swap drive lacked.
#include <gtest/gtest.h>
#include <string>
#include "message_recorder.h"
#include "platform/ems.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/swap_medium.h"
#include "shell/command_line.h"

namespace {
const char* const Swap1 = "C:\\CHRONEX1.$$$";
const char* const Swap2 = "C:\\CHRONEX2.$$$";

// DOS function 36h reporting this many free bytes (sectors of 512, one per cluster).
void DiskWithFreeBytes(uint32_t bytes) {
    HostSetInterruptHandler(0x21, [bytes](Registers& r) {
        if (r.ah() != 0x36) return;
        r.eax = 1;
        r.ecx = 512;
        r.ebx = bytes / 512;
    });
}

class FirstImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KernelInit();
        DiskWithFreeBytes(1u << 20);
    }
    // 64 KB of swap region: two disk units, four EMS pages.
    FarPtr Top() { return MakeFar(uint16_t(KernelSegment() + KernelParas() + 0x1000), 0); }
    // True when ChooseSwapMedium ended the program with the install failure.
    bool EndsTheProgram() {
        try {
            ChooseSwapMedium(Top(), Swap1, Swap2);
        } catch (const HostProgramExit& exit) {
            EXPECT_EQ(exit.code, 1);
            return HostStandardOutput().find("Error attempting to swap memory - program aborting") != std::string::npos;
        }
        return false;
    }
};

TEST_F(FirstImageTest, ADiskImageThatFailsLeavesNoSwapFile) {
    // Counted from the start: swap file 2's attributes and delete, swap file 1's attributes,
    // its creation, its two writes, its close.
    struct Case { int failingOperation; const char* step; } cases[] = {
        {4, "create"}, {5, "first write"}, {6, "second write"}, {7, "close"},
    };
    for (const Case& c : cases) {
        SetUp();
        HostFailFileOperation(c.failingOperation, 29);
        EXPECT_TRUE(EndsTheProgram()) << c.step;
        EXPECT_FALSE(HostFileExists(Swap1)) << c.step << ": a part image stays on the disk";
        EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, swappingActive)), 0) << c.step;
    }
}

TEST_F(FirstImageTest, AnEmsImageThatFailsGivesItsPagesBack) {
    for (int failingMap : {1, 3}) {
        SetUp();
        HostSetEms(true, 100);
        HostFailEmsMapping(failingMap);
        EXPECT_TRUE(EndsTheProgram()) << failingMap;
        uint16_t freePages = 0;
        EmsUnallocatedPages(freePages);
        EXPECT_EQ(freePages, 100) << "mapping " << failingMap << " failed: DOS never frees EMS pages";
    }
}

TEST_F(FirstImageTest, ASwapFileTwoLeftOverIsRemoved) {
    HostWriteFile(Swap2, std::vector<uint8_t>(1000, 0x55));
    ASSERT_TRUE(ChooseSwapMedium(Top(), Swap1, Swap2));
    EXPECT_FALSE(HostFileExists(Swap2)) << "a left-over swap file 2 would stand in the first exchange's way";
    EXPECT_EQ(HostReadFile(Swap1).size(), 0x10000u);
}

TEST(GoingResidentFailure, SaysWhatTheSwapDriveLacks) {
    struct Case { uint32_t freeBytes; bool saysWhy; } cases[] = {{0, true}, {0xFFFFu * 512, false}};
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        MessageRecorder messages;
        messages.Install();
        DiskWithFreeBytes(c.freeBytes);
        HostSetArguments({});
        EXPECT_EQ(RunCommandLine(), 0);
        std::string expected = "Error going resident";
        if (c.saysWhy) {
            // Both images must fit, with a byte to spare.
            int32_t image = BlockRead<int32_t>(offsetof(ManagerBlock, swapBytes));
            ASSERT_GT(image, 0);
            expected += ": drive C: needs " + std::to_string(2 * image + 1) + " bytes free";
        }
        // The simulation has no terminate-and-stay-resident: with room, going resident fails
        // for that alone, and nothing blames the disk.
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_EQ(messages.texts.back(), expected) << c.freeBytes;
    }
}
}  // namespace
