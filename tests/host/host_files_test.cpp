// The simulated disk behaves as DOS does: names, error codes, handles, devices, injected faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"

namespace {
namespace fs = std::filesystem;

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }

    void MakeDirectory(const std::string& dosPath) { fs::create_directories(HostPath(dosPath)); }

    uint16_t Create(const char* name) {
        FileHandle handle;
        uint16_t error = FileCreate(name, 0, handle);
        if (error == 0) FileClose(handle);
        return error;
    }
};

TEST_F(HostFilesTest, NamesAreStoredInCapitalsAndFoundWithoutRegardToCase) {
    ASSERT_EQ(Create("c:\\Client.tbr"), 0);
    EXPECT_TRUE(fs::exists(HostDriveRoot() + "/CLIENT.TBR"));
    EXPECT_TRUE(HostFileExists("C:\\client.TBR"));

    // A file put into the folder in lower case by other means is still found.
    std::ofstream(HostDriveRoot() + "/notes.txt") << "hello";
    FileHandle handle;
    ASSERT_EQ(FileOpen("C:\\NOTES.TXT", OpenMode::Read, handle), 0);
    char text[8] = {};
    uint16_t got = 0;
    EXPECT_EQ(FileRead(handle, text, 8, got), 0);
    EXPECT_EQ(std::string(text, got), "hello");
    EXPECT_EQ(FileClose(handle), 0);
}

TEST_F(HostFilesTest, LongNamesAreCutToEightDotThree) {
    ASSERT_EQ(Create("C:\\LONGFILENAME.TEXT"), 0);
    EXPECT_TRUE(fs::exists(HostDriveRoot() + "/LONGFILE.TEX"));
    EXPECT_TRUE(HostFileExists("C:\\LONGFILEXYZ.TEX"));
}

TEST_F(HostFilesTest, FailuresGiveDosErrorCodes) {
    MakeDirectory("C:\\DIR");
    HostWriteFile("C:\\FILE.TXT", {1});
    HostWriteFile("C:\\OTHER.TXT", {2});
    HostWriteFile("C:\\LOCKED.TXT", {3});
    ASSERT_EQ(FileSetAttributes("C:\\LOCKED.TXT", FileAttribute::ReadOnly), 0);
    FileHandle h;
    uint16_t bytes = 0;
    uint8_t buffer[4];
    struct Case {
        const char* what;
        uint16_t got;
        uint16_t expected;
    } cases[] = {
        {"open missing file", FileOpen("C:\\NONE.TXT", OpenMode::Read, h), DosError::FileNotFound},
        {"open in missing directory", FileOpen("C:\\NODIR\\FILE.TXT", OpenMode::Read, h), DosError::PathNotFound},
        {"create in missing directory", FileCreate("C:\\NODIR\\NEW.TXT", 0, h), DosError::PathNotFound},
        {"create over a directory", FileCreate("C:\\DIR", 0, h), DosError::AccessDenied},
        {"open a directory", FileOpen("C:\\DIR", OpenMode::Read, h), DosError::AccessDenied},
        {"open a read-only file for writing", FileOpen("C:\\LOCKED.TXT", OpenMode::ReadWrite, h), DosError::AccessDenied},
        {"create over a read-only file", FileCreate("C:\\LOCKED.TXT", 0, h), DosError::AccessDenied},
        {"delete a read-only file", FileDelete("C:\\LOCKED.TXT"), DosError::AccessDenied},
        {"delete missing file", FileDelete("C:\\NONE.TXT"), DosError::FileNotFound},
        {"delete a directory", FileDelete("C:\\DIR"), DosError::AccessDenied},
        {"rename onto an existing file", FileRename("C:\\FILE.TXT", "C:\\OTHER.TXT"), DosError::AccessDenied},
        {"rename missing file", FileRename("C:\\NONE.TXT", "C:\\NEW.TXT"), DosError::FileNotFound},
        {"rename into missing directory", FileRename("C:\\FILE.TXT", "C:\\NODIR\\F.TXT"), DosError::PathNotFound},
        {"attributes of missing file", FileGetAttributes("C:\\NONE.TXT", bytes), DosError::FileNotFound},
        {"other drive", FileOpen("A:\\FILE.TXT", OpenMode::Read, h), DosError::PathNotFound},
        {"wildcard in a name", FileCreate("C:\\A?B.TXT", 0, h), DosError::PathNotFound},
        {"close a handle never opened", FileClose(12), DosError::InvalidHandle},
        {"close past the table", FileClose(20), DosError::InvalidHandle},
        {"read a handle never opened", FileRead(12, buffer, 4, bytes), DosError::InvalidHandle},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(HostReadFile("C:\\FILE.TXT"), std::vector<uint8_t>{1});   // nothing was renamed away
    EXPECT_EQ(HostReadFile("C:\\LOCKED.TXT"), std::vector<uint8_t>{3});
}

TEST_F(HostFilesTest, HandlesAreCheckedAgainstTheirOpenMode) {
    HostWriteFile("C:\\FILE.TXT", {1, 2, 3});
    FileHandle reader, writer;
    ASSERT_EQ(FileOpen("C:\\FILE.TXT", OpenMode::Read, reader), 0);
    ASSERT_EQ(FileOpen("C:\\FILE.TXT", OpenMode::Write, writer), 0);
    uint8_t buffer[3];
    uint16_t bytes;
    EXPECT_EQ(FileWrite(reader, buffer, 3, bytes), DosError::AccessDenied);
    EXPECT_EQ(FileRead(writer, buffer, 3, bytes), DosError::AccessDenied);
    FileClose(reader);
    FileClose(writer);
    EXPECT_EQ(FileRead(reader, buffer, 3, bytes), DosError::InvalidHandle);   // closed
}

TEST_F(HostFilesTest, FifteenFilesCanBeOpenNextToTheFiveStandardHandles) {
    HostWriteFile("C:\\FILE.TXT", {1});
    std::vector<FileHandle> open;
    for (int i = 0; i < 15; ++i) {
        FileHandle handle;
        ASSERT_EQ(FileOpen("C:\\FILE.TXT", OpenMode::Read, handle), 0) << i;
        EXPECT_GE(handle, 5);
        open.push_back(handle);
    }
    FileHandle extra;
    EXPECT_EQ(FileOpen("C:\\FILE.TXT", OpenMode::Read, extra), DosError::TooManyOpenFiles);
    EXPECT_EQ(FileCreate("C:\\FILE.TXT", 0, extra), DosError::TooManyOpenFiles);
    EXPECT_EQ(HostReadFile("C:\\FILE.TXT").size(), 1u);   // the refused create truncated nothing
    ASSERT_EQ(FileClose(open.back()), 0);
    EXPECT_EQ(FileOpen("C:\\FILE.TXT", OpenMode::Read, extra), 0);
    EXPECT_EQ(extra, open.back());
}

TEST_F(HostFilesTest, ReadWriteSeekAndSize) {
    FileHandle handle;
    ASSERT_EQ(FileCreate("C:\\DATA.BIN", 0, handle), 0);
    uint16_t bytes;
    ASSERT_EQ(FileWrite(handle, "abcdef", 6, bytes), 0);
    EXPECT_EQ(bytes, 6);
    uint32_t size = 0, position = 0;
    ASSERT_EQ(FileSize(handle, size), 0);
    EXPECT_EQ(size, 6u);
    ASSERT_EQ(FileSeek(handle, SeekFrom::Current, 2, position), 0);   // FileSize left it at 0
    EXPECT_EQ(position, 2u);
    char text[8] = {};
    ASSERT_EQ(FileRead(handle, text, 8, bytes), 0);
    EXPECT_EQ(std::string(text, bytes), "cdef");
    ASSERT_EQ(FileSeek(handle, SeekFrom::End, -3, position), 0);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(FileSeek(handle, SeekFrom::Start, -1, position), 25);
    // A write of no bytes cuts the file at the current position, as DOS does.
    ASSERT_EQ(FileWrite(handle, "", 0, bytes), 0);
    ASSERT_EQ(FileClose(handle), 0);
    EXPECT_EQ(HostReadFile("C:\\DATA.BIN"), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(HostFilesTest, FarBuffersAreReadAndWrittenThroughFarMemory) {
    FarPtr buffer = MakeFar(0x5000, 0x0010);
    FarCopyOut(buffer, "far data", 8);
    FileHandle handle;
    ASSERT_EQ(FileCreate("C:\\FAR.BIN", 0, handle), 0);
    uint16_t bytes;
    ASSERT_EQ(FileWriteFar(handle, buffer, 8, bytes), 0);
    uint32_t position;
    ASSERT_EQ(FileSeek(handle, SeekFrom::Start, 4, position), 0);
    FarPtr into = MakeFar(0x6000, 0);
    ASSERT_EQ(FileReadFar(handle, into, 10, bytes), 0);
    EXPECT_EQ(bytes, 4);
    char text[4];
    FarCopyIn(text, into, 4);
    EXPECT_EQ(std::string(text, 4), "data");
    FileClose(handle);
}

TEST_F(HostFilesTest, ThePrinterAndStandardOutputAreDevices) {
    uint16_t bytes, info = 0;
    ASSERT_EQ(FileWrite(4, "page 1\f", 7, bytes), 0);   // the standard printer handle
    FileHandle printer;
    ASSERT_EQ(FileOpen("PRN", OpenMode::Write, printer), 0);
    ASSERT_EQ(FileWrite(printer, "more", 4, bytes), 0);
    EXPECT_EQ(HostPrinterOutput(), "page 1\fmore");
    ASSERT_EQ(DeviceInformation(printer, info), 0);
    EXPECT_NE(info & 0x80, 0);   // a character device
    uint8_t status = 0;
    ASSERT_EQ(DeviceOutputStatus(printer, status), 0);
    EXPECT_EQ(status, 0xFF);
    HostSetPrinterReady(false);
    ASSERT_EQ(DeviceOutputStatus(4, status), 0);
    EXPECT_EQ(status, 0x00);
    EXPECT_EQ(FileClose(printer), 0);
    EXPECT_TRUE(fs::is_empty(HostDriveRoot()));   // no file called PRN

    ASSERT_EQ(FileWrite(1, "shown", 5, bytes), 0);
    EXPECT_NE(HostStandardOutput().find("shown"), std::string::npos);

    FileHandle file;
    ASSERT_EQ(FileCreate("C:\\F.TXT", 0, file), 0);
    ASSERT_EQ(DeviceInformation(file, info), 0);
    EXPECT_EQ(info & 0x80, 0);   // a disk file
    FileClose(file);
}

TEST_F(HostFilesTest, AnInjectedFaultFailsExactlyTheNthOperation) {
    int start = HostFileOperationCount();
    HostFailFileOperation(2, DosError::WriteFault);
    FileHandle handle;
    ASSERT_EQ(FileCreate("C:\\F.TXT", 0, handle), 0);             // 1
    uint16_t bytes = 99;
    EXPECT_EQ(FileWrite(handle, "abc", 3, bytes), DosError::WriteFault);   // 2: not performed
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(FileWrite(handle, "xy", 2, bytes), 0);              // 3
    EXPECT_EQ(FileClose(handle), 0);                               // 4
    EXPECT_EQ(HostFileOperationCount() - start, 4);
    EXPECT_EQ(HostReadFile("C:\\F.TXT"), (std::vector<uint8_t>{'x', 'y'}));

    HostFailFileOperation(1, DosError::AccessDenied);
    EXPECT_EQ(FileDelete("C:\\F.TXT"), DosError::AccessDenied);
    EXPECT_TRUE(HostFileExists("C:\\F.TXT"));
}

TEST_F(HostFilesTest, RelativeNamesFollowTheCurrentDirectory) {
    MakeDirectory("C:\\WORK\\SUB");
    EXPECT_EQ(ChangeDirectory("C:\\NOWHERE"), DosError::PathNotFound);
    ASSERT_EQ(ChangeDirectory("\\work\\sub"), 0);
    char path[65];
    ASSERT_EQ(GetCurrentDirectory(0, path), 0);
    EXPECT_STREQ(path, "WORK\\SUB");
    ASSERT_EQ(Create("A.TXT"), 0);
    EXPECT_TRUE(HostFileExists("C:\\WORK\\SUB\\A.TXT"));
    ASSERT_EQ(ChangeDirectory(".."), 0);
    ASSERT_EQ(Create("SUB\\..\\B.TXT"), 0);
    EXPECT_TRUE(HostFileExists("C:\\WORK\\B.TXT"));
    ASSERT_EQ(ChangeDirectory("C:\\"), 0);
    ASSERT_EQ(GetCurrentDirectory(3, path), 0);   // drive C: by number
    EXPECT_STREQ(path, "");
    EXPECT_EQ(GetCurrentDirectory(1, path), DosError::InvalidDrive);
    EXPECT_EQ(GetCurrentDrive(), 2);
}

TEST_F(HostFilesTest, AttributesAreKeptAndTravelWithRenames) {
    FileHandle handle;
    ASSERT_EQ(FileCreate("C:\\SWAP.$$$", FileAttribute::Hidden | FileAttribute::System, handle), 0);
    FileClose(handle);
    uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes("C:\\SWAP.$$$", attributes), 0);
    EXPECT_EQ(attributes, FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive);
    ASSERT_EQ(FileRename("C:\\SWAP.$$$", "C:\\MOVED.$$$"), 0);
    ASSERT_EQ(FileGetAttributes("C:\\MOVED.$$$", attributes), 0);
    EXPECT_EQ(attributes & FileAttribute::Hidden, FileAttribute::Hidden);
    EXPECT_FALSE(HostFileExists("C:\\SWAP.$$$"));

    MakeDirectory("C:\\DIR");
    ASSERT_EQ(FileGetAttributes("C:\\DIR", attributes), 0);
    EXPECT_EQ(attributes & FileAttribute::Directory, FileAttribute::Directory);
}

TEST_F(HostFilesTest, EveryResetGivesAnEmptyDrive) {
    HostWriteFile("C:\\DEEP\\DOWN\\F.TXT", {1, 2});
    EXPECT_EQ(HostReadFile("c:\\deep\\down\\f.txt").size(), 2u);
    std::string oldRoot = HostDriveRoot();
    HostReset();
    EXPECT_FALSE(HostFileExists("C:\\DEEP\\DOWN\\F.TXT"));
    EXPECT_NE(HostDriveRoot(), oldRoot);
    EXPECT_FALSE(fs::exists(oldRoot));
    EXPECT_TRUE(HostReadFile("C:\\NONE.TXT").empty());
}
}  // namespace
