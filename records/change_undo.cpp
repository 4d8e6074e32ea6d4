// Taking back the last change: the checks, then the steps the recovery also carries forward.
#include "records/change_undo.h"
#include "platform/dos_file.h"
#include "records/change_steps.h"
#include "records/client_names.h"
#include "records/status_file.h"

ChangeFault UndoableChange(ChangeRecord& change) {
    if (!ReadChangeRecord(change)) return ChangeFault::NothingToUndo;
    ChangeKind kind = ChangeKind(change.kind);
    if (kind != ChangeKind::Deletion && kind != ChangeKind::Modification && kind != ChangeKind::Import)
        return ChangeFault::NothingToUndo;
    if (!IsOrdinaryFile(DataFileName(DataFile::OldClientNames)) || !IsOrdinaryFile(DataFileName(DataFile::OldTimeLog)))
        return ChangeFault::NothingToUndo;
    FileFingerprint names, log;
    if (FingerprintOf(DataFile::ClientNames, names) != DosError::None || !(names == change.names))
        return ChangeFault::FilesChanged;
    if (FingerprintOf(DataFile::TimeLog, log) != DosError::None || !(log == change.log))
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
    ChangeRecord journal = change;
    journal.kind = uint8_t(ChangeKind::Undo);
    outcome = CommitChange(journal, true);
    if (outcome.result != ChangeResult::Made) return outcome;
    if (change.statusChanged) CurrentStatus = StatusWithMomentOf(CurrentStatus, change.statusBefore);
    RefreshClientCount();
    return outcome;
}
