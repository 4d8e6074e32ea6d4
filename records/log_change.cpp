// A client's log changed through a work file and two renames, with the change on record.
#include "records/log_change.h"
#include "platform/dos_file.h"
#include "records/change_record.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_change.h"
#include "records/status_file.h"

namespace {
bool SameBytes(const LogRecord& a, const LogRecord& b) {
    const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
    for (unsigned i = 0; i < sizeof a; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

DeletionOutcome Outcome(DeletionResult result, DeletionFault fault, DataFile file = DataFile::TimeLog,
                        uint16_t error = DosError::None) {
    return DeletionOutcome{result, fault, StatusFault::None, file, error};
}

// Writes the edited log to "Clientd.del". A partial record at the end of the log is dropped:
// the backup keeps it.
DeletionFault WriteEditedLog(const LogEdit& edit, FileFingerprint& written, ProgressHook progress, uint32_t& total) {
    written = EmptyFingerprint;
    FileHandle source, copy;
    if (FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, source) != DosError::None)
        return DeletionFault::ReadLog;
    if (FileCreate(DataFileName(DataFile::NewTimeLog), 0, copy) != DosError::None) {
        FileClose(source);
        return DeletionFault::WorkFile;
    }
    DeletionFault fault = DeletionFault::None;
    total = 0;
    if (progress != nullptr) {
        uint32_t size = 0;
        if (FileSize(source, size) != DosError::None) fault = DeletionFault::ReadLog;
        total = size / sizeof(LogRecord);
        if (total < ProgressFromRecords) progress = nullptr;
    }
    uint32_t done = 0;
    bool found[MaxRecordChanges] = {};
    auto put = [&](const LogRecord& record) {
        if (fault != DeletionFault::None) return;
        if (WriteRecord(copy, &record, sizeof record) != DosError::None) fault = DeletionFault::WorkFile;
        else AddToFingerprint(written, &record, sizeof record);
    };
    while (fault == DeletionFault::None) {
        LogRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(source, &record, sizeof record, bytesRead) != DosError::None) {
            fault = DeletionFault::ReadLog;
            break;
        }
        if (bytesRead < sizeof record) break;
        if (progress != nullptr && ++done % ProgressEveryRecords == 0 && !progress(done, total)) {
            fault = DeletionFault::Cancelled;
            break;
        }
        int changed = -1;
        for (int i = 0; i < edit.count && changed < 0; ++i)
            if (edit.changes[i].hasOld && !found[i] && SameBytes(record, edit.changes[i].old)) changed = i;
        if (changed < 0) {
            put(record);
            continue;
        }
        found[changed] = true;
        if (edit.changes[changed].hasNew) put(edit.changes[changed].replacement);
    }
    for (int i = 0; i < edit.count; ++i) {
        const LogRecordChange& change = edit.changes[i];
        if (!change.hasOld && change.hasNew) put(change.replacement);
        if (change.hasOld && !found[i] && fault == DeletionFault::None) fault = DeletionFault::RecordGone;
    }
    if (FileClose(copy) != DosError::None && fault == DeletionFault::None) fault = DeletionFault::WorkFile;
    if (FileClose(source) != DosError::None && fault == DeletionFault::None) fault = DeletionFault::ReadLog;
    return fault;
}

uint16_t Rename(DataFile from, DataFile to) { return FileRename(DataFileName(from), DataFileName(to)); }

// What a change that stopped before its point of no return leaves: the old files, no work
// file, no record of a change that was not made.
DeletionOutcome GiveUp(DeletionFault fault, DataFile file = DataFile::TimeLog, uint16_t error = DosError::None) {
    FileDelete(DataFileName(DataFile::NewTimeLog));
    FileDelete(DataFileName(DataFile::LastChange));
    return Outcome(DeletionResult::Unchanged, fault, file, error);
}
}  // namespace

DeletionOutcome ChangeClientLog(const ClientName& client, const LogEdit& edit, bool moveStatus,
                                const StatusRecord& statusAfter, ProgressHook progress) {
    ChangeRecord change = {};
    change.kind = uint8_t(ChangeKind::Modification);
    change.statusChanged = moveStatus;
    change.clientName = client;
    change.time = CurrentTime();
    change.date = Today();
    change.statusBefore = CurrentStatus;
    change.statusAfter = moveStatus ? StatusWithMomentOf(CurrentStatus, statusAfter) : CurrentStatus;

    uint32_t total = 0;
    DeletionFault fault = WriteEditedLog(edit, change.log, progress, total);
    if (fault != DeletionFault::None) {
        // A log that cannot be opened may be missing because a change was cut short and its
        // recovery failed: then "Clientd.del" is what the recovery needs.
        if (fault == DeletionFault::ReadLog && !IsOrdinaryFile(DataFileName(DataFile::TimeLog)))
            return Outcome(DeletionResult::Unchanged, fault);
        FileDelete(DataFileName(DataFile::NewTimeLog));
        return Outcome(DeletionResult::Unchanged, fault);
    }
    DataFile failed = DataFile::LastChange;
    uint16_t error = RemoveBackups(failed);
    if (error != DosError::None) return GiveUp(DeletionFault::ReplaceBackup, failed, error);
    bool namesMissing = false;
    error = CopyWholeFile(DataFile::ClientNames, DataFile::OldClientNames, change.names, namesMissing);
    if (error != DosError::None) return GiveUp(namesMissing ? DeletionFault::ReadNames : DeletionFault::WorkFile);
    error = PutChangeRecord(change, failed);
    if (error != DosError::None) return GiveUp(DeletionFault::ReplaceBackup, failed, error);

    // The last moment Esc can stop the change: after the first rename it is finished.
    if (progress != nullptr && total >= ProgressFromRecords && !progress(total, total))
        return GiveUp(DeletionFault::Cancelled);
    error = Rename(DataFile::TimeLog, DataFile::OldTimeLog);
    if (error != DosError::None) return GiveUp(DeletionFault::Rename, DataFile::TimeLog, error);
    // The status moves while the log is missing, so that a recovery that finishes the change
    // also finishes the status.
    DeletionFault stopped = DeletionFault::None;
    DataFile stoppedFile = DataFile::NewTimeLog;
    if (moveStatus) {
        error = WriteStatus(change.statusAfter);
        if (error != DosError::None) {
            stopped = DeletionFault::ResetStatus;
            stoppedFile = DataFile::Status;
        }
    }
    if (stopped == DeletionFault::None) {
        error = Rename(DataFile::NewTimeLog, DataFile::TimeLog);
        if (error == DosError::None) {
            CurrentStatus = change.statusAfter;
            return Outcome(DeletionResult::Deleted, DeletionFault::None);
        }
        stopped = DeletionFault::Rename;
    }
    // Back to the old log, and the old status with it.
    DeletionOutcome outcome = Outcome(DeletionResult::Unchanged, stopped, stoppedFile, error);
    if (moveStatus && !PutBackStatus(change.statusBefore)) outcome.statusFault = StatusFault::Write;
    if (Rename(DataFile::OldTimeLog, DataFile::TimeLog) != DosError::None) {
        outcome.result = DeletionResult::Interrupted;
        outcome.fault = DeletionFault::Stopped;
        return outcome;
    }
    FileDelete(DataFileName(DataFile::NewTimeLog));
    FileDelete(DataFileName(DataFile::LastChange));
    return outcome;
}
