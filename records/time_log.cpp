// Appending start and stop events to the time log.
#include "records/time_log.h"
#include "platform/dos_file.h"
#include "records/client_key.h"
#include "records/data_files.h"

namespace {
// Reads the last whole record of an open log, leaving the position just after it. False,
// with the error, when the log holds no whole record or the reading failed.
bool ReadLastRecord(FileHandle file, LogRecord& last, uint32_t& wholeRecords, uint16_t& error) {
    uint32_t size = 0, position = 0;
    wholeRecords = 0;
    error = FileSize(file, size);
    if (error != DosError::None) return false;
    wholeRecords = size / sizeof(LogRecord);
    if (wholeRecords == 0) return false;
    error = FileSeek(file, SeekFrom::Start, int32_t((wholeRecords - 1) * sizeof(LogRecord)), position);
    uint16_t bytesRead = 0;
    if (error == DosError::None) error = FileRead(file, &last, sizeof last, bytesRead);
    if (error == DosError::None && bytesRead != sizeof last) error = DosError::ReadFault;
    return error == DosError::None;
}

// Whether the log's last whole record is this event, read through a handle of its own.
bool LogEndsWith(const LogRecord& record) {
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, file) != DosError::None) return false;
    LogRecord last;
    uint32_t wholeRecords;
    uint16_t error;
    bool found = ReadLastRecord(file, last, wholeRecords, error) && SameEvent(last, record);
    FileClose(file);
    return found;
}
}  // namespace

LogRecord LogRecordFor(const StatusRecord& status, const char* label) {
    LogRecord record = {};
    record.clientName = UpperCased(status.clientName);
    record.eventLabel.Assign(label);
    record.eventTime = status.eventTime;
    record.eventDate = status.eventDate;
    return record;
}

LogRecord LogRecordFor(const ClientName& client, const char* label, DayNumber date, ClockTime time) {
    StatusRecord moment = {};
    moment.clientName = client;
    moment.eventDate = date;
    moment.eventTime = time;
    return LogRecordFor(moment, label);
}

bool IsStopRecord(const LogRecord& record) {
    // The label's length and its nine letters, compared in three pieces: every report line
    // asks this of two entries.
    static constexpr char Stop[10] = {9, 'S', 't', 'o', 'p', ' ', 't', 'i', 'm', 'e'};
    static_assert(sizeof record.eventLabel.length + 9 <= sizeof record.eventLabel, "the label holds the stop label");
    uint32_t label[2], stop[2];
    uint16_t labelEnd, stopEnd;
    const char* bytes = reinterpret_cast<const char*>(&record.eventLabel);
    __builtin_memcpy(label, bytes, 8);
    __builtin_memcpy(&labelEnd, bytes + 8, 2);
    __builtin_memcpy(stop, Stop, 8);
    __builtin_memcpy(&stopEnd, Stop + 8, 2);
    return label[0] == stop[0] && label[1] == stop[1] && labelEnd == stopEnd;
}

bool SameEvent(const LogRecord& a, const LogRecord& b) {
    return a.clientName == b.clientName && a.eventLabel == b.eventLabel && a.eventTime == b.eventTime &&
           a.eventDate == b.eventDate;
}

LogAppend AppendLogRecord(const LogRecord& record) {
    const char* name = DataFileName(DataFile::TimeLog);
    FileHandle file;
    uint16_t error = FileOpen(name, OpenMode::ReadWrite, file);
    // Only a log that is not there is created: one that exists but cannot be opened must not
    // be truncated.
    if (error == DosError::FileNotFound) error = FileCreate(name, 0, file);
    if (error != DosError::None) return LogAppend{error, false};
    LogRecord last;
    uint32_t wholeRecords = 0;
    if (ReadLastRecord(file, last, wholeRecords, error) && SameEvent(last, record)) {
        FileClose(file);
        return LogAppend{DosError::None, true};
    }
    // The position is now after the last whole record, or at the start of a log without one.
    if (error == DosError::None) error = WriteRecord(file, &record, sizeof record);
    uint16_t closeError = FileClose(file);
    if (error != DosError::None) return LogAppend{error, false};
    // DOS writes the file's new length at the close: after a failed close only a look tells
    // whether the record counts as part of the log.
    if (closeError != DosError::None) return LogAppend{closeError, LogEndsWith(record)};
    return LogAppend{DosError::None, true};
}
