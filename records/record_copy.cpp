// Copying a data file's whole records to a work file, and the records that follow them.
#include "records/record_copy.h"
#include "platform/dos_file.h"
#include "records/data_records.h"

void PutRecord(WorkCopy& work, const void* record, uint16_t bytes) {
    if (work.failed) return;
    if (WriteRecord(work.copy, record, bytes) != DosError::None) work.failed = true;
    else AddToFingerprint(work.written, record, bytes);
}

RecordCopyFault BeginCopy(DataFile from, DataFile to, uint16_t recordSize, WorkCopy& work, FileFingerprint& read) {
    FingerprintSum readSum = BeginFingerprint(PresentFingerprint);
    work.written = readSum;
    read = FinishFingerprint(readSum);
    work.failed = false;
    FileHandle source;
    if (FileOpen(DataFileName(from), OpenMode::Read, source) != DosError::None) return RecordCopyFault::Source;
    if (FileCreate(DataFileName(to), 0, work.copy) != DosError::None) {
        FileClose(source);
        return RecordCopyFault::Copy;
    }
    RecordCopyFault fault = RecordCopyFault::None;
    for (;;) {
        uint8_t record[sizeof(LogRecord)];
        uint16_t bytesRead = 0;
        if (FileRead(source, record, recordSize, bytesRead) != DosError::None) {
            fault = RecordCopyFault::Source;
            break;
        }
        AddToFingerprint(readSum, record, bytesRead);
        if (bytesRead < recordSize) break;
        PutRecord(work, record, recordSize);
    }
    if (FileClose(source) != DosError::None && fault == RecordCopyFault::None) fault = RecordCopyFault::Source;
    read = FinishFingerprint(readSum);
    if (fault != RecordCopyFault::None) FileClose(work.copy);
    return fault;
}

bool EndCopy(DataFile to, WorkCopy& work) {
    if (FileClose(work.copy) != DosError::None) work.failed = true;
    FileFingerprint onDisk;
    return !work.failed && FingerprintOf(to, PresentFingerprint, onDisk) == DosError::None &&
           onDisk == FinishFingerprint(work.written);
}

uint16_t CreateIfMissing(DataFile file) {
    if (IsOrdinaryFile(DataFileName(file))) return DosError::None;
    FileHandle handle;
    uint16_t error = FileCreate(DataFileName(file), 0, handle);
    if (error != DosError::None) return error;
    return FileClose(handle);
}
