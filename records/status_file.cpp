// Reading and rewriting the single 39-byte record of the status file.
#include "records/status_file.h"
#include "platform/runtime.h"
#include "records/data_files.h"
#include "records/date_time.h"

StatusRecord CurrentStatus;

bool ReadStatusFile(StatusRecord& record) {
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::Status), OpenMode::Read, file) != DosError::None) return false;
    StatusRecord read;
    uint16_t bytesRead = 0;
    IoCheck(FileRead(file, &read, sizeof read, bytesRead));
    IoCheck(FileClose(file));
    if (bytesRead != sizeof read) return false;
    read.clientName.length = uint8_t(read.clientName.Length());
    record = read;
    return true;
}

void SetDefaultStatus(StatusRecord& record) {
    record.hotKey = DefaultHotKey;
    record.clientName = ClientName{};   // no bytes of an earlier name left behind the text
    record.clientName.Assign(NoClientName);
    record.eventTime = CurrentTime();
    record.eventDate = Today();
    record.running = 0;
}

uint16_t CreateStatusFile(FileHandle& handle) {
    return FileCreate(DataFileName(DataFile::Status), 0, handle);
}

uint16_t WriteStatusRecord(FileHandle handle, const StatusRecord& record) {
    return WriteRecord(handle, &record, sizeof record);
}

uint16_t WriteStatus(const StatusRecord& record) {
    FileHandle file;
    uint16_t error = CreateStatusFile(file);
    if (error != DosError::None) return error;
    error = WriteStatusRecord(file, record);
    uint16_t closeError = FileClose(file);
    return error != DosError::None ? error : closeError;
}
