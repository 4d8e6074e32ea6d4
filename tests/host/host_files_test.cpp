// The simulated disk behaves as DOS does: names, error codes, handles, devices, injected faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"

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

// What the EMS presence test asks of the driver's device, under each kernel: it opens only
// when a driver is loaded, is a character device that is ready, and is local (a real kernel
// says so, DOSBox cannot answer 440Ah for it).
TEST_F(HostFilesTest, TheEmsDeviceAnswersAsEachKernelDoes) {
    struct Case {
        HostKernel kernel;
        uint16_t remoteError;
    } cases[] = {{HostKernel::DosBox, DosError::InvalidFunction}, {HostKernel::Real, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel == HostKernel::Real ? "real kernel" : "DOSBox");
        HostReset();
        HostSetKernel(c.kernel);
        FileHandle device;
        EXPECT_EQ(FileOpen("EMMXXXX0", OpenMode::ReadWrite, device), DosError::FileNotFound) << "no EMS driver";
        HostSetEms(true);
        ASSERT_EQ(FileOpen("EMMXXXX0", OpenMode::ReadWrite, device), 0);
        uint16_t info = 0, remote = 0xFFFF;
        uint8_t status = 0;
        ASSERT_EQ(DeviceInformation(device, info), 0);
        EXPECT_EQ(info & 0x80, 0x80);
        ASSERT_EQ(DeviceOutputStatus(device, status), 0);
        EXPECT_EQ(status, 0xFF);
        EXPECT_EQ(HandleRemoteInfo(device, remote), c.remoteError);
        if (c.remoteError == 0) {
            EXPECT_EQ(remote & 0x8000, 0);
        }
        EXPECT_EQ(FileClose(device), 0);
        EXPECT_TRUE(fs::is_empty(HostDriveRoot())) << "a device, not a file";
    }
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

TEST_F(HostFilesTest, ARealKernelKeepsAttributesAndTheyTravelWithRenames) {
    HostSetKernel(HostKernel::Real);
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

TEST_F(HostFilesTest, DosBoxKeepsNoAttributes) {
    FileHandle handle;
    ASSERT_EQ(FileCreate("C:\\SWAP.$$$", FileAttribute::Hidden | FileAttribute::System, handle), 0);
    FileClose(handle);
    EXPECT_EQ(FileSetAttributes("C:\\SWAP.$$$", FileAttribute::ReadOnly), 0) << "the call itself succeeds";
    uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes("C:\\SWAP.$$$", attributes), 0);
    EXPECT_EQ(attributes, FileAttribute::Archive);
    MakeDirectory("C:\\DIR");
    ASSERT_EQ(FileGetAttributes("C:\\DIR", attributes), 0);
    EXPECT_EQ(attributes, FileAttribute::Directory);
}

// What each attribute refuses, under each kernel: DOSBox refuses nothing, a real kernel guards
// a read-only file's contents and its name's existence, and never creates over a hidden or
// system file. Every refusal leaves the file's bytes as they were.
TEST_F(HostFilesTest, AttributesAreEnforcedOnlyByARealKernel) {
    using Operation = std::function<uint16_t()>;
    FileHandle h;
    const char* const path = "C:\\GUARDED.DAT";
    const uint16_t ReadOnly = FileAttribute::ReadOnly, Hidden = FileAttribute::Hidden, System = FileAttribute::System;
    struct Case {
        const char* what;
        uint16_t attributes;
        Operation operation;
        uint16_t real;   // the real kernel's answer; DOSBox's is always 0
    };
    const Case cases[] = {
        {"open read-only for reading", ReadOnly, [&] { return FileOpen(path, OpenMode::Read, h); }, 0},
        {"open read-only for writing", ReadOnly, [&] { return FileOpen(path, OpenMode::Write, h); }, 5},
        {"open read-only for both", ReadOnly, [&] { return FileOpen(path, OpenMode::ReadWrite, h); }, 5},
        {"create over read-only", ReadOnly, [&] { return FileCreate(path, 0, h); }, 5},
        {"delete read-only", ReadOnly, [&] { return FileDelete(path); }, 5},
        {"rename read-only", ReadOnly, [&] { return FileRename(path, "C:\\MOVED.DAT"); }, 0},
        {"create over hidden", Hidden, [&] { return FileCreate(path, 0, h); }, 5},
        {"create over system", System, [&] { return FileCreate(path, Hidden, h); }, 5},
        {"create over hidden and system", Hidden | System, [&] { return FileCreate(path, Hidden | System, h); }, 5},
        {"open hidden and system for writing", Hidden | System, [&] { return FileOpen(path, OpenMode::ReadWrite, h); }, 0},
        {"delete hidden and system", Hidden | System, [&] { return FileDelete(path); }, 0},
        {"delete read-only once its attributes are cleared", ReadOnly | Hidden | System,
         [&] {
             uint16_t error = FileSetAttributes(path, 0);
             return error != 0 ? error : FileDelete(path);
         },
         0},
    };
    for (HostKernel kernel : {HostKernel::DosBox, HostKernel::Real}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kernel == HostKernel::Real ? ", real kernel" : ", DOSBox"));
            HostReset();
            HostSetKernel(kernel);
            HostWriteFile(path, {7, 8, 9});
            ASSERT_EQ(FileSetAttributes(path, c.attributes), 0);
            h = 0;
            uint16_t expected = kernel == HostKernel::Real ? c.real : 0;
            EXPECT_EQ(c.operation(), expected);
            if (h >= 5) FileClose(h);
            if (expected != 0) {
                EXPECT_EQ(HostReadFile(path), (std::vector<uint8_t>{7, 8, 9}));
            }
        }
    }
}

TEST_F(HostFilesTest, AnUndeletableFileRefusesDeletesAndRenamesUnderBothKernels) {
    for (HostKernel kernel : {HostKernel::DosBox, HostKernel::Real}) {
        SCOPED_TRACE(kernel == HostKernel::Real ? "real kernel" : "DOSBox");
        HostReset();
        HostSetKernel(kernel);
        HostWriteFile("C:\\KEPT.DAT", {1, 2});
        HostWriteFile("C:\\FREE.DAT", {3});
        HostMakeUndeletable("c:\\kept.dat");
        HostMakeUndeletable("C:\\GONE.DAT", DosError::FileNotFound);   // a name held before its file exists
        EXPECT_EQ(FileDelete("C:\\KEPT.DAT"), DosError::AccessDenied);
        EXPECT_EQ(FileRename("C:\\KEPT.DAT", "C:\\NEW.DAT"), DosError::AccessDenied);
        EXPECT_EQ(HostReadFile("C:\\KEPT.DAT"), (std::vector<uint8_t>{1, 2}));
        EXPECT_FALSE(HostFileExists("C:\\NEW.DAT"));

        // Its contents can still change, and other files are not touched by it.
        FileHandle handle;
        ASSERT_EQ(FileCreate("C:\\KEPT.DAT", 0, handle), 0);
        FileClose(handle);
        EXPECT_TRUE(HostReadFile("C:\\KEPT.DAT").empty());
        EXPECT_EQ(FileRename("C:\\FREE.DAT", "C:\\GONE.DAT"), 0) << "a held name can still be renamed onto";
        EXPECT_EQ(FileDelete("C:\\GONE.DAT"), DosError::FileNotFound);
        EXPECT_TRUE(HostFileExists("C:\\GONE.DAT"));
    }
}

// int 21h function 36h for drive C: (DL = 3) or the current drive (DL = 0), in bytes.
int64_t FreeSpaceQuery(uint8_t drive = 3) {
    Registers r = NewRegisters(0x3600);
    r.edx = drive;
    CallInterrupt(0x21, r);
    if (r.ax() == 0xFFFF) return -1;
    return int64_t(r.ax()) * r.cx() * r.bx();
}

TEST_F(HostFilesTest, AFillingDiskShortensWritesOnARealKernelAndHidesTheLossUnderDosBox) {
    struct Case {
        HostKernel kernel;
        uint16_t reported;   // of a 1500-byte write with 1024 bytes free
    } cases[] = {{HostKernel::Real, 1024}, {HostKernel::DosBox, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel == HostKernel::Real ? "real kernel" : "DOSBox");
        HostReset();
        HostSetKernel(c.kernel);
        HostWriteFile("C:\\OLD.DAT", std::vector<uint8_t>(100, 1));   // in use before: not counted
        HostSetFreeBytes(1024);
        EXPECT_EQ(FreeSpaceQuery(), 1024);
        EXPECT_EQ(FreeSpaceQuery(0), 1024) << "the current drive is C:";
        EXPECT_EQ(FreeSpaceQuery(1), -1) << "no drive A:";

        FileHandle handle;
        ASSERT_EQ(FileCreate("C:\\NEW.DAT", 0, handle), 0);
        std::vector<uint8_t> bytes(1500, 2);
        uint16_t written = 0;
        EXPECT_EQ(FileWrite(handle, bytes.data(), 1500, written), 0) << "a full disk is no error";
        EXPECT_EQ(written, c.reported);
        EXPECT_EQ(FileWrite(handle, bytes.data(), 1, written), 0);
        EXPECT_EQ(written, c.kernel == HostKernel::Real ? 0 : 1);
        FileClose(handle);
        EXPECT_EQ(HostReadFile("C:\\NEW.DAT").size(), 1024u) << "only what fitted reached the disk";
        EXPECT_EQ(FreeSpaceQuery(), 0);
        EXPECT_EQ(HostFreeBytes(), 0u);

        // A file's last cluster has room left in it even on a full disk.
        ASSERT_EQ(FileOpen("C:\\OLD.DAT", OpenMode::Write, handle), 0);
        uint32_t position;
        FileSeek(handle, SeekFrom::End, 0, position);
        EXPECT_EQ(FileWrite(handle, bytes.data(), 500, written), 0);
        EXPECT_EQ(written, c.kernel == HostKernel::Real ? 412 : 500);
        // Overwriting needs no room at all.
        FileSeek(handle, SeekFrom::Start, 0, position);
        EXPECT_EQ(FileWrite(handle, bytes.data(), 512, written), 0);
        EXPECT_EQ(written, 512);
        FileClose(handle);
        EXPECT_EQ(HostReadFile("C:\\OLD.DAT").size(), 512u);

        // Deleting gives the room back.
        ASSERT_EQ(FileDelete("C:\\NEW.DAT"), 0);
        EXPECT_EQ(FreeSpaceQuery(), 1024);
    }
}

TEST_F(HostFilesTest, WithoutAFreeSpaceFigureTheDiskNeverFills) {
    EXPECT_EQ(HostFreeBytes(), 0xFFFFFFFFu);
    int answered = 0;
    HostSetInterruptHandler(0x21, [&](Registers&) { ++answered; });
    FreeSpaceQuery();
    EXPECT_EQ(answered, 1) << "the query is left to the test's handler";
    HostSetFreeBytes(0);
    FreeSpaceQuery();
    EXPECT_EQ(answered, 2) << "a handler the test set still takes it";
}

// A critical error fails the operation it hits, with 150 + its number, and does nothing else.
TEST_F(HostFilesTest, ACriticalErrorFailsTheNthOperationWithItsNumber) {
    HostWriteFile("C:\\F.TXT", {1});
    HostCriticalError(2, HostCritical::GeneralFailure);
    FileHandle handle;
    ASSERT_EQ(FileOpen("C:\\F.TXT", OpenMode::Read, handle), 0);
    uint8_t byte = 0;
    uint16_t got = 9;
    EXPECT_EQ(FileRead(handle, &byte, 1, got), 162);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(FileRead(handle, &byte, 1, got), 0) << "only the one operation fails";
    EXPECT_EQ(byte, 1);
    FileClose(handle);
    HostCriticalError(1, HostCritical::DriveNotReady);
    EXPECT_EQ(FileCreate("C:\\NEW.TXT", 0, handle), 152);
    EXPECT_FALSE(HostFileExists("C:\\NEW.TXT"));
}

TEST_F(HostFilesTest, AFaultAimedAtAFileWaitsForItsNthNamingCall) {
    HostWriteFile("C:\\F.TXT", {1});
    HostWriteFile("C:\\G.TXT", {2});
    HostCriticalErrorNamed("c:\\f.txt", HostCritical::DriveNotReady, 2);
    FileHandle handle;
    uint16_t attributes = 0;
    EXPECT_EQ(FileOpen("C:\\G.TXT", OpenMode::Read, handle), 0) << "another file";
    FileClose(handle);
    ASSERT_EQ(FileOpen("C:\\F.TXT", OpenMode::Read, handle), 0) << "the first call passes";
    uint8_t byte = 0;
    uint16_t got = 0;
    EXPECT_EQ(FileRead(handle, &byte, 1, got), 0) << "calls on its handle are not counted";
    FileClose(handle);
    EXPECT_EQ(FileRename("F.TXT", "H.TXT"), 152);
    EXPECT_TRUE(HostFileExists("C:\\F.TXT"));
    EXPECT_EQ(FileGetAttributes("C:\\F.TXT", attributes), 0) << "only once";
    HostFailFileNamed("C:\\NEW.TXT", DosError::AccessDenied);
    EXPECT_EQ(Create("C:\\NEW.TXT"), DosError::AccessDenied) << "a file not there yet";
    EXPECT_FALSE(HostFileExists("C:\\NEW.TXT"));
    EXPECT_EQ(Create("C:\\NEW.TXT"), 0);
}

// The floppy drive of a real PC, with no disk in it, against DOSBox's missing drive.
TEST_F(HostFilesTest, ARealKernelMeetsAnEmptyFloppyWhereDosBoxHasNoDrive) {
    struct Case {
        HostKernel kernel;
        uint16_t error;
    } cases[] = {{HostKernel::DosBox, DosError::PathNotFound}, {HostKernel::Real, 162}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel == HostKernel::Real ? "real kernel" : "DOSBox");
        HostReset();
        HostSetKernel(c.kernel);
        FileHandle handle;
        uint16_t attributes = 0;
        EXPECT_EQ(FileCreate("A:\\REPORT.TXT", 0, handle), c.error);
        EXPECT_EQ(FileOpen("a:report.txt", OpenMode::Read, handle), c.error);
        EXPECT_EQ(FileGetAttributes("A:\\REPORT.TXT", attributes), c.error);
        EXPECT_EQ(FileDelete("A:\\REPORT.TXT"), c.error);
        EXPECT_TRUE(fs::is_empty(HostDriveRoot()));
    }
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
