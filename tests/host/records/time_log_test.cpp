// The time log: records byte for byte, appending after the last whole record, its errors, and
// a record that reached the log never written twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/data_files.h"
#include "records/time_log.h"

namespace {
const char* const LogPath = "C:\\CLIENT.TBD";

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

void PutString(std::vector<uint8_t>& bytes, const std::string& s, size_t capacity) {
    bytes.push_back(uint8_t(s.size()));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

std::vector<uint8_t> LogBytes(const std::string& name, const std::string& label, int32_t time, int32_t date) {
    std::vector<uint8_t> bytes;
    PutString(bytes, name, 25);
    PutString(bytes, label, 10);
    PutLittleEndian(bytes, uint32_t(time));
    PutLittleEndian(bytes, uint32_t(date));
    return bytes;
}

StatusRecord Status(const char* name, int32_t time, int32_t date) {
    StatusRecord status = {};
    status.clientName.Assign(name);
    status.eventTime = time;
    status.eventDate = date;
    return status;
}

uint16_t Append(const LogRecord& record) {
    LogAppend result = AppendLogRecord(record);
    EXPECT_EQ(result.recorded, result.error == 0);
    return result.error;
}

class TimeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        BuildFileNames();
    }
};

TEST_F(TimeLogTest, RecordsAreAppendedByteForByte) {
    ASSERT_EQ(Append(LogRecordFor(Status("Acme co", 45296, 155949), StartLabel)), 0);
    ASSERT_EQ(Append(LogRecordFor(Status("Acme co", 50000, 155950), StopLabel)), 0);
    std::vector<uint8_t> expected = LogBytes("ACME CO", "Start time", 45296, 155949);
    std::vector<uint8_t> second = LogBytes("ACME CO", "Stop time", 50000, 155950);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(HostReadFile(LogPath), expected);
}

TEST_F(TimeLogTest, LogNamesAreCapitalsWithTheirBlanks) {
    EXPECT_TRUE(LogRecordFor(Status(" acme ", 0, 0), StartLabel).clientName.Equals(" ACME "));
    LogRecord full = LogRecordFor(Status("abcdefghijklmnopqrstuvwxy", 0, 0), StopLabel);
    EXPECT_TRUE(full.clientName.Equals("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_TRUE(full.eventLabel.Equals("Stop time"));
}

TEST_F(TimeLogTest, APartialLastRecordIsOverwritten) {
    std::vector<uint8_t> log = LogBytes("ACME", "Start time", 1, 2);
    log.insert(log.end(), 20, 0xEE);   // an interrupted write
    HostWriteFile(LogPath, log);
    ASSERT_EQ(Append(LogRecordFor(Status("Acme", 3, 4), StopLabel)), 0);
    std::vector<uint8_t> expected = LogBytes("ACME", "Start time", 1, 2);
    std::vector<uint8_t> appended = LogBytes("ACME", "Stop time", 3, 4);
    expected.insert(expected.end(), appended.begin(), appended.end());
    EXPECT_EQ(HostReadFile(LogPath), expected);
}

// Open, seek to the end and back (the size), seek to the last whole record, read it, write,
// close; after a failed close, open, size, seek, read and close again to look.
TEST_F(TimeLogTest, TheFirstFailingStepsErrorIsReturnedAndTheLogIsLeftAsItWas) {
    std::vector<uint8_t> before = LogBytes("ACME", "Start time", 1, 2);
    LogRecord record = LogRecordFor(Status("Acme", 3, 4), StopLabel);
    struct Case {
        int step;
        uint16_t error;
        bool written;    // the log holds the record afterwards
        bool recorded;   // what the append says about it
    } cases[] = {
        {1, DosError::AccessDenied, false, false},   // the log exists: it is not created over
        {1, DosError::TooManyOpenFiles, false, false},
        {2, 25, false, false},
        {3, 25, false, false},
        {4, 25, false, false},
        {5, DosError::ReadFault, false, false},
        {6, DosError::WriteFault, false, false},
        {7, DosError::InvalidHandle, true, true},   // written, and found when looked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        HostReset();
        HostWriteFile(LogPath, before);
        HostFailFileOperation(c.step, c.error);
        LogAppend result = AppendLogRecord(record);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.recorded, c.recorded);
        EXPECT_EQ(HostReadFile(LogPath).size(), c.written ? 90u : 45u);
    }
}

// A close that fails after the write leaves the caller unsure whether the record is there;
// trying again must not give the log the same event twice.
TEST_F(TimeLogTest, ARetryAfterAFailedCloseWritesTheRecordOnce) {
    std::vector<uint8_t> start = LogBytes("ACME", "Start time", 1, 2);
    LogRecord stop = LogRecordFor(Status("Acme", 3, 4), StopLabel);
    std::vector<uint8_t> expected = start;
    std::vector<uint8_t> stopBytes = LogBytes("ACME", "Stop time", 3, 4);
    expected.insert(expected.end(), stopBytes.begin(), stopBytes.end());
    HostWriteFile(LogPath, start);
    HostFailFileOperation(7, DosError::InvalidHandle);   // the close
    HostFailFileOperation(8, DosError::TooManyOpenFiles);   // and the look afterwards
    LogAppend failed = AppendLogRecord(stop);
    EXPECT_EQ(failed.error, DosError::InvalidHandle);
    EXPECT_FALSE(failed.recorded);
    EXPECT_EQ(Append(stop), 0);
    EXPECT_EQ(HostReadFile(LogPath), expected);

    // Another event after it is appended as usual, and so is the first one again after that.
    LogRecord restart = LogRecordFor(Status("Acme", 5, 4), StartLabel);
    EXPECT_EQ(Append(restart), 0);
    EXPECT_EQ(Append(stop), 0);
    EXPECT_EQ(HostReadFile(LogPath).size(), 4 * 45u);
}

TEST_F(TimeLogTest, AMissingLogIsCreatedAndAFailedCreateReported) {
    LogRecord record = LogRecordFor(Status("Acme", 3, 4), StartLabel);
    HostFailFileOperation(2, DosError::AccessDenied);   // open finds nothing, then create
    EXPECT_EQ(Append(record), DosError::AccessDenied);
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_EQ(Append(record), 0);
    EXPECT_EQ(HostReadFile(LogPath).size(), 45u);
}

TEST_F(TimeLogTest, ALogInAMissingDirectoryIsReported) {
    HostSetProgramPath("C:\\GONE\\CHRONEX.EXE");
    BuildFileNames();
    std::filesystem::remove(HostPath("C:\\GONE"));
    EXPECT_EQ(Append(LogRecordFor(Status("Acme", 3, 4), StartLabel)), DosError::PathNotFound);
}

// After a failed write the file is still closed, so failures do not use up the handles.
TEST_F(TimeLogTest, FailedAppendsDoNotLeakHandles) {
    LogRecord record = LogRecordFor(Status("Acme", 3, 4), StartLabel);
    ASSERT_EQ(Append(record), 0);
    LogRecord stop = LogRecordFor(Status("Acme", 3, 5), StopLabel);
    for (int i = 0; i < 20; ++i) {
        HostFailFileOperation(6, DosError::WriteFault);
        ASSERT_EQ(Append(stop), DosError::WriteFault) << i;
    }
    EXPECT_EQ(Append(stop), 0);
    EXPECT_EQ(HostReadFile(LogPath).size(), 90u);
}
}  // namespace
