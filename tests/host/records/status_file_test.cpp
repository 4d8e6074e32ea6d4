// The status file: its 39 bytes, the Reserved word carried through, short and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_file.h"

namespace {
const char* const StatusPath = "C:\\CLIENT.TBR";

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A status record laid out by hand, the name's unused bytes zero.
std::vector<uint8_t> StatusBytes(uint16_t hotKey, const std::string& name, int32_t time, int32_t date,
                                 uint8_t running, uint16_t reserved) {
    std::vector<uint8_t> bytes;
    PutLittleEndian(bytes, hotKey, 2);
    bytes.push_back(uint8_t(name.size()));
    for (size_t i = 0; i < 25; ++i) bytes.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    PutLittleEndian(bytes, uint32_t(time), 4);
    PutLittleEndian(bytes, uint32_t(date), 4);
    bytes.push_back(running);
    PutLittleEndian(bytes, reserved, 2);
    return bytes;
}

// The same record as the program holds it.
StatusRecord Record(uint16_t hotKey, const char* name, int32_t time, int32_t date, uint8_t running, uint16_t reserved) {
    StatusRecord record = {};
    record.hotKey = hotKey;
    record.clientName.Assign(name);
    record.eventTime = time;
    record.eventDate = date;
    record.running = running;
    record.reserved = reserved;
    return record;
}

class StatusFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // the program file is C:\CHRONEX.EXE
        BuildFileNames();
        CurrentStatus = StatusRecord{};   // as at program start
    }
};

TEST_F(StatusFileTest, WriteStatusStoresTheRecordByteForByte) {
    const struct {
        uint16_t hotKey;
        const char* name;
        int32_t time, date;
        uint8_t running;
        uint16_t reserved;
    } cases[] = {
        {0x0A14, "Acme", 45296, 155949, 1, 0x1234},
        {0x0C58, "ABCDEFGHIJKLMNOPQRSTUVWXY", 86399, 0, 0, 0xFFFF},   // a full name, the day's last second
        {0x0000, "", -1, -1, 0, 0},                                   // no key, no name, no moment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(WriteStatus(Record(c.hotKey, c.name, c.time, c.date, c.running, c.reserved)), 0);
        EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(c.hotKey, c.name, c.time, c.date, c.running, c.reserved));
    }
}

TEST_F(StatusFileTest, TheDefaultRecordCarriesTheGivenKeyNoneNotRunningAndZeroReserved) {
    HostSetClock(2026, 12, 22, 9, 30, 15);
    CurrentStatus.clientName.Assign("A much longer old name");
    SetDefaultStatus(CurrentStatus, 0x0C1E);
    ASSERT_EQ(WriteStatus(CurrentStatus), 0);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(0x0C1E, "None", 9 * 3600 + 30 * 60 + 15, 155949, 0, 0));
}

TEST_F(StatusFileTest, ReservedBytesSurviveEveryRewriteAndTheDefaultRecord) {
    HostWriteFile(StatusPath, StatusBytes(0x0C1E, "Acme", 100, 155000, 1, 0xBEEF));
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
    EXPECT_EQ(CurrentStatus.hotKey, 0x0C1E);
    EXPECT_EQ(CurrentStatus.running, 1);

    CurrentStatus.running = 0;
    CurrentStatus.clientName.Assign("Zeta");
    ASSERT_EQ(WriteStatus(CurrentStatus), 0);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(0x0C1E, "Zeta", 100, 155000, 0, 0xBEEF));

    // The file goes away; the default record written in its place keeps the word read before.
    ASSERT_EQ(FileDelete(StatusPath), 0);
    EXPECT_FALSE(ReadStatusFile(CurrentStatus));
    SetDefaultStatus(CurrentStatus, DefaultHotKey);
    ASSERT_EQ(WriteStatus(CurrentStatus), 0);
    std::vector<uint8_t> bytes = HostReadFile(StatusPath);
    ASSERT_EQ(bytes.size(), 39u);
    EXPECT_EQ(bytes[37], 0xEF);
    EXPECT_EQ(bytes[38], 0xBE);
    EXPECT_EQ(bytes[2], 4);   // "None"
}

TEST_F(StatusFileTest, AShortOrMissingStatusFileCountsAsMissing) {
    StatusRecord record = {};
    record.hotKey = 0x1111;
    EXPECT_FALSE(ReadStatusFile(record));   // no file
    std::vector<uint8_t> whole = StatusBytes(0x0A14, "Acme", 1, 2, 1, 3);
    for (size_t size : {0u, 1u, 20u, 38u}) {
        HostWriteFile(StatusPath, std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
        EXPECT_FALSE(ReadStatusFile(record)) << size;
        EXPECT_EQ(record.hotKey, 0x1111) << size;
    }
    std::vector<uint8_t> longer = whole;
    longer.insert(longer.end(), 5, 0xFF);
    HostWriteFile(StatusPath, longer);
    EXPECT_TRUE(ReadStatusFile(record));
    EXPECT_EQ(record.hotKey, 0x0A14);
}

TEST_F(StatusFileTest, AnOverlongNameLengthIsCutToTheCapacity) {
    std::vector<uint8_t> bytes = StatusBytes(0x0A14, "ABCDEFGHIJKLMNOPQRSTUVWXY", 1, 2, 0, 0);
    bytes[2] = 200;
    HostWriteFile(StatusPath, bytes);
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
    EXPECT_EQ(CurrentStatus.clientName.length, 25);
    EXPECT_TRUE(CurrentStatus.clientName.Equals("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(CurrentStatus.eventTime, 1);
}

TEST_F(StatusFileTest, AReadErrorEndsTheProgram) {
    HostWriteFile(StatusPath, StatusBytes(0x0A14, "Acme", 1, 2, 0, 0));
    HostFailFileOperation(2, DosError::ReadFault);   // open, then read
    EXPECT_THROW(ReadStatusFile(CurrentStatus), HostProgramExit);
}

// A short file keeps each field it holds whole; the moment's time and date go together.
TEST_F(StatusFileTest, AShortFileGivesEveryWholeFieldAndNothingElse) {
    const std::vector<uint8_t> file = StatusBytes(0x0C1E, "Acme", 3600, 155000, 1, 0xBEEF);
    const StatusRecord before = Record(0x0A14, "None", 7, 8, 0, 0x1234);
    struct Case {
        size_t size;
        StatusFileState state;
        bool key, name, moment, running, reserved;
    } cases[] = {
        {0, StatusFileState::Short, false, false, false, false, false},
        {1, StatusFileState::Short, false, false, false, false, false},
        {2, StatusFileState::Short, true, false, false, false, false},
        {27, StatusFileState::Short, true, false, false, false, false},
        {28, StatusFileState::Short, true, true, false, false, false},
        {32, StatusFileState::Short, true, true, false, false, false},   // a time without its date
        {36, StatusFileState::Short, true, true, true, false, false},
        {37, StatusFileState::Short, true, true, true, true, false},
        {38, StatusFileState::Short, true, true, true, true, false},     // one reserved byte missing
        {39, StatusFileState::Whole, true, true, true, true, true},
        {45, StatusFileState::Whole, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes = file;
        bytes.resize(c.size, 0x77);
        HostWriteFile(StatusPath, bytes);
        StatusRecord record = before;
        StatusFileRead read = ReadStatusFields(record);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.error, 0);
        EXPECT_EQ(record.hotKey, c.key ? 0x0C1E : 0x0A14);
        EXPECT_TRUE(record.clientName.Equals(c.name ? "Acme" : "None"));
        EXPECT_EQ(record.eventTime, c.moment ? 3600 : 7);
        EXPECT_EQ(record.eventDate, c.moment ? 155000 : 8);
        EXPECT_EQ(record.running, c.running ? 1 : 0);
        EXPECT_EQ(record.reserved, c.reserved ? 0xBEEF : 0x1234);
        EXPECT_EQ(HostReadFile(StatusPath), bytes) << "reading changes nothing";
    }
}

// What cannot be read is told apart from what is missing, and leaves the record alone.
TEST_F(StatusFileTest, AFileThatCannotBeReadSaysWhyAndChangesNothing) {
    const std::vector<uint8_t> file = StatusBytes(0x0C1E, "Acme", 3600, 155000, 1, 0xBEEF);
    struct Case {
        const char* what;
        int failingStep;   // 1 open, 2 read, 3 close; 0 none
        uint16_t error;
        bool directory;
        StatusFileState state;
        uint16_t reported;
    } cases[] = {
        {"no file", 0, 0, false, StatusFileState::Missing, 0},
        {"a directory of that name", 0, 0, true, StatusFileState::NotOpened, DosError::AccessDenied},
        {"open refused", 1, DosError::AccessDenied, false, StatusFileState::NotOpened, DosError::AccessDenied},
        {"no handle left", 1, DosError::TooManyOpenFiles, false, StatusFileState::NotOpened, DosError::TooManyOpenFiles},
        {"read fails", 2, DosError::ReadFault, false, StatusFileState::NotRead, DosError::ReadFault},
        {"close fails", 3, DosError::InvalidHandle, false, StatusFileState::NotRead, DosError::InvalidHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.directory) std::filesystem::create_directories(HostPath(StatusPath));
        else if (c.state != StatusFileState::Missing) HostWriteFile(StatusPath, file);
        if (c.failingStep != 0) HostFailFileOperation(c.failingStep, c.error);
        StatusRecord record = {};
        record.clientName.Assign("Kept");
        StatusFileRead read = ReadStatusFields(record);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.error, c.reported);
        EXPECT_TRUE(record.clientName.Equals("Kept"));
        EXPECT_EQ(record.hotKey, 0);
        if (c.directory) EXPECT_TRUE(std::filesystem::is_directory(HostPath(StatusPath)));
        else if (c.state != StatusFileState::Missing) EXPECT_EQ(HostReadFile(StatusPath), file);
        else EXPECT_FALSE(HostFileExists(StatusPath)) << "reading creates nothing";
    }
}

// How many more files can be opened: a handle left open by a failed rewrite shows here.
int FreeHandles() {
    std::vector<FileHandle> opened;
    FileHandle handle;
    while (FileOpen("NUL", OpenMode::Read, handle) == 0) opened.push_back(handle);
    for (FileHandle h : opened) FileClose(h);
    return int(opened.size());
}

// Whatever the old file was, a rewrite leaves exactly the new 39 bytes, or refuses and leaves
// the old file as it was.
TEST_F(StatusFileTest, WriteStatusLeavesExactlyOneRecordOrRefusesAndKeepsTheOldFile) {
    const std::vector<uint8_t> old = StatusBytes(0x0C1E, "Old", 1, 2, 1, 0x0304);
    const std::vector<uint8_t> fresh = StatusBytes(0x0A14, "New", 45296, 155949, 0, 0x0304);
    std::vector<uint8_t> longer = old;
    longer.insert(longer.end(), 100, 0xEE);
    const StatusRecord record = Record(0x0A14, "New", 45296, 155949, 0, 0x0304);
    enum class Old { Missing, Empty, Short, Whole, Longer, Directory, ReadOnly };
    struct Case {
        const char* what;
        Old old;
        uint16_t error;
    } cases[] = {
        {"no file: created", Old::Missing, 0},
        {"an empty file", Old::Empty, 0},
        {"a short file", Old::Short, 0},
        {"one record", Old::Whole, 0},
        {"a longer file is cut", Old::Longer, 0},
        {"a directory of that name", Old::Directory, DosError::AccessDenied},
        {"a read-only file", Old::ReadOnly, DosError::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostSetKernel(HostKernel::Real);
        int freeHandles = FreeHandles();
        std::vector<uint8_t> before;
        switch (c.old) {
        case Old::Missing: break;
        case Old::Empty: before = {}; break;
        case Old::Short: before.assign(old.begin(), old.begin() + 38); break;
        case Old::Whole: case Old::ReadOnly: before = old; break;
        case Old::Longer: before = longer; break;
        case Old::Directory: std::filesystem::create_directories(HostPath(StatusPath)); break;
        }
        if (c.old != Old::Missing && c.old != Old::Directory) HostWriteFile(StatusPath, before);
        if (c.old == Old::ReadOnly) {
            ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::ReadOnly), 0);
        }
        EXPECT_EQ(WriteStatus(record), c.error);
        if (c.old == Old::Directory) {
            EXPECT_TRUE(std::filesystem::is_directory(HostPath(StatusPath)));
        } else {
            EXPECT_EQ(HostReadFile(StatusPath), c.error == 0 ? fresh : before);
        }
        EXPECT_EQ(FreeHandles(), freeHandles) << "the file is closed";
    }
}

// A failure or a power cut after any step leaves a status file whose first record is whole,
// the old one or the new one: the old bytes are never cut before the new ones are written.
TEST_F(StatusFileTest, AFailedRewriteNeverLeavesTheFileWithoutARecord) {
    std::vector<uint8_t> old = StatusBytes(0x0C1E, "Old", 1, 2, 1, 0x0304);
    old.insert(old.end(), 10, 0xEE);   // an excess for the cut to remove
    const std::vector<uint8_t> fresh = StatusBytes(0x0A14, "New", 45296, 155949, 0, 0x0304);
    std::vector<uint8_t> freshUncut = fresh;
    freshUncut.insert(freshUncut.end(), 10, 0xEE);
    const StatusRecord record = Record(0x0A14, "New", 45296, 155949, 0, 0x0304);
    struct Case {
        const char* what;
        int step;
        uint16_t error;
        const std::vector<uint8_t>& after;
    } cases[] = {
        {"open refused", 1, DosError::AccessDenied, old},
        {"the write fails", 2, DosError::WriteFault, old},
        {"the cut fails", 3, DosError::WriteFault, freshUncut},
        {"the close fails", 4, DosError::InvalidHandle, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostWriteFile(StatusPath, old);
        int freeHandles = FreeHandles();
        HostFailFileOperation(c.step, c.error);
        EXPECT_EQ(WriteStatus(record), c.error);
        EXPECT_EQ(HostReadFile(StatusPath), c.after);
        StatusRecord read = {};
        EXPECT_TRUE(ReadStatusFile(read)) << "the next pop-up still finds a whole record";
        // A close that fails leaves its handle as it was; every other step's file is closed.
        if (c.step != 4) {
            EXPECT_EQ(FreeHandles(), freeHandles) << "the file is closed";
        }
    }
}

// A caller that takes the steps itself, as the commands do, gets one whole record in place of
// whatever was there, and the old record until its own write succeeds.
TEST_F(StatusFileTest, TheStepsLeaveOneRecordAndKeepTheOldOneUntilTheWrite) {
    const StatusRecord record = Record(0x0C1E, "New", 0, 0, 1, 0);
    const std::vector<uint8_t> fresh = StatusBytes(0x0C1E, "New", 0, 0, 1, 0);
    std::vector<uint8_t> longer = StatusBytes(0x0A14, "Old", 1, 2, 0, 0);
    longer.resize(60, 0xEE);
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "no file" : "a longer file");
        SetUp();
        if (!missing) HostWriteFile(StatusPath, longer);
        FileHandle handle;
        ASSERT_EQ(CreateStatusFile(handle), 0);
        EXPECT_EQ(HostReadFile(StatusPath), missing ? std::vector<uint8_t>{} : longer) << "nothing cut yet";
        ASSERT_EQ(WriteStatusRecord(handle, record), 0);
        ASSERT_EQ(FileClose(handle), 0);
        EXPECT_EQ(HostReadFile(StatusPath), fresh);
    }
}
}  // namespace
