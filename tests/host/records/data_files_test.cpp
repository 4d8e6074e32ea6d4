// The program's directory and the full names of the data files built from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/host/host_control.h"
#include "records/data_files.h"
#include "records/data_records.h"
#include "records/time_log.h"

namespace {
std::string Str(const ProgramDirText& dir) { return std::string(dir.text, size_t(dir.Length())); }

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
};

// A directory part of exactly the given length, made of valid DOS names.
std::string DirectoryOfLength(size_t length) {
    std::string dir = "C:";
    while (dir.size() + 11 <= length) dir += "\\ABCDEFGH";
    dir += "\\" + std::string(length - dir.size() - 1, 'X');
    return dir;
}

TEST_F(DataFilesTest, ProgramDirIsTheProgramFilesDirectoryWithItsBackslash) {
    struct Case {
        const char* path;
        const char* dir;
    } cases[] = {
        {"C:\\CHRONEX.EXE", "C:\\"},                  // root: the drive's root
        {"C:\\TOOLS\\CHRONEX.EXE", "C:\\TOOLS\\"},
        {"D:\\TOOLS\\TIME\\CHRONEX.EXE", "D:\\TOOLS\\TIME\\"},
        {"C:CHRONEX.EXE", "C:\\"},                    // drive only
        {"\\CHRONEX.EXE", "\\"},
        {"CHRONEX.EXE", "\\"},                        // no directory: the current drive's root
        {"", "\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(ProgramDirOf(c.path)), c.dir) << c.path;
}

TEST_F(DataFilesTest, LongDirectoriesAreKeptWhole) {
    std::string longest = DirectoryOfLength(66);   // "C:\" and a 63-character path
    ASSERT_EQ(longest.size(), 66u);
    EXPECT_EQ(Str(ProgramDirOf((longest + "\\CHRONEX.EXE").c_str())), longest + "\\");
    std::string thirty = DirectoryOfLength(30);
    EXPECT_EQ(Str(ProgramDirOf((thirty + "\\CHRONEX.EXE").c_str())), thirty + "\\");
}

TEST_F(DataFilesTest, ADirectoryTooLongForDosIsCutButKeepsItsClosingBackslash) {
    for (size_t length : {67u, 68u, 120u}) {
        std::string dir = "C:\\TOOLS\\" + std::string(length - 9, 'Y');   // the cut falls inside a name
        std::string got = Str(ProgramDirOf((dir + "\\CHRONEX.EXE").c_str()));
        EXPECT_EQ(got.size(), size_t(ProgramDirCapacity)) << length;
        EXPECT_EQ(got, dir.substr(0, ProgramDirCapacity - 1) + "\\") << length;
    }
}

TEST_F(DataFilesTest, FullNamesPutEveryBaseNameAfterTheProgramDir) {
    HostSetProgramPath("C:\\TOOLS\\CHRONEX.EXE");
    BuildFileNames();
    struct Case {
        DataFile file;
        const char* name;
    } cases[] = {
        {DataFile::ClientNames, "C:\\TOOLS\\Client.tbp"},    {DataFile::Status, "C:\\TOOLS\\Client.tbr"},
        {DataFile::TimeLog, "C:\\TOOLS\\Client.tbd"},        {DataFile::NewTimeLog, "C:\\TOOLS\\Clientd.del"},
        {DataFile::NewClientNames, "C:\\TOOLS\\Clientc.del"}, {DataFile::OldClientNames, "C:\\TOOLS\\Oldclnt.tbp"},
        {DataFile::OldTimeLog, "C:\\TOOLS\\Oldclnt.tbd"},
    };
    for (const Case& c : cases) EXPECT_STREQ(DataFileName(c.file), c.name);
    EXPECT_EQ(Str(ProgramDir()), "C:\\TOOLS\\");

    HostSetProgramPath("CHRONEX.EXE");
    BuildFileNames();
    EXPECT_STREQ(DataFileName(DataFile::Status), "\\Client.tbr");

    std::string longest = DirectoryOfLength(66);
    HostSetProgramPath(longest + "\\CHRONEX.EXE");
    BuildFileNames();
    EXPECT_EQ(std::string(DataFileName(DataFile::NewClientNames)), longest + "\\Clientc.del");
}

// The names are full, so the files are found in the program's directory whatever is current.
TEST_F(DataFilesTest, DataFilesAreReachedWhateverTheCurrentDirectory) {
    HostSetProgramPath("C:\\TOOLS\\CHRONEX.EXE");
    std::filesystem::create_directories(HostPath("C:\\WORK"));
    ASSERT_EQ(ChangeDirectory("C:\\WORK"), 0);
    BuildFileNames();
    StatusRecord status = {};
    status.clientName.Assign("Acme");
    ASSERT_EQ(AppendLogRecord(LogRecordFor(status, StartLabel)).error, 0);
    EXPECT_EQ(HostReadFile("C:\\TOOLS\\CLIENT.TBD").size(), sizeof(LogRecord));
    EXPECT_FALSE(HostFileExists("C:\\WORK\\CLIENT.TBD"));
}

TEST_F(DataFilesTest, OnlyAnExistingPlainFileIsAnOrdinaryFile) {
    HostWriteFile("C:\\CLIENT.TBR", {1, 2, 3});
    std::filesystem::create_directories(HostPath("C:\\CLIENT.TBP"));
    EXPECT_TRUE(IsOrdinaryFile("C:\\Client.tbr"));
    EXPECT_FALSE(IsOrdinaryFile("C:\\Client.tbp"));   // a directory of that name
    EXPECT_FALSE(IsOrdinaryFile("C:\\Client.tbd"));
}
}  // namespace
