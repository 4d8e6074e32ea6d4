// Rewriting the status file and logging the event, with the old status put back on failure.
#include "records/status_change.h"
#include "platform/dos_file.h"
#include "records/client_key.h"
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

void FinishStopOfNote(const StatusRecord& status) {
    if (status.running != 0) return;
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, file) != DosError::None) return;
    LogRecord last[2];
    uint32_t size = 0, at = 0;
    uint16_t bytesRead = 0;
    bool read = FileSeek(file, SeekFrom::End, 0, size) == DosError::None && size / sizeof(LogRecord) >= 2 &&
                FileSeek(file, SeekFrom::Start, int32_t((size / sizeof(LogRecord) - 2) * sizeof(LogRecord)), at) ==
                    DosError::None &&
                FileRead(file, last, sizeof last, bytesRead) == DosError::None && bytesRead == sizeof last;
    FileClose(file);
    if (!read || !SameEvent(last[1], LogRecordFor(status, StopLabel)) || IsStopRecord(last[0]) ||
        !(ClientKey(last[0].clientName) == ClientKey(last[1].clientName)))
        return;
    StatusRecord running = status;
    running.running = 1;
    running.eventTime = last[0].eventTime;
    running.eventDate = last[0].eventDate;
    // Only a note of that start alone makes a rewrite: nothing is written at other entries.
    ClientNotes notes;
    NoteText text;
    LoadClientNotes(status.clientName, RunningKeyOf(running), notes);
    bool left = FindNote(notes, RunningKeyOf(running), text);
    FreeClientNotes(notes);
    if (!left) return;
    NotesPrepared prepared = PrepareNotes(StopRunningEdit(running, status));
    DataFile failed;
    if (prepared.changed) CommitNotes(false, failed);
}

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
