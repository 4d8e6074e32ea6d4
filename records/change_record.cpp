// The change record "Oldclnt.tbc" and the fingerprints of the data files it holds.
#include "records/change_record.h"
#include "platform/dos_file.h"

void AddToFingerprint(FileFingerprint& fingerprint, const void* bytes, uint16_t count) {
    constexpr uint32_t Prime = 16777619u;
    const uint8_t* byte = static_cast<const uint8_t*>(bytes);
    uint32_t sum = fingerprint.sum;
    // Four bytes a turn, the sum kept in a register: the log's rewrite sums its bytes three
    // times (as read, as written, and as the disk gives them back).
    uint16_t i = 0;
    for (; uint16_t(count - i) >= 4; i = uint16_t(i + 4)) {
        sum = (sum ^ byte[i]) * Prime;
        sum = (sum ^ byte[i + 1]) * Prime;
        sum = (sum ^ byte[i + 2]) * Prime;
        sum = (sum ^ byte[i + 3]) * Prime;
    }
    for (; i < count; ++i) sum = (sum ^ byte[i]) * Prime;
    fingerprint.sum = sum;
    fingerprint.size += count;
}

namespace {
// Reads an open file to its end into the fingerprint, writing each block to copy as well when
// it is not null. The DOS error of the first read or write that failed.
uint16_t ReadThrough(FileHandle source, const FileHandle* copy, FileFingerprint& fingerprint) {
    fingerprint = EmptyFingerprint;
    uint8_t buffer[256];
    for (;;) {
        uint16_t bytesRead = 0;
        uint16_t error = FileRead(source, buffer, sizeof buffer, bytesRead);
        if (error == DosError::None && bytesRead != 0 && copy != nullptr) error = WriteRecord(*copy, buffer, bytesRead);
        if (error != DosError::None || bytesRead == 0) return error;
        AddToFingerprint(fingerprint, buffer, bytesRead);
    }
}
}  // namespace

uint16_t FingerprintOf(DataFile file, FileFingerprint& fingerprint) {
    fingerprint = EmptyFingerprint;
    FileHandle handle;
    uint16_t error = FileOpen(DataFileName(file), OpenMode::Read, handle);
    if (error != DosError::None) return error;
    error = ReadThrough(handle, nullptr, fingerprint);
    uint16_t closeError = FileClose(handle);
    return error != DosError::None ? error : closeError;
}

uint16_t WriteChangeRecord(const ChangeRecord& record) {
    FileHandle handle;
    uint16_t error = FileCreate(DataFileName(DataFile::LastChange), 0, handle);
    if (error != DosError::None) return error;
    error = WriteRecord(handle, &record, sizeof record);
    uint16_t closeError = FileClose(handle);
    return error != DosError::None ? error : closeError;
}

bool ReadChangeRecord(ChangeRecord& record) {
    FileHandle handle;
    if (FileOpen(DataFileName(DataFile::LastChange), OpenMode::Read, handle) != DosError::None) return false;
    ChangeRecord read;
    uint16_t bytesRead = 0;
    uint16_t error = FileRead(handle, &read, sizeof read, bytesRead);
    FileClose(handle);
    if (error != DosError::None || bytesRead != sizeof read) return false;
    record = read;
    return true;
}

StatusRecord StatusWithMomentOf(const StatusRecord& now, const StatusRecord& wanted) {
    StatusRecord status = now;
    status.clientName = wanted.clientName;
    status.eventTime = wanted.eventTime;
    status.eventDate = wanted.eventDate;
    status.running = wanted.running;
    return status;
}

uint16_t RemoveBackups(DataFile& failed) {
    constexpr DataFile Backups[] = {DataFile::OldTimeLog, DataFile::OldClientNames, DataFile::LastChange};
    for (DataFile backup : Backups) {
        uint16_t error = FileDelete(DataFileName(backup));
        if (error != DosError::None && error != DosError::FileNotFound) {
            failed = backup;
            return error;
        }
    }
    return DosError::None;
}

uint16_t PutChangeRecord(const ChangeRecord& record, DataFile& failed) {
    uint16_t error = WriteChangeRecord(record);
    if (error != DosError::None) {
        FileDelete(DataFileName(DataFile::LastChange));
        failed = DataFile::LastChange;
    }
    return error;
}

uint16_t CopyWholeFile(DataFile from, DataFile to, FileFingerprint& copied, bool& sourceMissing) {
    copied = EmptyFingerprint;
    FileHandle source, copy;
    uint16_t error = FileOpen(DataFileName(from), OpenMode::Read, source);
    sourceMissing = error != DosError::None;
    if (sourceMissing) return error;
    error = FileCreate(DataFileName(to), 0, copy);
    if (error != DosError::None) {
        FileClose(source);
        return error;
    }
    error = ReadThrough(source, &copy, copied);
    uint16_t copyClose = FileClose(copy), sourceClose = FileClose(source);
    if (error == DosError::None) error = copyClose;
    return error != DosError::None ? error : sourceClose;
}
