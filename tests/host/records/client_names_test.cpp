// The client-name list: counting, loading and sorting, damaged client-name files, lists
// bounded by the heap, and looking a client up in the file.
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
        for (int i = 1; i <= list.count; ++i) names.push_back(Str(ClientNameAt(list, i)));
        EXPECT_EQ(ClientCount, list.count);
        return names;
    }

    // Writes the file, counts it as a pop-up does, and allocates and loads the list as a
    // command does.
    std::vector<std::string> Load(const std::vector<uint8_t>& file) {
        HostWriteFile(NamesPath, file);
        EXPECT_EQ(RefreshClientCount(), 0);
        FreeClientNameList(list);
        EXPECT_TRUE(AllocateClientNameList(list));
        LoadClientNames(list);
        return Loaded();
    }

    ClientNameList list{};
};

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("Client " + std::to_string(1000 + i));
    return names;
}

TEST_F(ClientNamesTest, NamesSortByCharacterCodesWithPrefixesFirst) {
    std::vector<std::string> loaded = Load(ClientBytes({"alpha", "Zeta", "ACME CO", "ACME", "acme", "Beta"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"ACME", "ACME CO", "Beta", "Zeta", "acme", "alpha"}));
}

// Far more names than the old fixed array of 300 held: every one is loaded, in order.
TEST_F(ClientNamesTest, ALongListOfScrambledNamesComesOutWholeAndInOrder) {
    std::vector<std::string> names;
    uint32_t seed = 12345;
    for (int i = 0; i < 1200; ++i) {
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
    EXPECT_EQ(list.leftOut, 0);
}

TEST_F(ClientNamesTest, AMissingFileLeavesTheListAsItWas) {
    SetClientNameAt(list, 1, Name("Keep"));
    list.count = ClientCount = 1;
    LoadClientNames(list);
    EXPECT_EQ(Str(ClientNameAt(list, 1)), "Keep");
    EXPECT_EQ(ClientCount, 1);
}

// Damaged client-name files: the names that are whole are loaded, nothing else, and nothing
// is read past the list.
TEST_F(ClientNamesTest, DamagedFilesGiveTheirWholeNames) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int failAt;   // the file operation that fails, 0 for none
        int countBefore;   // ClientCount as the pop-up left it, -1 to count the file
        std::vector<std::string> loaded;
    };
    std::vector<uint8_t> longLength = ClientBytes({"ABCDEFGHIJKLMNOPQRSTUVWXY", "Beta"});
    longLength[0] = 200;
    std::vector<uint8_t> partial = ClientBytes({"Zeta", "Acme", "Tail"});
    partial.resize(partial.size() - 10);
    std::vector<uint8_t> lengthOnly = ClientBytes({"Zeta"});
    lengthOnly.push_back(25);
    const Case cases[] = {
        {"a length byte over the capacity is cut", longLength, 0, -1, {"ABCDEFGHIJKLMNOPQRSTUVWXY", "Beta"}},
        {"a partial last record is no name", partial, 0, -1, {"Acme", "Zeta"}},
        {"a lone length byte at the end is no name", lengthOnly, 0, -1, {"Zeta"}},
        {"fewer records than counted", ClientBytes({"Zeta", "Acme", "Beta"}), 0, 5, {"Acme", "Beta", "Zeta"}},
        {"more records than counted", ClientBytes({"Zeta", "Acme", "Beta"}), 0, 1, {"Acme", "Beta", "Zeta"}},
        // open, the size (two seeks), read, read: the third read fails
        {"a read error part way", ClientBytes({"Zeta", "Acme", "Beta"}), 6, -1, {"Acme", "Zeta"}},
        {"an empty file", {}, 0, -1, {}},
        {"nothing but zeros", std::vector<uint8_t>(28 * 3, 0), 0, -1, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SetUp();
        HostWriteFile(NamesPath, c.file);
        ASSERT_EQ(RefreshClientCount(), 0) << c.what;
        if (c.countBefore >= 0) ClientCount = c.countBefore;
        FreeClientNameList(list);
        ASSERT_TRUE(AllocateClientNameList(list)) << c.what;
        if (c.failAt != 0) HostFailFileOperation(c.failAt, DosError::ReadFault);
        LoadClientNames(list);
        EXPECT_EQ(Loaded(), c.loaded) << c.what;
        EXPECT_EQ(list.leftOut, 0) << c.what;
        for (int i = 1; i <= list.count; ++i) EXPECT_LE(ClientNameAt(list, i).length, 25) << c.what;
        TearDown();
    }
}

// When the heap cannot hold every name beside what the dialog needs, the list holds what
// fits and counts the rest for the dialog to tell (names_left_out_test.cpp).
TEST_F(ClientNamesTest, AListTheHeapCannotHoldCountsTheNamesLeftOut) {
    HostWriteFile(NamesPath, ClientBytes(Numbered(350)));
    ASSERT_EQ(RefreshClientCount(), 0);
    EXPECT_EQ(ClientCount, 350);
    FreeClientNameList(list);
    FarPtr taken = HeapAlloc(HeapLargestFree() - ListHeapReserve - 100 * sizeof(ClientName) - 15);   // blocks are whole paragraphs
    ASSERT_FALSE(IsNil(taken));
    ASSERT_TRUE(AllocateClientNameList(list));
    EXPECT_GE(HeapLargestFree(), ListHeapReserve);
    LoadClientNames(list);
    std::vector<std::string> loaded = Loaded();
    ASSERT_EQ(loaded.size(), 100u);
    EXPECT_EQ(loaded.front(), "Client 1001");
    EXPECT_EQ(loaded.back(), "Client 1100");
    EXPECT_EQ(list.leftOut, 250);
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

// A client is known by its key wherever it stands in the file, however long the file is.
TEST_F(ClientNamesTest, AClientIsFoundByItsKeyAnywhereInTheFile) {
    std::vector<std::string> names = Numbered(350);
    names[0] = "ACME";
    names[319] = "Beta";
    HostWriteFile(NamesPath, ClientBytes(names));
    const struct {
        const char* name;
        bool known;
    } cases[] = {
        {"  acme ", true}, {"BETA", true}, {"client 1350", true}, {"ACME CO", false}, {"Client 1351", false},
    };
    for (const auto& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(FindClientInFile(Name(c.name), known), 0) << c.name;
        EXPECT_EQ(known, c.known) << c.name;
    }
}

TEST_F(ClientNamesTest, LookingUpAClientReportsAFileThatCannotBeRead) {
    bool known = true;
    EXPECT_EQ(FindClientInFile(Name("Acme"), known), 0);   // no file yet: no client
    EXPECT_FALSE(known);
    HostWriteFile(NamesPath, ClientBytes({"Zeta", "Acme"}));
    HostFailFileOperation(1, DosError::AccessDenied);
    EXPECT_EQ(FindClientInFile(Name("Acme"), known), DosError::AccessDenied);
    EXPECT_FALSE(known);
    HostFailFileOperation(3, DosError::ReadFault);   // open, read Zeta, then the read of Acme
    EXPECT_EQ(FindClientInFile(Name("Acme"), known), DosError::ReadFault);
    EXPECT_FALSE(known);
}

TEST_F(ClientNamesTest, EntriesOutsideTheListReadEmptyAndAreNotWritten) {
    int last = list.capacity;
    SetClientNameAt(list, 0, Name("Nowhere"));
    SetClientNameAt(list, last + 1, Name("Nowhere"));
    SetClientNameAt(list, last, Name("Last"));
    EXPECT_EQ(Str(ClientNameAt(list, 0)), "");
    EXPECT_EQ(Str(ClientNameAt(list, last + 1)), "");
    EXPECT_EQ(Str(ClientNameAt(list, last)), "Last");
}

TEST_F(ClientNamesTest, NoListWhenTheHeapIsFull) {
    FarPtr filler = HeapAlloc(HeapLargestFree());
    ASSERT_FALSE(IsNil(filler));
    ClientNameList another{};
    EXPECT_FALSE(AllocateClientNameList(another));
    EXPECT_TRUE(IsNil(another.names));
    LoadClientNames(another);   // nothing to fill, nothing touched
    EXPECT_EQ(another.count, 0);
}
}  // namespace
