// Taking back the last change: the checks, then the steps the recovery also carries forward.
#include "records/change_undo.h"
#include "platform/dos_file.h"
#include "records/change_steps.h"
#include "records/client_names.h"
#include "records/period_notes.h"
#include "records/status_file.h"

ChangeFault UndoableChange(ChangeRecord& change) {
    if (!ReadChangeRecord(change)) return ChangeFault::NothingToUndo;
    ChangeKind kind = ChangeKind(change.kind);
    // Notes written since the change would be lost under the backup.
    if (change.notesCovered) {
        if (!IsOrdinaryFile(DataFileName(DataFile::OldNotes))) return ChangeFault::NothingToUndo;
        FileFingerprint notes;
        if (FingerprintOf(DataFile::Notes, FingerprintKindOf(change), notes) != DosError::None ||
            !(notes == change.notes))
            return ChangeFault::FilesChanged;
        if (kind == ChangeKind::Note) return ChangeFault::None;
    }
    if (kind != ChangeKind::Deletion && kind != ChangeKind::Modification && kind != ChangeKind::Import)
        return ChangeFault::NothingToUndo;
    if (!IsOrdinaryFile(DataFileName(DataFile::OldClientNames)) || !IsOrdinaryFile(DataFileName(DataFile::OldTimeLog)))
        return ChangeFault::NothingToUndo;
    FileFingerprint names, log;
    FingerprintKind summed = FingerprintKindOf(change);
    if (FingerprintOf(DataFile::ClientNames, summed, names) != DosError::None || !(names == change.names))
        return ChangeFault::FilesChanged;
    if (FingerprintOf(DataFile::TimeLog, summed, log) != DosError::None || !(log == change.log))
        return ChangeFault::FilesChanged;
    return ChangeFault::None;
}

ChangeOutcome UndoLastChange() {
    ChangeOutcome outcome = {ChangeResult::Unchanged, ChangeFault::None, StatusFault::None, DataFile::LastChange,
                             DosError::None, NoStrayFile};
    DataFile inTheWay = DataFile::NewTimeLog;
    if (WorkFileInTheWay(inTheWay)) {
        outcome.fault = ChangeFault::InTheWay;
        outcome.file = inTheWay;
        return outcome;
    }
    ChangeRecord change;
    outcome.fault = UndoableChange(change);
    if (outcome.fault != ChangeFault::None) return outcome;
    if (ChangeKind(change.kind) == ChangeKind::Note) {
        // Only the notes go back; a cut part way leaves whole notes under one of their names.
        uint16_t error = RestoreNotesBackup(change);
        if (error != DosError::None) {
            outcome.fault = ChangeFault::Rename;
            outcome.file = DataFile::Notes;
            outcome.error = error;
            return outcome;
        }
        FileDelete(DataFileName(DataFile::LastChange));
        outcome.result = ChangeResult::Made;
        return outcome;
    }
    ChangeRecord journal = change;
    journal.kind = uint8_t(ChangeKind::Undo);
    outcome = CommitChange(journal, true);
    if (outcome.result != ChangeResult::Made) return outcome;
    if (change.statusChanged) CurrentStatus = StatusWithMomentOf(CurrentStatus, change.statusBefore);
    RefreshClientCount();
    return outcome;
}
