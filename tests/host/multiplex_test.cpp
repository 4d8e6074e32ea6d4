// The alternate multiplex interface: the signature, the hot key list as AMIS encodes the key
// the keyboard handler tests, the hook list and its headers, choosing a number among other
// programs' answers, and what /U makes of the copy's answer to the uninstall call.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/runtime.h"
#include "resident/copy_search.h"
#include "resident/hook_chain.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/manager_internal.h"
#include "resident/multiplex.h"

namespace {
TEST(MultiplexSignature, NamesManufacturerAndProductThenTheVersion) {
    EXPECT_EQ(std::string(MultiplexSignature, MultiplexIdBytes), "CHRONEX CHRONEX ");
    std::string description(MultiplexSignature + MultiplexIdBytes);
    EXPECT_LE(description.size() + 1, 64u) << "ASCIZ, at most 64 bytes";
    char version[8];
    std::snprintf(version, sizeof version, "%d.%d", MultiplexVersion >> 8, MultiplexVersion & 0xFF);
    EXPECT_NE(description.find(version), std::string::npos) << description;
}

// The keyboard handler takes a key when the low four bits of 0040:0017 equal the mask
// exactly: the mask's bits are required, the other three disallowed, and a disallowed Ctrl or
// Alt (either side) takes both sides' bits with it.
TEST(MultiplexHotKeyList, EncodesTheShiftTestOfTheKeyboardHandler) {
    struct Case { uint16_t hotKey; uint16_t required, disallowed; } cases[] = {
        {0x0A14, 0x000A, 0x0505},   // Alt + left Shift + T
        {0x0C25, 0x000C, 0x0003},   // Ctrl + Alt + K
        {0x083B, 0x0008, 0x0507},   // Alt + F1
        {0x0503, 0x0005, 0x0A0A},   // Ctrl + right Shift + 2
    };
    for (const Case& c : cases) {
        MultiplexHotKeys list = HotKeyListFor(c.hotKey);
        EXPECT_EQ(list.checkingType, CheckedBeforeChainingInt09) << std::hex << c.hotKey;
        EXPECT_EQ(list.count, 1) << std::hex << c.hotKey;
        EXPECT_EQ(list.scanCode, c.hotKey & 0xFF) << std::hex << c.hotKey;
        EXPECT_EQ(list.requiredShift, c.required) << std::hex << c.hotKey;
        EXPECT_EQ(list.disallowedShift, c.disallowed) << std::hex << c.hotKey;
        EXPECT_EQ(list.flags, 0) << "swallowed: chained neither before nor after";
    }
    EXPECT_EQ(HotKeyListFor(0).count, 0) << "no hot key, no entry";
}

// A simulated DOS with a vector table, and int 2Dh owners a test lays out: each number's
// answer to the install check.
class MultiplexTest : public ::testing::Test {
protected:
    std::map<uint8_t, FarPtr> vectors;
    struct Owner { uint8_t al; FarPtr signature; };
    std::map<uint8_t, Owner> owners;
    int installChecks = 0;
    uint8_t dosMajor = 5;

    void SetUp() override {
        HostReset();
        Manager = ManagerState{};   // hooks, as a fresh run of the program takes them
        HostSetDosVersion(dosMajor, 0);
        vectors.clear();
        owners.clear();
        HostSetInterruptHandler(0x21, [this](Registers& r) {
            if (r.ah() == 0x25) vectors[r.al()] = MakeFar(r.ds, r.dx());
            if (r.ah() == 0x35) {
                r.es = vectors[r.al()].segment;
                r.ebx = vectors[r.al()].offset;
            }
        });
        HostSetInterruptHandler(0x2D, [this](Registers& r) {
            if (r.al() != 0) return;
            ++installChecks;
            auto owner = owners.find(r.ah());
            if (owner == owners.end()) return;
            r.eax = (r.eax & ~0xFFu) | owner->second.al;
            r.edx = owner->second.signature.segment;
            r.edi = owner->second.signature.offset;
        });
        vectors[0x2D] = MakeFar(0xF000, 0x1234);   // something answers int 2Dh
        StartManager();
    }
    static FarPtr Signature(uint16_t segment, const char* text) {
        FarPtr at = MakeFar(segment, 0x0100);
        FarCopyOut(at, text, uint16_t(std::strlen(text) + 1));
        return at;
    }
    HookEntry MultiplexEntry() {
        HookEntry hooks[MaxHooks];
        int count = ReadHookList(KernelSegment(), hooks);
        return hooks[count - 1];
    }
};

TEST_F(MultiplexTest, TheHookListEndsWith2DhAndEveryEntryIsAWellFormedHeader) {
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    ASSERT_GE(count, 2);
    EXPECT_EQ(hooks[count - 1].vector, MultiplexInterrupt);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(WellFormedHeader(hooks[i].entry)) << int(hooks[i].vector);
        // Under DOS 5 every entry before 2Dh is hooked at start; 2Dh only once installing.
        EXPECT_EQ(EntryHooked(hooks[i]), hooks[i].vector != MultiplexInterrupt) << int(hooks[i].vector);
        if (hooks[i].vector != MultiplexInterrupt) {
            EXPECT_EQ(vectors[hooks[i].vector], hooks[i].entry);
        }
        EXPECT_NE(hooks[i].vector, 0x10) << "10h, 14h and 17h only under DOS 10 and later";
    }
}

TEST_F(MultiplexTest, UnderDos10TheListKeeps10h14hAnd17hBefore2Dh) {
    dosMajor = 10;
    SetUp();
    HookEntry hooks[MaxHooks];
    int count = ReadHookList(KernelSegment(), hooks);
    ASSERT_EQ(count, MaxHooks);
    EXPECT_EQ(hooks[count - 1].vector, MultiplexInterrupt);
    for (uint8_t vector : {0x10, 0x14, 0x17}) EXPECT_EQ(vectors[vector].segment, KernelSegment()) << int(vector);
}

TEST_F(MultiplexTest, TheFirstFreeNumberAfterOthersAndGarbage) {
    owners[0] = {0xFF, Signature(0x6000, "OTHERCO OTHERTSR some program")};
    owners[1] = {0xFF, MakeFar(0x0000, 0x0040)};   // a garbage signature: the vector table
    owners[2] = {0x5A, NilFar()};                  // neither free nor an answer AMIS knows
    ASSERT_EQ(HookMultiplex(), MultiplexResult::Hooked);
    EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, multiplexNumber)), 3);
    EXPECT_EQ(vectors[0x2D], MultiplexEntry().entry);
    EXPECT_EQ(NextHandler(MultiplexEntry()), MakeFar(0xF000, 0x1234)) << "the previous handler is chained";
    EXPECT_EQ(installChecks, 256) << "every number is asked before one is taken";
}

TEST_F(MultiplexTest, ACopyThatAnswersAlreadyIsFoundOnAnyNumber) {
    owners[0] = {0xFF, Signature(0x6000, "OTHERCO OTHERTSR")};
    owners[200] = {0xFF, Signature(0x6100, MultiplexSignature)};
    EXPECT_EQ(HookMultiplex(), MultiplexResult::AlreadyInstalled);
    EXPECT_EQ(vectors[0x2D], MakeFar(0xF000, 0x1234)) << "nothing hooked";
    EXPECT_FALSE(EntryHooked(MultiplexEntry()));
    // The same manufacturer with another product is another program.
    owners[200] = {0xFF, Signature(0x6100, "CHRONEX CHRONTST")};
    EXPECT_EQ(HookMultiplex(), MultiplexResult::Hooked);
}

TEST_F(MultiplexTest, WithAll256NumbersTakenNothingIsHooked) {
    for (int n = 0; n < 256; ++n) owners[uint8_t(n)] = {0xFF, Signature(0x6000, "OTHERCO FULLMUX ")};
    EXPECT_EQ(HookMultiplex(), MultiplexResult::NoFreeNumber);
    EXPECT_EQ(vectors[0x2D], MakeFar(0xF000, 0x1234));
    EXPECT_FALSE(EntryHooked(MultiplexEntry()));
}

TEST_F(MultiplexTest, WithNoHandlerOnInt2DhNumberZeroIsTakenAndTheChainEndsInAnIret) {
    vectors[0x2D] = NilFar();
    ASSERT_EQ(HookMultiplex(), MultiplexResult::Hooked);
    EXPECT_EQ(installChecks, 0) << "a null vector is never called";
    EXPECT_EQ(BlockRead<uint8_t>(offsetof(ManagerBlock, multiplexNumber)), 0);
    EXPECT_EQ(NextHandler(MultiplexEntry()), KernelAddress(KernelSymbol::IretStub));
}

// The block's hot key list follows the pop-up's hot key as it is defined, changed and cleared.
TEST_F(MultiplexTest, TheHotKeyListFollowsThePopupsHotKey) {
    auto published = [] { return BlockRead<MultiplexHotKeys>(offsetof(ManagerBlock, hotKeyList)); };
    EXPECT_EQ(published().count, 0);
    ASSERT_TRUE(DefinePopupOnStack(0x0A14, [] {}, MakeFar(0x2000, 0x8000)));
    EXPECT_EQ(published().scanCode, 0x14);
    EXPECT_EQ(published().requiredShift, 0x000A);
    ASSERT_TRUE(ChangeHotKey(0x0A14, 0x0C25));
    EXPECT_EQ(published().scanCode, 0x25);
    EXPECT_EQ(published().disallowedShift, 0x0003);
    SwitchOff();
    EXPECT_EQ(published().count, 0) << "a copy switched off has no hot key";
}
}  // namespace

namespace {
// A copy the registry does not lead to (a later program's int 16h hook swallows its queries)
// is still found by its answer on its multiplex number: its record lies in the kernel that
// holds the signature.
TEST_F(MultiplexTest, ACopyIsFoundThroughItsMultiplexNumberWhenTheRegistryIsSilent) {
    constexpr uint16_t Kernel = 0x4000;
    FarPtr signature = MakeFar(Kernel, 0x0F00);
    FarCopyOut(signature, MultiplexSignature, sizeof MultiplexSignature);
    owners[0x42] = {0xFF, signature};
    FarPtr record = MakeFar(Kernel, uint16_t(KernelOffset(KernelSymbol::ManagerBlock) + offsetof(ManagerBlock, moduleRecord)));
    FarPtr namePlace = MakeFar(Kernel, 0x0E00);
    ModuleName stored;
    stored.Assign(ChronexModuleName);
    FarCopyOut(namePlace, &stored, sizeof stored);
    WriteKernel(FarAdvance(record, offsetof(ModuleRecord, name)), namePlace);
    ModuleName name;
    name.Assign(ChronexModuleName);
    EXPECT_EQ(FindResidentCopy(name), record);
    name.Assign("KERNTEST");
    EXPECT_TRUE(IsNil(FindResidentCopy(name))) << "a copy under another name is not this one";
}
}  // namespace
