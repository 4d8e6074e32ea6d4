// Taking back the last change: the checks, then the steps the recovery also carries forward.
#include "records/change_undo.h"
#include "platform/dos_file.h"
#include "records/client_names.h"
#include "records/deletion_recovery.h"
#include "records/period_notes.h"
#include "records/status_file.h"

UndoResult UndoableChange(ChangeRecord& change) {
    if (!ReadChangeRecord(change)) return UndoResult::NothingToUndo;
    ChangeKind kind = ChangeKind(change.kind);
    if (change.notesCovered) {
        if (!IsOrdinaryFile(DataFileName(DataFile::OldNotes))) return UndoResult::NothingToUndo;
        FileFingerprint notes;
        if (FingerprintOf(DataFile::Notes, notes) != DosError::None || !(notes == change.notes))
            return UndoResult::FilesChanged;
        if (kind == ChangeKind::Note) return UndoResult::Undone;
    }
    if (kind != ChangeKind::Deletion && kind != ChangeKind::Modification) return UndoResult::NothingToUndo;
    if (!IsOrdinaryFile(DataFileName(DataFile::OldClientNames)) || !IsOrdinaryFile(DataFileName(DataFile::OldTimeLog)))
        return UndoResult::NothingToUndo;
    FileFingerprint names, log;
    if (FingerprintOf(DataFile::ClientNames, names) != DosError::None || !(names == change.names))
        return UndoResult::FilesChanged;
    if (FingerprintOf(DataFile::TimeLog, log) != DosError::None || !(log == change.log))
        return UndoResult::FilesChanged;
    return UndoResult::Undone;
}

UndoOutcome UndoLastChange() {
    ChangeRecord change;
    UndoResult allowed = UndoableChange(change);
    if (allowed != UndoResult::Undone) return UndoOutcome{allowed, DataFile::LastChange, DosError::None};
    if (ChangeKind(change.kind) == ChangeKind::Note) {
        // Only the notes go back; a cut part way leaves whole notes under one of their names.
        uint16_t error = RestoreNotesBackup(change);
        if (error != DosError::None) return UndoOutcome{UndoResult::Unchanged, DataFile::Notes, error};
        FileDelete(DataFileName(DataFile::LastChange));
        return UndoOutcome{UndoResult::Undone, DataFile::LastChange, DosError::None};
    }
    // Work files would stand in the way of the renames; beside both data files they are only
    // leftovers.
    FileDelete(DataFileName(DataFile::NewClientNames));
    FileDelete(DataFileName(DataFile::NewTimeLog));
    ChangeRecord marked = change;
    marked.kind = uint8_t(ChangeKind::Undo);
    uint16_t error = WriteChangeRecord(marked);
    if (error != DosError::None) {
        WriteChangeRecord(change);
        return UndoOutcome{UndoResult::Unchanged, DataFile::LastChange, error};
    }
    RecoveryOutcome carried = CarryUndoForward(marked);
    if (carried.result == RecoveryResult::Failed) {
        // Nothing moved when both data files and both backups are still in place.
        bool untouched = IsOrdinaryFile(DataFileName(DataFile::ClientNames)) &&
                         IsOrdinaryFile(DataFileName(DataFile::TimeLog)) &&
                         IsOrdinaryFile(DataFileName(DataFile::OldClientNames)) &&
                         IsOrdinaryFile(DataFileName(DataFile::OldTimeLog));
        if (untouched && WriteChangeRecord(change) == DosError::None)
            return UndoOutcome{UndoResult::Unchanged, carried.file, carried.error};
        return UndoOutcome{UndoResult::Interrupted, carried.file, carried.error};
    }
    if (change.statusChanged) CurrentStatus = StatusWithMomentOf(CurrentStatus, change.statusBefore);
    RefreshClientCount();
    return UndoOutcome{UndoResult::Undone, DataFile::LastChange, DosError::None};
}
