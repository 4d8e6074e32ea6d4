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

class StatusFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // the program file is C:\CHRONEX.EXE
        BuildFileNames();
        CurrentStatus = StatusRecord{};   // as at program start
    }
};

TEST_F(StatusFileTest, WriteStatusStoresTheRecordByteForByte) {
    StatusRecord record = {};
    record.hotKey = 0x0A14;
    record.clientName.Assign("Acme");
    record.eventTime = 45296;
    record.eventDate = 155949;
    record.running = 1;
    record.reserved = 0x1234;
    ASSERT_EQ(WriteStatus(record), 0);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(0x0A14, "Acme", 45296, 155949, 1, 0x1234));
}

TEST_F(StatusFileTest, TheFirstStatusFileHoldsNoneNotRunningAndZeroReserved) {
    HostSetClock(2026, 12, 22, 9, 30, 15);
    SetDefaultStatus(CurrentStatus);
    ASSERT_EQ(WriteStatus(CurrentStatus), 0);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(0x0A14, "None", 9 * 3600 + 30 * 60 + 15, 155949, 0, 0));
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
    SetDefaultStatus(CurrentStatus);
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

TEST_F(StatusFileTest, ADirectoryNamedClientTbrCannotBeRead) {
    std::filesystem::create_directories(HostPath(StatusPath));
    EXPECT_FALSE(ReadStatusFile(CurrentStatus));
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

// Create, write, close: the first failing step's error, the file closed once it was made.
TEST_F(StatusFileTest, WriteStatusReturnsTheFirstError) {
    std::vector<uint8_t> before = StatusBytes(0x0A14, "Old", 1, 2, 0, 0);
    StatusRecord record = {};
    record.clientName.Assign("New");
    struct Case {
        int step;
        uint16_t error;
        size_t sizeAfter;
    } cases[] = {
        {1, DosError::AccessDenied, 39},   // create refused: the old file stays
        {2, DosError::WriteFault, 0},      // created, so truncated, and nothing written
        {3, DosError::InvalidHandle, 39},  // written, close refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        HostReset();
        HostWriteFile(StatusPath, before);
        int start = HostFileOperationCount();
        HostFailFileOperation(c.step, c.error);
        EXPECT_EQ(WriteStatus(record), c.error);
        EXPECT_EQ(HostReadFile(StatusPath).size(), c.sizeAfter);
        EXPECT_EQ(HostFileOperationCount() - start, c.step == 1 ? 1 : 3);   // a created file is closed
    }
}

TEST_F(StatusFileTest, TheStepsCanBeTakenOneByOne) {
    HostWriteFile(StatusPath, StatusBytes(0x0A14, "Old", 1, 2, 0, 0));
    FileHandle handle;
    ASSERT_EQ(CreateStatusFile(handle), 0);
    EXPECT_TRUE(HostReadFile(StatusPath).empty());   // truncated at once
    StatusRecord record = {};
    record.clientName.Assign("New");
    ASSERT_EQ(WriteStatusRecord(handle, record), 0);
    ASSERT_EQ(FileClose(handle), 0);
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes(0, "New", 0, 0, 0, 0));
}
}  // namespace
