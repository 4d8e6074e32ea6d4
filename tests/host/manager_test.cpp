// The resident manager's tables: pop-up definitions, hot key changes, the registry links,
// and where DOS keeps its critical-error flag.
#include <gtest/gtest.h>
#include "platform/host/host_control.h"
#include "resident/dos_safety.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"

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
