// Going resident leaves nothing behind when the first image cannot be written, clears away a
// swap file 2 left over from a cut exchange, and says what the swap drive lacked.
#include <gtest/gtest.h>
#include <string>
#include "message_recorder.h"
#include "platform/ems.h"
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/swap_medium.h"
#include "resident/swapped_vectors.h"
#include <cstring>
#include <vector>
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
    // its creation, the vector table's write, the image's two writes, its close.
    struct Case { int failingOperation; const char* step; } cases[] = {
        {4, "create"}, {5, "vector table"}, {6, "first write"}, {7, "second write"}, {8, "close"},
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
    EXPECT_EQ(HostReadFile(Swap1).size(), 0x10000u + 1024);
}

// The vector table at going resident lies where the kernel exchanges it: at the start of the
// EMS work page after the image's pages, or in a swap file's first kilobyte before the image.
// From inside a pop-up it is read and written there one vector at a time.
TEST_F(FirstImageTest, TheVectorTableLiesOnTheMediumBesideTheImage) {
    for (bool ems : {true, false}) {
        SetUp();
        HostSetEms(ems);
        for (uint16_t v = 0; v < 256; ++v) WriteKernel(MakeFar(0, uint16_t(v * 4)), MakeFar(uint16_t(0x1000 + v), uint16_t(v)));
        FarFill(Top(), 0, 16);
        ASSERT_TRUE(ChooseSwapMedium(Top(), Swap1, Swap2)) << ems;
        FarPtr expected = MakeFar(0x1000 + 0x21, 0x21);
        if (ems) {
            uint16_t handle = BlockRead<uint16_t>(offsetof(ManagerBlock, emsHandle));
            uint16_t pages = BlockRead<uint16_t>(offsetof(ManagerBlock, swapPages));
            EXPECT_EQ(pages, 0x10000 / EmsPageBytes + 1) << "the image's pages and the work page";
            ASSERT_EQ(EmsMapPage(0, uint16_t(pages - 1), handle), 0);
            FarPtr frame = MakeFar(BlockRead<uint16_t>(offsetof(ManagerBlock, emsPageFrame)), 0);
            EXPECT_EQ(ReadKernel<FarPtr>(FarAdvance(frame, 0x21 * 4)), expected);
        } else {
            std::vector<uint8_t> file = HostReadFile(Swap1);
            ASSERT_EQ(file.size(), 0x10000u + 1024);
            FarPtr stored;
            memcpy(&stored, &file[0x21 * 4], sizeof stored);
            EXPECT_EQ(stored, expected);
            // Inside a pop-up swap file 2 holds the table outside it.
            HostWriteFile(Swap2, file);
        }
        EXPECT_EQ(SwappedVector(0x21), expected) << ems;
        EXPECT_TRUE(SetSwappedVector(0x21, MakeFar(0x2222, 0x33))) << ems;
        EXPECT_EQ(SwappedVector(0x21), MakeFar(0x2222, 0x33)) << ems;
        EXPECT_EQ(SwappedVector(0x20), MakeFar(0x1000 + 0x20, 0x20)) << ems << ": its neighbours stay";
        if (!ems) {
            FileDelete(Swap2);
            EXPECT_TRUE(IsNil(SwappedVector(0x21))) << "a table that cannot be read is nil";
            EXPECT_FALSE(SetSwappedVector(0x21, MakeFar(0x2222, 0x33)));
        }
    }
}

// The first image's table is the one the first pop-up runs with: it holds the kernel's
// Ctrl-Break, Ctrl-C and critical-error handlers, while the shell's stay in force; the kernel
// keeps its fingerprint, which no other table shares.
TEST_F(FirstImageTest, TheFirstTableHoldsTheKernelsBreakHandlersAndItsFingerprintIsKept) {
    for (bool ems : {true, false}) {
        SetUp();
        HostSetEms(ems);
        auto shells = [](uint16_t v) { return MakeFar(uint16_t(0x1000 + v), uint16_t(v)); };
        for (uint16_t v = 0; v < 256; ++v) WriteKernel(MakeFar(0, uint16_t(v * 4)), shells(v));
        ASSERT_TRUE(ChooseSwapMedium(Top(), Swap1, Swap2)) << ems;
        // The stored table, laid out in memory where the test can read it.
        FarPtr stored = MakeFar(0x3000, 0);
        if (ems) {
            uint16_t handle = BlockRead<uint16_t>(offsetof(ManagerBlock, emsHandle));
            ASSERT_EQ(EmsMapPage(0, uint16_t(BlockRead<uint16_t>(offsetof(ManagerBlock, swapPages)) - 1), handle), 0);
            FarCopy(stored, MakeFar(BlockRead<uint16_t>(offsetof(ManagerBlock, emsPageFrame)), 0), SavedVectorTableBytes);
        } else {
            std::vector<uint8_t> file = HostReadFile(Swap1);
            ASSERT_GE(file.size(), size_t(SavedVectorTableBytes));
            FarCopyOut(stored, file.data(), SavedVectorTableBytes);
        }
        auto at = [](FarPtr table, uint8_t v) { return ReadKernel<FarPtr>(FarAdvance(table, uint16_t(v * 4))); };
        EXPECT_EQ(at(stored, 0x1B), KernelAddress(KernelSymbol::IretStub)) << ems;
        EXPECT_EQ(at(stored, 0x23), KernelAddress(KernelSymbol::IretStub)) << ems;
        EXPECT_EQ(at(stored, 0x24), KernelAddress(KernelSymbol::CriticalError)) << ems;
        for (uint16_t v = 0; v < 256; ++v) {
            if (v != 0x1B && v != 0x23 && v != 0x24) EXPECT_EQ(at(stored, uint8_t(v)), shells(v)) << ems << " " << v;
            EXPECT_EQ(at(MakeFar(0, 0), uint8_t(v)), shells(v)) << ems << ": the shell's handlers stay in force";
        }
        uint32_t kept = ReadKernel<uint32_t>(KernelAddress(KernelSymbol::TableFingerprint));
        EXPECT_EQ(VectorTableFingerprint(stored), kept) << ems;
        // A vector changed, or two vectors changing places, make another fingerprint.
        WriteKernel(FarAdvance(stored, 0x21 * 4), MakeFar(0x1021, 0x22));
        EXPECT_NE(VectorTableFingerprint(stored), kept) << ems;
        WriteKernel(FarAdvance(stored, 0x21 * 4), shells(0x22));
        WriteKernel(FarAdvance(stored, 0x22 * 4), shells(0x21));
        EXPECT_NE(VectorTableFingerprint(stored), kept) << ems;
    }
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
            expected += ": drive C: needs " + std::to_string(2 * (image + 1024) + 1) + " bytes free";
        }
        // The simulation has no terminate-and-stay-resident: with room, going resident fails
        // for that alone, and nothing blames the disk.
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_EQ(messages.texts.back(), expected) << c.freeBytes;
    }
}
}  // namespace
