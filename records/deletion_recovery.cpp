// Putting the data files right after a deletion that stopped between its renames.
//
// A deletion writes "Clientd.del" and "Clientc.del" while both data files stay in place, then
// renames, in this order (client_deletion.cpp):
//   1. "Client.tbp"  -> "Oldclnt.tbp"      3. "Clientc.del" -> "Client.tbp"
//   2. "Client.tbd"  -> "Oldclnt.tbd"         (the status is reset here)
//                                           4. "Clientd.del" -> "Client.tbd"
// after removing the backups of an earlier deletion. A rename either happens or not, so a cut
// leaves one of these states, told apart by which files exist:
//   - both data files there: the copying or the removal of old backups was cut short (or all
//     is done). The work files are only copies: they are removed.
//   - "Client.tbp" missing and "Clientc.del" there: step 1, perhaps 2, was done, not step 3.
//     The deletion is undone, in reverse: "Oldclnt.tbd" back to "Client.tbd" if the log is
//     missing too, then "Oldclnt.tbp" back to "Client.tbp", then the work files go.
//   - "Client.tbp" there, "Clientc.del" gone, "Clientd.del" there, the log missing: step 3
//     was done. The deletion is finished: the status is reset if its client is listed in
//     "Oldclnt.tbp" but no longer in "Client.tbp" (exactly when it named the deleted client),
//     then "Clientd.del" becomes "Client.tbd"; a reset that fails leaves the state as it is.
//   - a data file missing and no work file: no deletion was under way (a first pop-up, no
//     log yet, or a file removed by hand); nothing is touched.
// The recovery's own steps are ordered so that a cut part way leaves one of these states
// again, read the same way. A work file is removed only when the data file it would become is
// in place; a failed rename, or a directory that cannot be looked at, leaves everything for
// the next pop-up to try again. At every step each file's records are whole under its own
// name, its backup name or its work name.
#include "records/deletion_recovery.h"
#include "platform/dos_file.h"
#include "records/client_deletion.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "records/period_notes.h"
#include "records/status_file.h"

namespace {
// Whether the file is there. Any answer but "not found" that is not a yes leaves the question
// open: a guess here could undo half of a deletion and finish the other half.
bool Present(DataFile file, uint16_t& lookError) {
    uint16_t attributes = 0;
    uint16_t error = FileGetAttributes(DataFileName(file), attributes);
    if (error != DosError::None && error != DosError::FileNotFound && error != DosError::PathNotFound)
        lookError = error;
    return error == DosError::None && (attributes & (FileAttribute::Directory | FileAttribute::VolumeLabel)) == 0;
}

RecoveryOutcome Outcome(RecoveryResult result, ChangeKind change = ChangeKind::None) {
    return RecoveryOutcome{result, RecoveryFault::None, DataFile::TimeLog, DosError::None, change};
}

RecoveryOutcome Failure(RecoveryFault fault, DataFile file, uint16_t error, ChangeKind change = ChangeKind::Deletion) {
    return RecoveryOutcome{RecoveryResult::Failed, fault, file, error, change};
}

// DosError::None, or the error of the rename that failed.
uint16_t Rename(DataFile from, DataFile to) {
    return FileRename(DataFileName(from), DataFileName(to));
}

// 1 when the client-name file holds a name with this client key, 0 when it does not (or does
// not exist), -1 when it cannot be read through.
int Lists(DataFile file, const ClientName& key) {
    FileHandle handle;
    uint16_t error = FileOpen(DataFileName(file), OpenMode::Read, handle);
    if (error != DosError::None) return error == DosError::FileNotFound ? 0 : -1;
    int found = 0;
    for (;;) {
        ClientRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(handle, &record, sizeof record, bytesRead) != DosError::None) {
            found = -1;
            break;
        }
        if (bytesRead < sizeof record) break;
        if (ClientKey(record.clientName) == key) {
            found = 1;
            break;
        }
    }
    if (FileClose(handle) != DosError::None) found = -1;
    return found;
}

// The client of the status is the deleted one exactly when the old client names list it and
// the new ones do not. A status file that cannot be read is left to the pop-up, which writes
// a default record ("None", stopped) in its place. The DOS error of a reset that failed.
uint16_t ResetStatusOfDeletedClient() {
    StatusRecord status = CurrentStatus;
    if (!ReadStatusFile(status)) return DosError::None;
    ClientName key = ClientKey(status.clientName);
    if (Lists(DataFile::OldClientNames, key) != 1 || Lists(DataFile::ClientNames, key) != 0) return DosError::None;
    ResetToNoClient(status);
    return WriteStatus(status);
}

// The status as a change left it (after) or found it (before), when the change moved it.
uint16_t PutStatusOf(const ChangeRecord& change, const StatusRecord& wanted) {
    if (!change.statusChanged) return DosError::None;
    // Only the hot key and the Reserved word are kept from the file: one that cannot be read
    // gives those in memory.
    StatusRecord status = CurrentStatus;
    ReadStatusFields(status);
    return WriteStatus(StatusWithMomentOf(status, wanted));
}

struct FileTrio {
    DataFile current, work, backup;
};
constexpr FileTrio UndoneFiles[] = {
    {DataFile::ClientNames, DataFile::NewClientNames, DataFile::OldClientNames},
    {DataFile::TimeLog, DataFile::NewTimeLog, DataFile::OldTimeLog},
};

// Carries an Undo forward from wherever it stopped, in the steps of change_undo.cpp: both data
// files leave for their work names before either backup comes back, so that until the last
// rename a data file is missing and the next pop-up comes here again. Every step is one that
// a cut leaves to be taken again, or finds already taken.
}  // namespace

RecoveryOutcome CarryUndoForward(const ChangeRecord& change) {
    uint16_t lookError = DosError::None;
    bool backup[2], current[2];
    for (int f = 0; f < 2; ++f) {
        backup[f] = Present(UndoneFiles[f].backup, lookError);
        current[f] = Present(UndoneFiles[f].current, lookError);
    }
    if (lookError != DosError::None) return Failure(RecoveryFault::LookForFiles, DataFile::TimeLog, lookError, ChangeKind::Undo);
    for (int f = 0; f < 2; ++f) {
        const FileTrio& files = UndoneFiles[f];
        if (backup[f] && current[f]) {
            uint16_t error = Rename(files.current, files.work);
            if (error != DosError::None) return Failure(RecoveryFault::Rename, files.current, error, ChangeKind::Undo);
        }
    }
    for (int f = 0; f < 2; ++f) {
        const FileTrio& files = UndoneFiles[f];
        if (!backup[f]) continue;
        if (files.current == DataFile::TimeLog) {
            uint16_t error = PutStatusOf(change, change.statusBefore);
            if (error != DosError::None) return Failure(RecoveryFault::ResetStatus, DataFile::Status, error, ChangeKind::Undo);
        }
        uint16_t error = Rename(files.backup, files.current);
        if (error != DosError::None) return Failure(RecoveryFault::Rename, files.backup, error, ChangeKind::Undo);
    }
    // The notes come back while the record still says Undo, so that a cut here is taken
    // again by RecoverNotes.
    uint16_t error = RestoreNotesBackup(change);
    if (error != DosError::None) return Failure(RecoveryFault::Rename, DataFile::OldNotes, error, ChangeKind::Undo);
    FileDelete(DataFileName(DataFile::NewClientNames));
    FileDelete(DataFileName(DataFile::NewTimeLog));
    FileDelete(DataFileName(DataFile::LastChange));
    return Outcome(RecoveryResult::Finished, ChangeKind::Undo);
}

RecoveryOutcome RecoverInterruptedDeletion() {
    uint16_t lookError = DosError::None;
    bool names = Present(DataFile::ClientNames, lookError), log = Present(DataFile::TimeLog, lookError);
    if (lookError == DosError::None && names && log) {
        FileDelete(DataFileName(DataFile::NewClientNames));
        FileDelete(DataFileName(DataFile::NewTimeLog));
        return Outcome(RecoveryResult::NothingToDo);
    }
    bool newNames = Present(DataFile::NewClientNames, lookError), newLog = Present(DataFile::NewTimeLog, lookError);
    bool oldNames = Present(DataFile::OldClientNames, lookError), oldLog = Present(DataFile::OldTimeLog, lookError);
    if (lookError != DosError::None) return Failure(RecoveryFault::LookForFiles, DataFile::TimeLog, lookError);
    if (!newNames && !newLog) return Outcome(RecoveryResult::NothingToDo);

    ChangeRecord change = {};
    ChangeKind kind = ReadChangeRecord(change) ? ChangeKind(change.kind) : ChangeKind::Deletion;
    if (kind == ChangeKind::Undo) return CarryUndoForward(change);
    if (kind != ChangeKind::Modification) kind = ChangeKind::Deletion;

    if (names && !newNames) {
        // The status first: a cut between the two still finds the log missing and comes back.
        // Finished with the status still naming the deleted client, a later Pause would log a
        // client that is gone: the deletion waits, with the log missing, until it can be reset.
        uint16_t error = kind == ChangeKind::Modification ? PutStatusOf(change, change.statusAfter)
                                                          : ResetStatusOfDeletedClient();
        if (error != DosError::None) return Failure(RecoveryFault::ResetStatus, DataFile::Status, error, kind);
        error = Rename(DataFile::NewTimeLog, DataFile::TimeLog);
        if (error != DosError::None) return Failure(RecoveryFault::Rename, DataFile::NewTimeLog, error, kind);
        return Outcome(RecoveryResult::Finished, kind);
    }

    // Undone in the reverse order of the deletion's renames, so that a cut part way leaves a
    // state that this rule again reads as "undo".
    bool undone = false;
    if (!names) {
        if (!log && oldLog) {
            uint16_t error = Rename(DataFile::OldTimeLog, DataFile::TimeLog);
            if (error != DosError::None) return Failure(RecoveryFault::Rename, DataFile::OldTimeLog, error);
            log = undone = true;
        }
        if (oldNames) {
            uint16_t error = Rename(DataFile::OldClientNames, DataFile::ClientNames);
            if (error != DosError::None) return Failure(RecoveryFault::Rename, DataFile::OldClientNames, error);
            names = undone = true;
        }
    }
    if (names) FileDelete(DataFileName(DataFile::NewClientNames));
    if (log) FileDelete(DataFileName(DataFile::NewTimeLog));
    // The record tells of a change that was never made.
    if (undone) FileDelete(DataFileName(DataFile::LastChange));
    return undone ? Outcome(RecoveryResult::Undone, kind) : Outcome(RecoveryResult::NothingToDo);
}
