// Client identity: trimming, capitals, and the accented capitals with and without DOS's map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "records/client_key.h"

namespace {
ClientName Name(const std::string& s) {
    ClientName name = {};
    for (char c : s) name.Append(c);
    return name;
}

std::string Str(const ClientName& name) { return std::string(name.text, size_t(name.Length())); }

class ClientKeyTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

TEST_F(ClientKeyTest, SameClientIgnoresCaseAndOuterBlanksOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"ACME", "Acme", true},
        {"ACME", "  acme  ", true},
        {"\tacme\r\n", "ACME", true},
        {"ACME CO", "acme co", true},
        {"ACME CO", "ACMECO", false},
        {"ACME  CO", "ACME CO", false},
        {"ACME", "ACME!", false},
        {"", "    ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameClient(Name(c.a), Name(c.b)), c.same) << "'" << c.a << "' / '" << c.b << "'";
    }
}

TEST_F(ClientKeyTest, KeysTrimCodesUpToBlankAndNothingAbove) {
    EXPECT_EQ(Str(ClientKey(Name(std::string("\x01\x1f Acme Co \x20\x00", 13)))), "ACME CO");
    EXPECT_EQ(Str(ClientKey(Name("!acme~"))), "!ACME~");
    EXPECT_EQ(Str(ClientKey(Name("   "))), "");
}

TEST_F(ClientKeyTest, UpperCasedKeepsBlanksAndAllTwentyFiveCharacters) {
    EXPECT_EQ(Str(UpperCased(Name(" acme co "))), " ACME CO ");
    EXPECT_EQ(Str(UpperCased(Name("abcdefghijklmnopqrstuvwxy"))), "ABCDEFGHIJKLMNOPQRSTUVWXY");
}

// Without the country service the built-in code page 437 table applies.
TEST_F(ClientKeyTest, BuiltInTableGivesAccentedOrPlainCapitals) {
    HostSetCountryCaseMap({});
    struct Case {
        unsigned char small, capital;
    } cases[] = {
        {0x81, 0x9A}, {0x84, 0x8E}, {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92},
        {0x94, 0x99}, {0x82, 'E'},  {0x83, 'A'},  {0x8B, 'I'},  {0x98, 'Y'},  {0xA3, 'U'},
        {0x80, 0x80}, {0x9A, 0x9A}, {0x9B, 0x9B}, {0xA5, 0xA5}, {0xA6, 0xA6}, {0xE1, 0xE1},
        {'{', '{'},   {'@', '@'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uint8_t(UpperCased(Name(std::string(1, char(c.small)))).text[0]), c.capital) << int(c.small);
    }
    EXPECT_TRUE(SameClient(Name("M\x81ller"), Name("M\x9aLLER")));
}

TEST_F(ClientKeyTest, CountryMapDecidesWhenDosHasOne) {
    std::vector<uint8_t> map(0xA6 - 0x80);
    for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(0x80 + i);
    map[0x82 - 0x80] = 0x90;   // é to É
    map[0x81 - 0x80] = 'U';
    HostSetCountryCaseMap(map);
    EXPECT_EQ(Str(ClientKey(Name(" caf\x82 \x81"))), "CAF\x90 U");
    EXPECT_FALSE(SameClient(Name("caf\x82"), Name("CAFE")));

    // The power-on map leaves accented letters alone, as DOSBox's does.
    HostReset();
    EXPECT_FALSE(SameClient(Name("M\x81ller"), Name("M\x9aLLER")));
    EXPECT_TRUE(SameClient(Name("M\x81ller"), Name("M\x81LLER")));
}

TEST_F(ClientKeyTest, DosBeforeVersionThreeUsesTheBuiltInTable) {
    HostSetCountryCaseMap(std::vector<uint8_t>(0xA6 - 0x80, '#'));
    HostSetDosVersion(2, 11);
    EXPECT_EQ(Str(UpperCased(Name("\x82t\x81"))), "ET\x9a");
    HostSetDosVersion(3, 30);
    EXPECT_EQ(Str(UpperCased(Name("\x82t\x81"))), "#T#");
}
}  // namespace
