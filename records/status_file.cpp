// Reading and rewriting the single 39-byte record of the status file.
#include "records/status_file.h"
#include <cstddef>
#include "platform/runtime.h"
#include "records/data_files.h"
#include "records/date_time.h"

StatusRecord CurrentStatus;

namespace {
// How many leading bytes of a short record are whole fields. The time and date of the moment
// count as one field: a time without its date would name another moment.
uint16_t WholeFieldBytes(uint16_t bytesRead) {
    constexpr uint16_t FieldEnds[] = {
        offsetof(StatusRecord, clientName),   // the hot key
        offsetof(StatusRecord, eventTime),    // the name
        offsetof(StatusRecord, running),      // the moment
        offsetof(StatusRecord, reserved),     // the Running byte
        sizeof(StatusRecord),
    };
    uint16_t whole = 0;
    for (uint16_t end : FieldEnds)
        if (end <= bytesRead) whole = end;
    return whole;
}
}  // namespace

StatusFileRead ReadStatusFields(StatusRecord& record) {
    FileHandle file;
    uint16_t error = FileOpen(DataFileName(DataFile::Status), OpenMode::Read, file);
    if (error == DosError::FileNotFound) return {StatusFileState::Missing, DosError::None};
    if (error != DosError::None) return {StatusFileState::NotOpened, error};
    StatusRecord read = record;
    uint16_t bytesRead = 0;
    error = FileRead(file, &read, sizeof read, bytesRead);
    uint16_t closeError = FileClose(file);
    if (error == DosError::None) error = closeError;
    if (error != DosError::None) return {StatusFileState::NotRead, error};

    uint16_t whole = WholeFieldBytes(bytesRead);
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&read);
    uint8_t* to = reinterpret_cast<uint8_t*>(&record);
    for (uint16_t i = 0; i < whole; ++i) to[i] = from[i];
    if (whole >= offsetof(StatusRecord, eventTime)) record.clientName.length = uint8_t(record.clientName.Length());
    return {bytesRead >= sizeof read ? StatusFileState::Whole : StatusFileState::Short, DosError::None};
}

bool ReadStatusFile(StatusRecord& record) {
    StatusRecord read = record;
    StatusFileRead result = ReadStatusFields(read);
    if (result.state == StatusFileState::NotRead) IoCheck(result.error);
    if (result.state != StatusFileState::Whole) return false;
    record = read;
    return true;
}

void SetDefaultStatus(StatusRecord& record, HotKey hotKey) {
    record.hotKey = hotKey;
    record.clientName = ClientName{};   // no bytes of an earlier name left behind the text
    record.clientName.Assign(NoClientName);
    record.eventTime = CurrentTime();
    record.eventDate = Today();
    record.running = 0;
}

// Opened, not created: creating would empty the file before the new record is in it.
uint16_t CreateStatusFile(FileHandle& handle) {
    const char* name = DataFileName(DataFile::Status);
    uint16_t error = FileOpen(name, OpenMode::Write, handle);
    if (error == DosError::FileNotFound) error = FileCreate(name, 0, handle);
    return error;
}

uint16_t WriteStatusRecord(FileHandle handle, const StatusRecord& record) {
    uint16_t error = WriteRecord(handle, &record, sizeof record);
    // DOS ends a file where a write of no bytes is made: this cuts what lay beyond the record.
    if (error == DosError::None) error = WriteRecord(handle, &record, 0);
    return error;
}

uint16_t WriteStatus(const StatusRecord& record) {
    FileHandle file;
    uint16_t error = CreateStatusFile(file);
    if (error != DosError::None) return error;
    error = WriteStatusRecord(file, record);
    uint16_t closeError = FileClose(file);
    return error != DosError::None ? error : closeError;
}
