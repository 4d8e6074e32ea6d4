// Finding a resident copy through the keyboard-services registry requests.
#include <gtest/gtest.h>
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "resident/registry.h"

namespace {
constexpr FarPtr BiosArea = MakeFar(0x40, 0xF0);

// Lays a registered copy's record and name into simulated memory.
FarPtr PlaceRecord(uint16_t segment, const char* name, FarPtr previous) {
    FarPtr record = MakeFar(segment, 0x10), nameField = MakeFar(segment, 0x40);
    ModuleName stored;
    stored.Assign(name);
    FarCopyOut(nameField, &stored, sizeof stored);
    ModuleRecord r{};
    r.name = nameField;
    r.version = ModuleRecordVersion;
    r.previous = previous;
    FarCopyOut(record, &r, sizeof r);
    return record;
}

ModuleName Name(const char* text) {
    ModuleName n;
    n.Assign(text);
    return n;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

TEST_F(RegistryTest, NoAnswerMeansNothingResidentAndLeavesTheBiosAreaAlone) {
    FarWrite32(BiosArea, 0x12345678);
    EXPECT_TRUE(IsNil(LatestModule()));
    EXPECT_FALSE(ModuleInstalled(Name(ChronexModuleName)));
    EXPECT_EQ(FarRead32(BiosArea), 0x12345678u);
}

TEST_F(RegistryTest, AnswerWithEsDiGivesTheRecord) {
    FarPtr record = PlaceRecord(0x5000, ChronexModuleName, NilFar());
    HostSetInterruptHandler(0x16, [&](Registers& r) {
        if (r.ax() != 0xF0F0) return;
        r.eax = 0x0F0F;
        r.es = record.segment;
        r.edi = record.offset;
    });
    EXPECT_EQ(LatestModule(), record);
    EXPECT_EQ(FindModule(Name(ChronexModuleName)), record);
}

TEST_F(RegistryTest, AnswerWithoutEsDiFallsBackToTheBiosArea) {
    FarPtr record = PlaceRecord(0x5000, ChronexModuleName, NilFar());
    FarWrite32(BiosArea, 0xCAFEF00D);
    HostSetInterruptHandler(0x16, [&](Registers& r) {
        if (r.ax() == 0xF0F0) {
            r.eax = 0x0F0F;  // ES:DI left at 0000:0000
        } else if (r.ax() == 0xE0E0) {
            r.eax = 0x1F1F;
            FarWrite32(BiosArea, uint32_t(record.segment) << 16 | record.offset);
        }
    });
    EXPECT_EQ(LatestModule(), record);
    EXPECT_EQ(FarRead32(BiosArea), 0xCAFEF00Du) << "the inter-application area is put back";
}

TEST_F(RegistryTest, FindWalksBackByExactName) {
    FarPtr chronex = PlaceRecord(0x5000, ChronexModuleName, NilFar());
    FarPtr other = PlaceRecord(0x6000, "OTHERTSR", chronex);
    HostSetInterruptHandler(0x16, [&](Registers& r) {
        if (r.ax() != 0xF0F0) return;
        r.eax = 0x0F0F;
        r.es = other.segment;
        r.edi = other.offset;
    });
    EXPECT_EQ(FindModule(Name(ChronexModuleName)), chronex);
    EXPECT_EQ(FindModule(Name("OTHERTSR")), other);
    EXPECT_TRUE(IsNil(FindModule(Name("chronex1.0")))) << "names compare case-sensitively";
    EXPECT_TRUE(IsNil(FindModule(Name("CHRONEX1"))));
}

TEST_F(RegistryTest, ALoopingChainEnds) {
    FarPtr a = MakeFar(0x5000, 0x10);
    PlaceRecord(0x5000, "LOOP", a);  // its previous link points at itself
    HostSetInterruptHandler(0x16, [&](Registers& r) {
        if (r.ax() != 0xF0F0) return;
        r.eax = 0x0F0F;
        r.es = a.segment;
        r.edi = a.offset;
    });
    EXPECT_TRUE(IsNil(FindModule(Name(ChronexModuleName))));
}
}  // namespace
