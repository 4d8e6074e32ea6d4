// The resident manager's tables: pop-up definitions, hot key changes, the registry links,
// and where DOS keeps its critical-error flag.
#include <gtest/gtest.h>
#include "platform/host/host_control.h"
#include "resident/dos_safety.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/swap_medium.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"
#include <string>

namespace {
void Procedure() {}

uint8_t PopupOn(int scan) { return ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, hotKeyPopup) + scan)); }
uint8_t ShiftOn(int scan) { return ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, hotKeyShift) + scan)); }
FarPtr Stack() { return MakeFar(0x2000, 0x8000); }

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

TEST_F(ManagerTest, DefinePopupRefusesInvalidAndTakenScanCodes) {
    EXPECT_FALSE(DefinePopupOnStack(0x0A00, Procedure, Stack())) << "scan code 0";
    EXPECT_FALSE(DefinePopupOnStack(0x0A59, Procedure, Stack())) << "scan code 89";
    EXPECT_TRUE(DefinePopupOnStack(0x0A14, Procedure, Stack()));
    EXPECT_EQ(PopupOn(0x14), 1);
    EXPECT_EQ(ShiftOn(0x14), 0x0A);
    EXPECT_FALSE(DefinePopupOnStack(0x0414, Procedure, Stack())) << "same scan code, other shift";
    EXPECT_TRUE(DefinePopupOnStack(0x0858, Procedure, Stack())) << "scan code 88 is valid";
}

TEST_F(ManagerTest, ANinthPopupFails) {
    for (int scan = 1; scan <= 8; ++scan) ASSERT_TRUE(DefinePopupOnStack(uint16_t(0x0800 | scan), Procedure, Stack()));
    EXPECT_FALSE(DefinePopupOnStack(0x0809, Procedure, Stack()));
}

TEST_F(ManagerTest, ChangeHotKeyMovesThePopup) {
    ASSERT_TRUE(DefinePopupOnStack(0x0A14, Procedure, Stack()));
    ASSERT_TRUE(DefinePopupOnStack(0x0825, Procedure, Stack()));
    EXPECT_FALSE(ChangeHotKey(0x0A14, 0x0825)) << "the new scan code carries another pop-up";
    EXPECT_FALSE(ChangeHotKey(0x0A14, 0x0800)) << "new scan code 0";
    EXPECT_FALSE(ChangeHotKey(0x0A3B, 0x0A3C)) << "no pop-up on the old scan code";
    EXPECT_FALSE(ChangeHotKey(0x0A00, 0x083B)) << "old scan code 0";

    EXPECT_TRUE(ChangeHotKey(0x0014, 0x083B)) << "only the old key's scan code counts";
    EXPECT_EQ(PopupOn(0x14), 0);
    EXPECT_EQ(ShiftOn(0x14), 0);
    EXPECT_EQ(PopupOn(0x3B), 1);
    EXPECT_EQ(ShiftOn(0x3B), 0x08);

    EXPECT_TRUE(ChangeHotKey(0x083B, 0x0C3B)) << "same scan code, new shift state";
    EXPECT_EQ(PopupOn(0x3B), 1);
    EXPECT_EQ(ShiftOn(0x3B), 0x0C);
}

TEST_F(ManagerTest, RegisteringLinksTheRecordAndCutsTheName) {
    ModuleName name;
    name.Assign("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    RegisterModule(name, UnloadCommand);
    ModuleRecord record = ReadKernel<ModuleRecord>(BlockField(offsetof(ManagerBlock, moduleRecord)));
    EXPECT_EQ(record.version, 0x0400);
    EXPECT_TRUE(IsNil(record.previous));
    EXPECT_TRUE(IsNil(record.next));
    EXPECT_EQ(record.remoteEntry, KernelAddress(KernelSymbol::RemoteEntry));
    EXPECT_EQ(record.managerBlock, KernelAddress(KernelSymbol::ManagerBlock));
    ModuleName stored = ReadKernel<ModuleName>(record.name);
    EXPECT_EQ(stored.Length(), 20) << "a module name holds at most 20 characters";
    EXPECT_EQ(ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, remotePopup))), 1);
    UnlinkModule();
    EXPECT_EQ(ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, registered))), 0);
}

TEST(CriticalErrorFlag, FollowsTheDosVersion) {
    const FarPtr inDos = MakeFar(0x0070, 0x0300);
    struct Case { uint16_t version; FarPtr expected; bool testedWhenIdle; } cases[] = {
        {0x0136, NilFar(), true},
        {0x0200, MakeFar(0x0070, 0x0301), true},
        {0x0300, MakeFar(0x0070, 0x0300 - 0x01AA), true},
        {0x0305, inDos, false},
        {0x030A, MakeFar(0x0070, 0x02FF), true},
        {0x0500, MakeFar(0x0070, 0x02FF), true},
        // DOS 6 keeps the flag before InDOS too: a pop-up must not start at its
        // "Abort, Retry, Fail?" prompt.
        {0x0600, MakeFar(0x0070, 0x02FF), true},
        {0x0700, MakeFar(0x0070, 0x02FF), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CriticalErrorFlagAddress(inDos, c.version), c.expected) << std::hex << c.version;
        EXPECT_EQ(CriticalFlagTestedWhenIdle(c.version), c.testedWhenIdle) << std::hex << c.version;
    }
    EXPECT_EQ(CriticalErrorFlagAddress(MakeFar(0x0070, 0x019C), 0x0300), MakeFar(0x0070, 0x019B))
        << "DOS 3.00 with InDOS at 019Ch";
}
}  // namespace

namespace {
class GoingResidentTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KernelInit();
        // The simulated PSP says memory ends 0x9000 paragraphs above it.
        FarWrite16(MakeFar(ProgramSegmentPrefix(), 2), uint16_t(ProgramSegmentPrefix() + 0x9000));
    }
    uint16_t Kept() { return BlockRead<uint16_t>(offsetof(ManagerBlock, keptParas)); }
};

TEST_F(GoingResidentTest, KeepSizesOutsideTheBoundsChangeNothing) {
    uint16_t low = MinKeepParas(), high = MaxKeepParas();
    ASSERT_LT(low, high);
    uint16_t keptBefore = Kept(), heapEnd = HeapEndSegment();
    for (uint16_t keep : {uint16_t(low - 1), uint16_t(high + 1)}) {
        GoResident(keep, 0, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$");
        EXPECT_EQ(Kept(), keptBefore) << keep;
        EXPECT_EQ(HeapEndSegment(), heapEnd) << keep;
    }
    for (uint16_t keep : {low, high}) {
        GoResident(keep, 0, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$");
        EXPECT_EQ(Kept(), keep) << "a keep size equal to a bound is accepted";
        EXPECT_EQ(HeapEndSegment(), heapEnd) << "a failed medium choice gives the heap back";
    }
}

// DOS function 36h reporting this many free bytes (sectors of 512, one per cluster).
void DiskWithFreeBytes(uint32_t bytes) {
    HostSetInterruptHandler(0x21, [bytes](Registers& r) {
        if (r.ah() != 0x36) return;
        r.eax = 1;
        r.ecx = 512;
        r.ebx = bytes / 512;
    });
}

TEST_F(GoingResidentTest, EmsComesFirstThenADiskWithRoomForTwoImages) {
    FarPtr top = MakeFar(uint16_t(KernelSegment() + KernelParas() + 0x100), 0);   // 4 KB swapped
    const int32_t image = 0x1000;
    struct Case { bool ems; uint32_t freeBytes; bool chosen; bool emsChosen; } cases[] = {
        {true, 0, true, true},
        {false, 2 * image, false, false},          // exactly twice the image is not enough
        {false, 2 * image + 512, true, false},     // a little more is
    };
    for (const Case& c : cases) {
        SetUp();
        HostSetEms(c.ems);
        DiskWithFreeBytes(c.freeBytes);
        EXPECT_EQ(ChooseSwapMedium(top, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$"), c.chosen) << c.freeBytes;
        EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, emsChosen)), c.emsChosen ? 1 : 0);
        if (!c.chosen) continue;
        EXPECT_EQ(BlockRead<int32_t>(offsetof(ManagerBlock, swapBytes)), image);
        EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, swappingActive)), 1) << "the first image is written";
        if (!c.ems) EXPECT_EQ(HostReadFile("C:\\CHRONEX1.$$$").size(), size_t(image));
    }
}

TEST_F(GoingResidentTest, SwapFileNamesLongerThanSixtySevenCharactersAreRefused) {
    FarPtr top = MakeFar(uint16_t(KernelSegment() + KernelParas() + 0x100), 0);
    DiskWithFreeBytes(1u << 20);
    std::string longest = "C:\\" + std::string(60, 'A') + ".$$$";   // 67 characters
    ASSERT_EQ(longest.size(), 67u);
    std::string tooLong = "C:\\" + std::string(61, 'A') + ".$$$";
    EXPECT_FALSE(ChooseSwapMedium(top, tooLong.c_str(), "C:\\CHRONEX2.$$$"));
    EXPECT_FALSE(ChooseSwapMedium(top, "", "C:\\CHRONEX2.$$$"));
    EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, diskChosen)), 0);
    EXPECT_TRUE(ChooseSwapMedium(top, longest.c_str(), "C:\\CHRONEX2.$$$")) << "67 characters are accepted";
}

TEST_F(GoingResidentTest, AFirstImageThatCannotBeWrittenEndsTheProgram) {
    FarPtr top = MakeFar(uint16_t(KernelSegment() + KernelParas() + 0x100), 0);
    DiskWithFreeBytes(1u << 20);
    HostFailFileOperation(4, 5);   // swap file 2 goes, swap file 1's attributes go, its creation fails
    try {
        ChooseSwapMedium(top, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$");
        FAIL() << "the program goes on";
    } catch (const HostProgramExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_NE(HostStandardOutput().find("Error attempting to swap memory - program aborting"), std::string::npos);
}
}  // namespace
