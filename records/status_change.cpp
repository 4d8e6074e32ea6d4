// Rewriting the status file and logging the event, with the old status put back on failure.
#include "records/status_change.h"
#include "platform/dos_file.h"
#include "records/data_files.h"
#include "records/period_notes.h"
#include "records/status_file.h"
#include "records/time_log.h"

namespace {
// Whether the status file's first 39 bytes are the record, byte for byte.
bool StatusFileHolds(const StatusRecord& record) {
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::Status), OpenMode::Read, file) != DosError::None) return false;
    StatusRecord stored;
    uint16_t bytesRead = 0;
    uint16_t error = FileRead(file, &stored, sizeof stored, bytesRead);
    FileClose(file);
    if (error != DosError::None || bytesRead != sizeof stored) return false;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&stored);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&record);
    for (unsigned i = 0; i < sizeof stored; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

bool PutBackStatus(const StatusRecord& record) {
    return StatusFileHolds(record) || WriteStatus(record) == DosError::None;
}

StatusChange ChangeStatus(const StatusRecord& before, const StatusRecord& after, const char* label) {
    if (WriteStatus(after) != DosError::None) {
        PutBackStatus(before);
        return StatusChange::StatusNotWritten;
    }
    if (AppendLogRecord(LogRecordFor(after, label)).recorded) {
        if (before.running != 0 && after.running == 0) {
            NotesPrepared notes = PrepareNotes(StopRunningEdit(before, after));
            DataFile failed;
            if (notes.changed) CommitNotes(false, failed);
        }
        return StatusChange::Done;
    }
    return PutBackStatus(before) ? StatusChange::LogNotWritten : StatusChange::StatusNotPutBack;
}
