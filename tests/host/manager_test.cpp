// The resident manager: pop-up definitions, hot key changes, the registry links, where DOS
// keeps its critical-error flag, going resident, and the unload rule with the removal by /U.
#include <gtest/gtest.h>
#include "platform/host/host_control.h"
#include "resident/dos_safety.h"
#include "resident/hook_chain.h"
#include "resident/multiplex.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/manager_internal.h"
#include "resident/registry.h"
#include "resident/swap_medium.h"
#include "platform/ems.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include <map>
#include <string>
#include <vector>

namespace {
void Procedure() {}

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
    RegisterModule(name);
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
        {false, 2 * (image + 1024), false, false},          // twice a swap file (vector table and image) is not enough
        {false, 2 * (image + 1024) + 512, true, false},     // a little more is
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
        if (!c.ems) {
            EXPECT_EQ(HostReadFile("C:\\CHRONEX1.$$$").size(), size_t(image + 1024));
        } else {
            EXPECT_EQ(BlockRead<uint16_t>(offsetof(ManagerBlock, swapPages)), 2) << "the image's page and the work page";
        }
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

namespace {
// A resident copy in the simulated PC, with a DOS that keeps an interrupt vector table, frees
// memory blocks and switches PSPs, so that the copy's own unload rule (CanUnload, over the
// saved vector table inside a pop-up) and the removal from outside by /U (RemoveResidentCopy,
// over the vectors in force) can both be watched.
class UnloadTest : public ::testing::Test {
protected:
    static constexpr uint16_t Environment = 0x0F00;
    static constexpr uint16_t HotKey = 0x0A14;

    std::map<uint8_t, FarPtr> vectors;   // the table in force
    std::vector<uint16_t> freed;         // blocks given to function 49h
    std::vector<uint16_t> freedGoingResident;
    std::vector<uint16_t> pspChanges;    // PSPs made current with function 50h
    uint16_t currentPsp = 0x5000;        // the /U run's own

    void SetUp() override {
        HostReset();
        HostSetEms(true);
        vectors.clear();
        currentPsp = 0x5000;
        HostSetInterruptHandler(0x21, [this](Registers& r) {
            switch (r.ah()) {
            case 0x25: vectors[r.al()] = MakeFar(r.ds, r.dx()); break;
            case 0x35: r.es = vectors[r.al()].segment; r.ebx = vectors[r.al()].offset; break;
            case 0x31: throw HostProgramExit{r.al()};
            case 0x49: freed.push_back(r.es); break;
            case 0x50: currentPsp = r.bx(); pspChanges.push_back(r.bx()); break;
            case 0x51: r.ebx = currentPsp; break;
            }
        });
        StartManager();
        uint16_t psp = ProgramSegmentPrefix();
        FarWrite16(MakeFar(psp, 0), 0x20CD);
        FarWrite16(MakeFar(psp, 2), uint16_t(psp + 0x9000));
        FarWrite16(MakeFar(psp, 0x2C), Environment);
        MemoryBlock(psp, psp);
        MemoryBlock(Environment, psp);
        ASSERT_TRUE(DefinePopupOnStack(HotKey, Procedure, Stack()));
        EnablePopups();
        RegisterModule(Name());
        try {
            GoResident(MinKeepParas(), 0, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$");
            ADD_FAILURE() << "did not go resident";
        } catch (const HostProgramExit&) {
        }
        freedGoingResident = freed;
        freed.clear();
        pspChanges.clear();
    }

    static ModuleName Name() {
        ModuleName name;
        name.Assign(ChronexModuleName);
        return name;
    }
    static void MemoryBlock(uint16_t segment, uint16_t owner) {
        FarWrite8(MakeFar(uint16_t(segment - 1), 0), 'M');
        FarWrite16(MakeFar(uint16_t(segment - 1), 1), owner);
    }
    static FarPtr Record() { return BlockField(offsetof(ManagerBlock, moduleRecord)); }
    static FarPtr Original(uint8_t vector) { return MakeFar(0x0070, uint16_t(vector * 4)); }
    // The copy's entry for the vector, as its hook list names it.
    static FarPtr Installed(uint8_t vector) {
        HookEntry hooks[MaxHooks];
        int count = ReadHookList(KernelSegment(), hooks);
        for (int i = 0; i < count; ++i)
            if (hooks[i].vector == vector) return hooks[i].entry;
        ADD_FAILURE() << "no entry for " << int(vector);
        return NilFar();
    }
    // A program loaded later, its handler at its own place for each vector.
    static FarPtr Foreign(uint8_t vector) { return MakeFar(0x7000, uint16_t(vector * 32)); }
    // A later program's entry with an interrupt-sharing header that chains to the handler.
    static FarPtr Neighbour(uint8_t vector, FarPtr next, uint16_t at = 0x7100) {
        FarPtr entry = MakeFar(at, uint16_t(vector * 32));
        IspHeader header{{ShortJump, 0x10}, next, IspSignature, 0, {ShortJump, 0}, {}};
        WriteKernel(entry, header);
        return entry;
    }
    template <typename T>
    static T Field(size_t offset) { return BlockRead<T>(offset); }

    // The copy's hooks as a test lays them out: these vectors hooked in front of their
    // original handlers, every other entry of the list not hooked.
    void Hooks(std::initializer_list<uint8_t> hooked) {
        HookEntry hooks[MaxHooks];
        int count = ReadHookList(KernelSegment(), hooks);
        for (int i = 0; i < count; ++i) {
            bool on = false;
            for (uint8_t v : hooked) on = on || v == hooks[i].vector;
            WriteKernel(FarAdvance(hooks[i].entry, IspNextOffset), on ? Original(hooks[i].vector) : NilFar());
        }
    }
    // The same handler in force outside the pop-up (the table at the start of the EMS work
    // page) and now (the live one).
    void InForce(uint8_t vector, FarPtr handler) {
        vectors[vector] = handler;
        WriteKernel(OutsideTable(vector), handler);
    }
    static FarPtr OutsideTable(uint8_t vector) {
        uint16_t handle = Field<uint16_t>(offsetof(ManagerBlock, emsHandle));
        EXPECT_EQ(EmsMapPage(0, uint16_t(Field<uint16_t>(offsetof(ManagerBlock, swapPages)) - 1), handle), 0);
        return MakeFar(Field<uint16_t>(offsetof(ManagerBlock, emsPageFrame)), uint16_t(vector * 4));
    }
};

TEST_F(UnloadTest, BothTheCopyAndUApplyOneUnloadRule) {
    // What each vector holds afterwards, and where the copy's entry was named before.
    struct Vector { uint8_t vector; FarPtr inForce; FarPtr afterRemoval; };
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> hooks;
        std::vector<Vector> vectors;
        bool ownUnload;   // inside a pop-up, over the table outside it
        bool removal;     // by /U from outside
        // Taken out of the middle of a chain, the copy leaves the header in front of it
        // naming its own next handler: each header and the next handler it names after that.
        std::vector<std::pair<FarPtr, FarPtr>> headersAfter = {};
    };
    const FarPtr ahead09 = Neighbour(0x09, Installed(0x09));
    const FarPtr outer09 = Neighbour(0x09, ahead09, 0x7200);
    const FarPtr ahead28 = Neighbour(0x28, Installed(0x28));
    const Case cases[] = {
        {"every hook still in front", {0x05, 0x09, 0x16},
         {{0x05, Installed(0x05), Original(0x05)}, {0x09, Installed(0x09), Original(0x09)}, {0x16, Installed(0x16), Original(0x16)}},
         true, true},
        {"int 05h hooked by a later program is ignored", {0x05, 0x09},
         {{0x05, Foreign(0x05), Original(0x05)}, {0x09, Installed(0x09), Original(0x09)}}, true, true},
        {"a later program without a header re-hooked int 09h", {0x05, 0x09, 0x16},
         {{0x05, Installed(0x05), Installed(0x05)}, {0x09, Foreign(0x09), Foreign(0x09)}, {0x16, Installed(0x16), Installed(0x16)}},
         false, false},
        {"a foreign handler on the last entry", {0x09, 0x16, 0x28},
         {{0x09, Installed(0x09), Installed(0x09)}, {0x16, Installed(0x16), Installed(0x16)}, {0x28, Foreign(0x28), Foreign(0x28)}},
         false, false},
        {"a later program with a header in front of int 09h", {0x09, 0x16},
         {{0x09, ahead09, ahead09}, {0x16, Installed(0x16), Original(0x16)}}, false, true,
         {{ahead09, Original(0x09)}}},
        {"two later programs with headers in front of int 09h, one in front of int 28h", {0x09, 0x28},
         {{0x09, outer09, outer09}, {0x28, ahead28, ahead28}}, false, true,
         {{outer09, ahead09}, {ahead09, Original(0x09)}, {ahead28, Original(0x28)}}},
        {"an entry not hooked is not looked at", {0x09},
         {{0x09, Installed(0x09), Original(0x09)}, {0x13, Foreign(0x13), Foreign(0x13)}}, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Hooks(c.hooks);
        Neighbour(0x09, Installed(0x09));
        Neighbour(0x09, MakeFar(0x7100, 0x09 * 32), 0x7200);
        Neighbour(0x28, Installed(0x28));
        for (const Vector& v : c.vectors) InForce(v.vector, v.inForce);
        EXPECT_EQ(CanUnload(), c.ownUnload) << c.what;

        EXPECT_EQ(RemoveResidentCopy(Record()), c.removal) << c.what;
        for (const Vector& v : c.vectors)
            EXPECT_EQ(vectors[v.vector], c.removal ? v.afterRemoval : v.inForce) << c.what << ", vector " << int(v.vector);
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, registered)), c.removal ? 0 : 1) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, popupsEnabled)), c.removal ? 0 : 1) << c.what;
        EXPECT_EQ(freed.size(), c.removal ? 1u : 0u) << c.what;
        for (auto [header, next] : c.headersAfter)
            EXPECT_EQ(ReadKernel<FarPtr>(FarAdvance(header, IspNextOffset)), next) << c.what;
    }
}

// A neighbour whose header is damaged anywhere a chain walk looks counts as a hooker without
// one: the removal is refused and no vector or header changes, not even the ones before it.
TEST_F(UnloadTest, ADamagedHeaderInFrontBlocksTheRemovalAndChangesNothing) {
    struct Damage { const char* what; size_t at; uint8_t value; } damages[] = {
        {"no jump over the header", 0, 0x90}, {"a jump of another length", 1, 0x12},
        {"no KB signature", 6, 0x00}, {"no reset jump", 9, 0xCB},
    };
    for (const Damage& d : damages) {
        SetUp();
        Hooks({0x08, 0x09});
        FarPtr ahead08 = Neighbour(0x08, Installed(0x08));
        FarPtr ahead09 = Neighbour(0x09, Installed(0x09));
        FarWrite8(FarAdvance(ahead09, d.at), d.value);
        InForce(0x08, ahead08);
        InForce(0x09, ahead09);
        EXPECT_FALSE(RemoveResidentCopy(Record())) << d.what;
        EXPECT_EQ(vectors[0x08], ahead08) << d.what;
        EXPECT_EQ(vectors[0x09], ahead09) << d.what;
        EXPECT_EQ(ReadKernel<FarPtr>(FarAdvance(ahead08, IspNextOffset)), Installed(0x08)) << d.what;
        EXPECT_EQ(ReadKernel<FarPtr>(FarAdvance(ahead09, IspNextOffset)), Installed(0x09)) << d.what;
        EXPECT_EQ(ReadKernel<FarPtr>(FarAdvance(Installed(0x08), IspNextOffset)), Original(0x08)) << d.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, registered)), 1) << d.what;
        EXPECT_TRUE(freed.empty()) << d.what;
    }
}

TEST_F(UnloadTest, GoingResidentGivesTheEnvironmentBack) {
    EXPECT_EQ(freedGoingResident, (std::vector<uint16_t>{Environment}));
    EXPECT_EQ(FarRead16(MakeFar(ProgramSegmentPrefix(), 0x2C)), 0) << "and the PSP names none";
}

TEST_F(UnloadTest, CanUnloadIsFalseBeforeGoingResident) {
    Hooks({0x09});
    InForce(0x09, Installed(0x09));
    GoResident(uint16_t(MinKeepParas() - 1), 0, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$");
    EXPECT_FALSE(CanUnload());
}

TEST_F(UnloadTest, RemovalFromOutsideGivesBackEverything) {
    for (bool ems : {true, false}) {
        SetUp();
        Hooks({0x09, 0x16});
        InForce(0x09, Installed(0x09));
        InForce(0x16, Installed(0x16));
        // Two neighbours in the registry, before and after this copy.
        FarPtr earlier = MakeFar(0x6000, 0x10), later = MakeFar(0x6100, 0x10);
        ModuleRecord neighbour{};
        neighbour.next = Record();
        FarCopyOut(earlier, &neighbour, sizeof neighbour);
        neighbour = ModuleRecord{};
        neighbour.previous = Record();
        FarCopyOut(later, &neighbour, sizeof neighbour);
        BlockWrite(offsetof(ManagerBlock, moduleRecord) + offsetof(ModuleRecord, previous), earlier);
        BlockWrite(offsetof(ManagerBlock, moduleRecord) + offsetof(ModuleRecord, next), later);
        uint16_t freePages = 0;
        if (!ems) {
            // As a copy that swaps to disk and lost swap file 1: only swap file 2 is left.
            EmsUnallocatedPages(freePages);
            BlockWrite(offsetof(ManagerBlock, emsChosen), uint8_t(0));
            BlockWrite(offsetof(ManagerBlock, diskChosen), uint8_t(1));
            const char names[2][68] = {"C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$"};
            BlockWrite(offsetof(ManagerBlock, swapFile1), names[0]);
            BlockWrite(offsetof(ManagerBlock, swapFile2), names[1]);
            HostWriteFile("C:\\CHRONEX2.$$$", {1, 2, 3});
        }

        ASSERT_TRUE(RemoveResidentCopy(Record())) << ems;
        EXPECT_EQ(vectors[0x09], Original(0x09));
        EXPECT_EQ(vectors[0x16], Original(0x16));
        EXPECT_EQ(ReadKernel<ModuleRecord>(earlier).next, later) << "the registry closes the gap";
        EXPECT_EQ(ReadKernel<ModuleRecord>(later).previous, earlier);
        EXPECT_EQ(pspChanges, (std::vector<uint16_t>{ProgramSegmentPrefix(), 0x5000}))
            << "handles are closed as the copy's, then the /U run's PSP is current again";
        EXPECT_EQ(freed, (std::vector<uint16_t>{ProgramSegmentPrefix()})) << "the environment went with going resident";
        uint16_t nowFree = 0;
        EmsUnallocatedPages(nowFree);
        if (ems) EXPECT_EQ(nowFree, 948) << "every EMS page is given back";
        else EXPECT_EQ(nowFree, freePages);
        EXPECT_FALSE(HostFileExists("C:\\CHRONEX1.$$$"));
        EXPECT_FALSE(HostFileExists("C:\\CHRONEX2.$$$"));
    }
}

TEST_F(UnloadTest, RemovalFromOutsideRefusesWhatIsNotSafe) {
    struct Case { const char* what; void (*spoil)(); } cases[] = {
        {"the copy is popped up", [] { BlockWrite(offsetof(ManagerBlock, inPopup), uint8_t(1)); }},
        {"its memory block has another owner", [] { MemoryBlock(ProgramSegmentPrefix(), 0x1234); }},
        {"no PSP before its kernel", [] { FarWrite16(MakeFar(ProgramSegmentPrefix(), 0), 0); }},
        {"the record lies outside its block", [] {
             BlockWrite(offsetof(ManagerBlock, moduleRecord) + offsetof(ModuleRecord, managerBlock),
                        MakeFar(KernelSegment(), 0x0100));
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        Hooks({0x09});
        InForce(0x09, Installed(0x09));
        c.spoil();
        EXPECT_FALSE(RemoveResidentCopy(Record())) << c.what;
        EXPECT_EQ(vectors[0x09], Installed(0x09)) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, registered)), 1) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, popupsEnabled)), 1) << c.what;
        EXPECT_TRUE(freed.empty()) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, swappingActive)), 1) << c.what;
    }
}

// On the host the remote call never runs the copy's command, as when its image is lost.
TEST_F(UnloadTest, UFallsBackToRemovalWhenTheCopyCannotUnloadItself) {
    Hooks({0x09});
    InForce(0x09, Installed(0x09));
    EXPECT_EQ(UnloadResidentCopy(Record()), UnloadOutcome::Unloaded);
    EXPECT_EQ(vectors[0x09], Original(0x09));
    EXPECT_EQ(freed, (std::vector<uint16_t>{ProgramSegmentPrefix()}));
}

// A copy that answers on its multiplex number is asked there first; what /U does next follows
// its answer to the uninstall call.
TEST_F(UnloadTest, UFollowsTheCopysAnswerToTheUninstallCall) {
    struct Case { const char* what; uint8_t answer; UnloadOutcome outcome; bool removedFromOutside; } cases[] = {
        {"it unloaded itself", MultiplexAnswer::Uninstalled, UnloadOutcome::Unloaded, false},
        {"not safe now: popped up or DOS busy", MultiplexAnswer::NotSafeNow, UnloadOutcome::Busy, false},
        {"it could not: removed from outside", MultiplexAnswer::UninstallFailed, UnloadOutcome::Unloaded, true},
        {"an answer AMIS does not give for 02h", 0x42, UnloadOutcome::Unloaded, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Hooks({0x09, 0x2D});
        InForce(0x09, Installed(0x09));
        InForce(0x2D, Installed(0x2D));
        constexpr uint8_t Number = 0x37;
        BlockWrite(offsetof(ManagerBlock, multiplexNumber), Number);
        FarPtr signature = MakeFar(KernelSegment(), 0x1F00);
        FarCopyOut(signature, MultiplexSignature, sizeof MultiplexSignature);
        int uninstallCalls = 0;
        HostSetInterruptHandler(0x2D, [&](Registers& r) {
            if (r.ah() != Number) return;
            if (r.al() == MultiplexCall::InstallCheck) {
                r.eax = 0x37FF;
                r.edx = signature.segment;
                r.edi = signature.offset;
            } else if (r.al() == MultiplexCall::Uninstall) {
                ++uninstallCalls;
                r.eax = uint32_t(Number << 8 | c.answer);
            }
        });
        EXPECT_EQ(UnloadResidentCopy(Record()), c.outcome) << c.what;
        EXPECT_EQ(uninstallCalls, 1) << c.what;
        EXPECT_EQ(vectors[0x09], c.removedFromOutside ? Original(0x09) : Installed(0x09)) << c.what;
        EXPECT_EQ(vectors[0x2D], c.removedFromOutside ? Original(0x2D) : Installed(0x2D)) << c.what;
        EXPECT_EQ(freed.size(), c.removedFromOutside ? 1u : 0u) << c.what;
    }
}

// While a pop-up of the copy runs its remote entry refuses (the host's remote call never runs
// the command either): /U is told the copy is busy, and nothing of it is taken apart.
TEST_F(UnloadTest, UIsToldTheCopyIsBusyWhileAPopupRuns) {
    Hooks({0x09});
    InForce(0x09, Installed(0x09));
    BlockWrite(offsetof(ManagerBlock, inPopup), uint8_t(1));
    EXPECT_EQ(UnloadResidentCopy(Record()), UnloadOutcome::Busy);
    EXPECT_EQ(vectors[0x09], Installed(0x09));
    EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, registered)), 1);
    EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, popupsEnabled)), 1);
    EXPECT_TRUE(freed.empty());
    BlockWrite(offsetof(ManagerBlock, inPopup), uint8_t(0));
    EXPECT_EQ(UnloadResidentCopy(Record()), UnloadOutcome::Unloaded) << "once the pop-up has ended";
}

// Taken apart in the middle of a lapse tone, the copy's timer handler would never end it: the
// speaker bits go back as they were before the tone.
TEST_F(UnloadTest, RemovalFromOutsideEndsALapseToneItCutsShort) {
    for (uint8_t before : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SetUp();
        Hooks({0x09});
        InForce(0x09, Installed(0x09));
        PutSpeakerBits(3);   // the tone sounds
        BlockWrite(offsetof(ManagerBlock, toneTicks), uint8_t(1));
        BlockWrite(offsetof(ManagerBlock, toneSpeakerBits), before);
        ASSERT_TRUE(RemoveResidentCopy(Record()));
        EXPECT_EQ(HostSpeakerBits(), before);
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, toneTicks)), 0);
    }
    SetUp();   // no tone: the speaker is left alone
    Hooks({0x09});
    InForce(0x09, Installed(0x09));
    PutSpeakerBits(3);
    BlockWrite(offsetof(ManagerBlock, toneSpeakerBits), uint8_t(0));
    ASSERT_TRUE(RemoveResidentCopy(Record()));
    EXPECT_EQ(HostSpeakerBits(), 3);
}

TEST_F(UnloadTest, EndingInsideAPopupUnloadsOrSwitchesOff) {
    struct Case { const char* what; FarPtr inForce; bool unloads; } cases[] = {
        {"nothing in front of the copy", Installed(0x09), true},
        {"a later program hooked int 09h", Foreign(0x09), false},
    };
    for (const Case& c : cases) {
        SetUp();
        Hooks({0x09});
        InForce(0x09, c.inForce);
        BlockWrite(offsetof(ManagerBlock, inPopup), uint8_t(1));
        try {
            ExitProgram(1);
            ADD_FAILURE() << c.what << ": the program ended";
        } catch (const ReturnContext&) {
            // The pop-up goes on at the kernel's return context; the program resumes.
        }
        BlockWrite(offsetof(ManagerBlock, inPopup), uint8_t(0));   // as the kernel ends the pop-up
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, unloadRequested)), c.unloads ? 1 : 0) << c.what;
        // The table the swap-out puts in force skips the copy: int 09h goes to its first handler.
        EXPECT_EQ(ReadKernel<FarPtr>(OutsideTable(0x09)), c.unloads ? Original(0x09) : c.inForce) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, registered)), c.unloads ? 0 : 1)
            << c.what << ": a switched-off copy stays registered";
        if (c.unloads) continue;
        // What the kernel looks at: no pop-up on the hot key, so the key goes on to the
        // program below, and no remote pop-up, so the remote entry returns at once.
        EXPECT_EQ(PopupOn(HotKey & 0xFF), 0) << c.what;
        EXPECT_EQ(Field<uint8_t>(offsetof(ManagerBlock, remotePopup)), 0) << c.what;
        // /U still finds it: while the later hook stands in front it is refused, once that
        // program has gone it is removed.
        EXPECT_EQ(UnloadResidentCopy(Record()), UnloadOutcome::Refused) << c.what;
        InForce(0x09, Installed(0x09));
        EXPECT_EQ(UnloadResidentCopy(Record()), UnloadOutcome::Unloaded) << c.what;
        EXPECT_EQ(vectors[0x09], Original(0x09)) << c.what;
    }
}
}  // namespace

extern "C" void DispatchPopup();

namespace {
// What DOS keeps for the running program, as a simulated DOS answers functions 1Ah, 2Fh, 33h,
// 25h and 35h.
struct DosState {
    FarPtr dta;
    uint8_t breakChecking = 0;
    std::map<uint8_t, FarPtr> vectors;
};
DosState dos, seenInPopup;
void RecordingPopup() { seenInPopup = dos; }

void SimulateDosState() {
    HostSetInterruptHandler(0x21, [](Registers& r) {
        switch (r.ah()) {
        case 0x1A: dos.dta = MakeFar(r.ds, r.dx()); break;
        case 0x2F: r.es = dos.dta.segment; r.ebx = dos.dta.offset; break;
        case 0x33:
            if (r.al() == 0) r.edx = dos.breakChecking;
            else dos.breakChecking = uint8_t(r.dx());
            break;
        case 0x25: dos.vectors[r.al()] = MakeFar(r.ds, r.dx()); break;
        case 0x35: r.es = dos.vectors[r.al()].segment; r.ebx = dos.vectors[r.al()].offset; break;
        }
    });
}

// The pop-up side, not the kernel, sets the program's own DTA, vectors 34h..3Eh, 02h, 75h and
// 3Fh, and no Ctrl-Break checking for the procedure, and puts the interrupted program's DTA
// and Ctrl-Break checking back when it returns.
TEST(PopupDosStateTest, ThePopupRunsInTheProgramsDosStateAndGivesTheInterruptedOneBack) {
    HostReset();
    // An earlier test in the same process may have saved vector 3Fh already.
    Manager = ManagerState{};
    dos = DosState{};
    seenInPopup = DosState{};
    SimulateDosState();
    dos.dta = MakeFar(0x3000, 0x0080);
    for (uint8_t v : {0x34, 0x3E, 0x02, 0x75, 0x3F}) dos.vectors[v] = MakeFar(0x3000, v);
    StartManager();
    ASSERT_TRUE(DefinePopupOnStack(0x0A14, RecordingPopup, Stack()));
    EnablePopups();

    // Another program was interrupted: its DTA, Ctrl-Break checking on, its own vectors.
    dos.dta = MakeFar(0x5000, 0x0080);
    dos.breakChecking = 1;
    for (uint8_t v : {0x34, 0x3E, 0x02, 0x75, 0x3F}) dos.vectors[v] = MakeFar(0x5000, v);
    BlockWrite(offsetof(ManagerBlock, currentPopupIndex), uint16_t(0));   // pop-up 1
    DispatchPopup();

    EXPECT_EQ(seenInPopup.dta, MakeFar(0x3000, 0x0080));
    EXPECT_EQ(seenInPopup.breakChecking, 0);
    for (uint8_t v : {0x34, 0x3E, 0x02, 0x75, 0x3F}) EXPECT_EQ(seenInPopup.vectors[v], MakeFar(0x3000, v)) << int(v);
    EXPECT_EQ(dos.dta, MakeFar(0x5000, 0x0080)) << "the interrupted program's DTA is back";
    EXPECT_EQ(dos.breakChecking, 1) << "and its Ctrl-Break checking";
}
}  // namespace

namespace {
// Going resident into an upper block, in a simulated DOS that hands out one at D001h: the
// kernel moves there and everything that names its segment follows it; when going resident
// fails afterwards, all of it comes back low and the block is given back.
class UpperResidentTest : public ::testing::Test {
protected:
    static constexpr uint16_t Upper = 0xD001;
    std::vector<uint16_t> freed, createdPsps;
    uint16_t strategy = 0x0001, link = 0;
    uint16_t endedWith = 0;

    void SetUp() override {
        HostReset();
        Manager = ManagerState{};   // hooks, as a fresh run of the program takes them
        HostSetEms(true);
        HostSetInterruptHandler(0x21, [this](Registers& r) {
            r.flags = 0;
            switch (r.ah()) {
            // The vector table in simulated memory, as DOS keeps it.
            case 0x25: WriteKernel(Vector(r.al()), MakeFar(r.ds, r.dx())); break;
            case 0x35: r.es = ReadKernel<FarPtr>(Vector(r.al())).segment; r.ebx = ReadKernel<FarPtr>(Vector(r.al())).offset; break;
            case 0x31: case 0x4C: endedWith = r.ax(); throw HostProgramExit{r.al()};
            case 0x48: r.eax = Upper; FarWrite8(MakeFar(Upper - 1, 0), 'M'); break;
            case 0x49: freed.push_back(r.es); break;
            case 0x55: createdPsps.push_back(r.dx()); FarWrite16(MakeFar(r.dx(), 0), 0x20CD); break;
            case 0x58:
                if (r.al() == 0) r.eax = strategy;
                if (r.al() == 1) strategy = r.bx();
                if (r.al() == 2) r.eax = link;
                if (r.al() == 3) link = r.bx();
                break;
            }
        });
        StartManager();
        uint16_t psp = ProgramSegmentPrefix();
        FarWrite16(MakeFar(psp, 2), uint16_t(psp + 0x9000));
        ASSERT_TRUE(DefinePopupOnStack(0x0A14, Procedure, Stack()));
        EnablePopups();
        ModuleName name;
        name.Assign(ChronexModuleName);
        RegisterModule(name);
    }
    bool GoResidentUp() {
        try {
            GoResident(MinKeepParas(), 0, "C:\\CHRONEX1.$$$", "C:\\CHRONEX2.$$$", ResidentHome::UpperIfOffered);
        } catch (const HostProgramExit&) {
            return true;
        }
        return false;
    }
    static FarPtr Record() { return BlockField(offsetof(ManagerBlock, moduleRecord)); }
    static FarPtr Vector(uint8_t vector) { return MakeFar(0, uint16_t(vector * 4)); }
    static FarPtr InForce(uint8_t vector) { return ReadKernel<FarPtr>(Vector(vector)); }
};

TEST_F(UpperResidentTest, EverythingThatNamesTheKernelFollowsItIntoTheUpperBlock) {
    const uint16_t psp = ProgramSegmentPrefix(), kernel = Upper + KernelPspParas;
    ASSERT_TRUE(GoResidentUp());
    EXPECT_EQ(endedWith, 0x4C00) << "the program ends: nothing stays low";
    EXPECT_EQ(KernelSegment(), kernel);
    EXPECT_EQ(createdPsps, (std::vector<uint16_t>{Upper})) << "DOS makes the upper PSP";
    EXPECT_EQ(FarRead16(MakeFar(Upper - 1, 1)), Upper) << "the block owns itself";
    char name[9] = {};
    FarCopyIn(name, MakeFar(Upper - 1, 8), 8);
    EXPECT_STREQ(name, "CHRONEX");
    EXPECT_EQ(strategy, 0x0001);
    EXPECT_EQ(link, 0);
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(kernel, hooks);
    for (int i = 0; i < count - 1; ++i) EXPECT_EQ(InForce(hooks[i].vector), MakeFar(kernel, hooks[i].entry.offset));
    ModuleRecord record = ReadKernel<ModuleRecord>(Record());
    EXPECT_EQ(record.managerBlock.segment, kernel);
    EXPECT_EQ(record.name.segment, kernel);
    EXPECT_EQ(record.remoteEntry.segment, kernel);
    EXPECT_EQ(ReadKernel<uint16_t>(KernelAddress(KernelSymbol::ProgramPsp)), Upper) << "the PSP the pop-ups make current";
    FarPtr breakHandlers[3];
    FarCopyIn(breakHandlers, KernelAddress(KernelSymbol::BreakVectors), sizeof breakHandlers);
    for (FarPtr handler : breakHandlers) EXPECT_EQ(handler.segment, kernel);
    // The region begins where the low memory left behind does, and a pop-up patches the
    // header below it, as owned by the upper PSP.
    EXPECT_LE(BlockRead<uint16_t>(offsetof(ManagerBlock, regionSegment)), psp);
    EXPECT_EQ(BlockRead<uint16_t>(offsetof(ManagerBlock, regionHeader)),
              BlockRead<uint16_t>(offsetof(ManagerBlock, regionSegment)) - 1);
    EXPECT_EQ(BlockRead<uint16_t>(offsetof(ManagerBlock, regionOwnerWhileIn)), Upper);
    ResidentCopyFacts facts = ReadResidentCopyFacts(Record());
    EXPECT_EQ(facts.upperSegment, Upper);
}

TEST_F(UpperResidentTest, WhenGoingResidentFailsAfterTheMoveEverythingComesBackLow) {
    const uint16_t psp = ProgramSegmentPrefix(), low = psp + KernelPspParas;
    HostSetEms(false);
    HostSetFreeBytes(1000);   // no room for the swap files either
    EXPECT_FALSE(GoResidentUp());
    EXPECT_EQ(KernelSegment(), low);
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(low, hooks);
    for (int i = 0; i < count - 1; ++i) EXPECT_EQ(InForce(hooks[i].vector), MakeFar(low, hooks[i].entry.offset));
    EXPECT_EQ(ReadKernel<ModuleRecord>(Record()).managerBlock.segment, low);
    EXPECT_EQ(ReadKernel<uint16_t>(KernelAddress(KernelSymbol::ProgramPsp)), psp);
    EXPECT_EQ(freed, (std::vector<uint16_t>{Upper})) << "the upper block is given back";
    EXPECT_EQ(BlockRead<uint16_t>(offsetof(ManagerBlock, regionSegment)), low + KernelParas());
    EXPECT_EQ(BlockRead<uint16_t>(offsetof(ManagerBlock, regionHeader)), psp - 1);
}
}  // namespace
