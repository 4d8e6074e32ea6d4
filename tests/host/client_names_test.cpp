// The client-name list: counting, loading and sorting, and damaged client-name files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "records/client_names.h"
#include "records/data_files.h"

namespace {
const char* const NamesPath = "C:\\CLIENT.TBP";

std::vector<uint8_t> ClientBytes(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        bytes.push_back(uint8_t(name.size()));
        for (size_t i = 0; i < 25; ++i) bytes.push_back(i < name.size() ? uint8_t(name[i]) : ' ');
        bytes.push_back(1);   // EntryFlag
        bytes.push_back(0);
    }
    return bytes;
}

ClientName Name(const std::string& s) {
    ClientName name = {};
    name.Assign(s.c_str());
    return name;
}

std::string Str(const ClientName& name) { return std::string(name.text, size_t(name.Length())); }

class ClientNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        BuildFileNames();
        ClientCount = 0;
        ASSERT_TRUE(AllocateClientNameList(list));
    }
    void TearDown() override { FreeClientNameList(list); }

    std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (int i = 1; i <= ClientCount; ++i) names.push_back(Str(ClientNameAt(list, i)));
        return names;
    }

    // Writes the file, counts it as a pop-up does, and loads the list.
    std::vector<std::string> Load(const std::vector<uint8_t>& file) {
        HostWriteFile(NamesPath, file);
        EXPECT_EQ(RefreshClientCount(), 0);
        LoadClientNames(list);
        return Loaded();
    }

    ClientNameList list{};
};

TEST_F(ClientNamesTest, NamesSortByCharacterCodesWithPrefixesFirst) {
    std::vector<std::string> loaded = Load(ClientBytes({"alpha", "Zeta", "ACME CO", "ACME", "acme", "Beta"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"ACME", "ACME CO", "Beta", "Zeta", "acme", "alpha"}));
}

TEST_F(ClientNamesTest, AFullListOfScrambledNamesComesOutInOrder) {
    std::vector<std::string> names;
    uint32_t seed = 12345;
    for (int i = 0; i < MaxClients; ++i) {
        std::string name;
        int length = 1 + int(seed % 25);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            name += char(" AZaz09"[seed >> 16 & 3] + int(seed >> 20 & 7));
        }
        names.push_back(name);
    }
    std::vector<std::string> loaded = Load(ClientBytes(names));
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());   // plain byte order, a prefix first
    EXPECT_EQ(loaded, expected);
}

TEST_F(ClientNamesTest, AMissingFileLeavesTheListAsItWas) {
    SetClientNameAt(list, 1, Name("Keep"));
    ClientCount = 1;
    LoadClientNames(list);
    EXPECT_EQ(Str(ClientNameAt(list, 1)), "Keep");
    EXPECT_EQ(ClientCount, 1);
}

TEST_F(ClientNamesTest, ALengthByteOverTheCapacityIsCut) {
    std::vector<uint8_t> file = ClientBytes({"ABCDEFGHIJKLMNOPQRSTUVWXY", "Beta"});
    file[0] = 200;
    EXPECT_EQ(Load(file), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXY", "Beta"}));
    EXPECT_EQ(ClientNameAt(list, 1).length, 25);
}

TEST_F(ClientNamesTest, APartialLastRecordIsNeitherCountedNorLoaded) {
    std::vector<uint8_t> file = ClientBytes({"Zeta", "Acme", "Tail"});
    file.resize(file.size() - 10);
    EXPECT_EQ(Load(file), (std::vector<std::string>{"Acme", "Zeta"}));
    EXPECT_EQ(ClientCount, 2);
}

TEST_F(ClientNamesTest, OnlyTheFirstThreeHundredNamesAreUsed) {
    std::vector<std::string> names;
    for (int i = 0; i < MaxClients; ++i) names.push_back("N" + std::to_string(1000 + i));
    names.push_back("A-last");   // would sort first if it were loaded
    std::vector<std::string> loaded = Load(ClientBytes(names));
    EXPECT_EQ(ClientCount, MaxClients);
    ASSERT_EQ(loaded.size(), size_t(MaxClients));
    EXPECT_EQ(loaded.front(), "N1000");
}

TEST_F(ClientNamesTest, FewerRecordsThanCountedLowerTheCount) {
    HostWriteFile(NamesPath, ClientBytes({"Zeta", "Acme", "Beta"}));
    ClientCount = 5;   // counted before the file shrank
    LoadClientNames(list);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Acme", "Beta", "Zeta"}));
}

TEST_F(ClientNamesTest, AReadErrorPartWayKeepsTheNamesReadSoFar) {
    HostWriteFile(NamesPath, ClientBytes({"Zeta", "Acme", "Beta"}));
    ASSERT_EQ(RefreshClientCount(), 0);
    HostFailFileOperation(4, DosError::ReadFault);   // open, read, read, then the third read
    LoadClientNames(list);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Acme", "Zeta"}));
}

TEST_F(ClientNamesTest, CountingCreatesAMissingFileEmpty) {
    ClientCount = 7;
    EXPECT_EQ(RefreshClientCount(), 0);
    EXPECT_EQ(ClientCount, 0);
    EXPECT_TRUE(HostFileExists(NamesPath));
    EXPECT_TRUE(HostReadFile(NamesPath).empty());
}

// A file that is there but cannot be opened must not be created over: that would lose it.
TEST_F(ClientNamesTest, CountingLeavesAnUnopenableFileAlone) {
    HostWriteFile(NamesPath, ClientBytes({"Acme", "Beta"}));
    HostFailFileOperation(1, DosError::AccessDenied);
    EXPECT_EQ(RefreshClientCount(), DosError::AccessDenied);
    EXPECT_EQ(ClientCount, 0);
    EXPECT_EQ(HostReadFile(NamesPath).size(), 56u);

    std::filesystem::remove(HostPath(NamesPath));
    std::filesystem::create_directories(HostPath(NamesPath));
    EXPECT_EQ(RefreshClientCount(), DosError::AccessDenied);
}

TEST_F(ClientNamesTest, FindClientMatchesByClientKeyWithinTheCount) {
    SetClientNameAt(list, 1, Name("ACME"));
    SetClientNameAt(list, 2, Name("Beta"));
    EXPECT_EQ(FindClient(list, 2, Name("  acme ")), 1);
    EXPECT_EQ(FindClient(list, 2, Name("BETA")), 2);
    EXPECT_EQ(FindClient(list, 2, Name("ACME CO")), 0);
    EXPECT_EQ(FindClient(list, 1, Name("Beta")), 0);
}

TEST_F(ClientNamesTest, EntriesOutsideTheListReadEmptyAndAreNotWritten) {
    SetClientNameAt(list, 0, Name("Nowhere"));
    SetClientNameAt(list, MaxClients + 1, Name("Nowhere"));
    SetClientNameAt(list, MaxClients, Name("Last"));
    EXPECT_EQ(Str(ClientNameAt(list, 0)), "");
    EXPECT_EQ(Str(ClientNameAt(list, MaxClients + 1)), "");
    EXPECT_EQ(Str(ClientNameAt(list, MaxClients)), "Last");
    EXPECT_EQ(Str(ClientNameAt(list, 1)), "");   // a new list holds empty names
}

TEST_F(ClientNamesTest, NoListWhenTheHeapIsFull) {
    FarPtr filler = HeapAlloc(HeapLargestFree());
    ASSERT_FALSE(IsNil(filler));
    ClientNameList another{};
    EXPECT_FALSE(AllocateClientNameList(another));
    EXPECT_TRUE(IsNil(another.names));
    LoadClientNames(another);   // nothing to fill, nothing touched
}
}  // namespace
