// Appending start and stop events to the time log.
#include "records/time_log.h"
#include "platform/dos_file.h"
#include "records/client_key.h"
#include "records/data_files.h"

LogRecord LogRecordFor(const StatusRecord& status, const char* label) {
    LogRecord record = {};
    record.clientName = UpperCased(status.clientName);
    record.eventLabel.Assign(label);
    record.eventTime = status.eventTime;
    record.eventDate = status.eventDate;
    return record;
}

uint16_t AppendLogRecord(const LogRecord& record) {
    const char* name = DataFileName(DataFile::TimeLog);
    FileHandle file;
    uint16_t error = FileOpen(name, OpenMode::ReadWrite, file);
    // Only a log that is not there is created: one that exists but cannot be opened must not
    // be truncated.
    if (error == DosError::FileNotFound) error = FileCreate(name, 0, file);
    if (error != DosError::None) return error;
    uint32_t size = 0, position = 0;
    error = FileSize(file, size);
    if (error == DosError::None) {
        uint32_t wholeRecords = size / sizeof(LogRecord);
        error = FileSeek(file, SeekFrom::Start, int32_t(wholeRecords * sizeof(LogRecord)), position);
    }
    if (error == DosError::None) error = WriteRecord(file, &record, sizeof record);
    uint16_t closeError = FileClose(file);
    return error != DosError::None ? error : closeError;
}
