// A client's log changed through a work file and the renames of a change, with its journal.
#include "records/log_change.h"
#include "platform/dos_file.h"
#include "records/change_record.h"
#include "records/change_steps.h"
#include "records/data_files.h"
#include "records/status_file.h"

namespace {
bool SameBytes(const LogRecord& a, const LogRecord& b) {
    const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
    for (unsigned i = 0; i < sizeof a; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

ChangeOutcome Outcome(ChangeFault fault, DataFile file = DataFile::TimeLog, uint16_t error = DosError::None) {
    return ChangeOutcome{ChangeResult::Unchanged, fault, StatusFault::None, file, error, NoStrayFile};
}

// What a change that stops before its journal leaves: the old files, the last change's
// backups and record if they are still there, no work file.
ChangeOutcome GiveUp(ChangeFault fault, DataFile file = DataFile::TimeLog, uint16_t error = DosError::None) {
    ChangeOutcome outcome = Outcome(fault, file, error);
    RemoveWorkFiles(outcome.stray);
    return outcome;
}

// Writes the edited log to "Clientd.del", taking the fingerprints of the log as read and as
// written. A partial record at the end of the log is dropped: the backup keeps it.
ChangeFault WriteEditedLog(const LogEdit& edit, FileFingerprint& read, FileFingerprint& written,
                           ProgressHook progress, uint32_t& total) {
    read = written = EmptyFingerprint;
    FileHandle source, copy;
    if (FileOpen(DataFileName(DataFile::TimeLog), OpenMode::Read, source) != DosError::None)
        return ChangeFault::ReadLog;
    if (FileCreate(DataFileName(DataFile::NewTimeLog), 0, copy) != DosError::None) {
        FileClose(source);
        return ChangeFault::WorkFile;
    }
    ChangeFault fault = ChangeFault::None;
    total = 0;
    if (progress != nullptr) {
        uint32_t size = 0;
        if (FileSize(source, size) != DosError::None) fault = ChangeFault::ReadLog;
        total = size / sizeof(LogRecord);
        if (total < ProgressFromRecords) progress = nullptr;
    }
    uint32_t done = 0;
    bool found[MaxRecordChanges] = {};
    auto put = [&](const LogRecord& record) {
        if (fault != ChangeFault::None) return;
        if (WriteRecord(copy, &record, sizeof record) != DosError::None) fault = ChangeFault::WorkFile;
        else AddToFingerprint(written, &record, sizeof record);
    };
    while (fault == ChangeFault::None) {
        LogRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(source, &record, sizeof record, bytesRead) != DosError::None) {
            fault = ChangeFault::ReadLog;
            break;
        }
        AddToFingerprint(read, &record, bytesRead);
        if (bytesRead < sizeof record) break;
        if (progress != nullptr && ++done % ProgressEveryRecords == 0 && !progress(done, total)) {
            fault = ChangeFault::Cancelled;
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
        if (change.hasOld && !found[i] && fault == ChangeFault::None) fault = ChangeFault::RecordGone;
    }
    if (FileClose(copy) != DosError::None && fault == ChangeFault::None) fault = ChangeFault::WorkFile;
    if (FileClose(source) != DosError::None && fault == ChangeFault::None) fault = ChangeFault::ReadLog;
    // A disk that takes more than it keeps is found out here.
    FileFingerprint onDisk;
    if (fault == ChangeFault::None &&
        (FingerprintOf(DataFile::NewTimeLog, onDisk) != DosError::None || !(onDisk == written)))
        fault = ChangeFault::WorkFile;
    return fault;
}
}  // namespace

ChangeOutcome ChangeClientLog(const ClientName& client, const LogEdit& edit, bool moveStatus,
                              const StatusRecord& statusAfter, ProgressHook progress, bool withoutUndo) {
    DataFile inTheWay = DataFile::NewTimeLog;
    if (WorkFileInTheWay(inTheWay)) return Outcome(ChangeFault::InTheWay, inTheWay);
    // A log that is missing may be so because a change was cut short and its recovery failed:
    // nothing may be written or removed then.
    if (!IsOrdinaryFile(DataFileName(DataFile::TimeLog))) return Outcome(ChangeFault::ReadLog);

    const uint32_t newFiles[] = {SizeOf(DataFile::TimeLog) + MaxRecordChanges * sizeof(LogRecord),
                                 SizeOf(DataFile::ClientNames), sizeof(ChangeRecord)};
    ChangeRoom room = RoomForChange(newFiles, 3);
    if (room == ChangeRoom::Short) return Outcome(ChangeFault::NoRoom);
    bool backupsGone = false;
    if (room == ChangeRoom::WithoutUndo) {
        if (!withoutUndo) return Outcome(ChangeFault::NoRoomForUndo);
        DataFile backup = DataFile::LastChange;
        uint16_t error = RemoveBackups(backup);
        if (error != DosError::None) return Outcome(ChangeFault::ReplaceBackup, backup, error);
        backupsGone = true;
    }

    ChangeRecord change = NewChangeRecord(ChangeKind::Modification, client);
    change.backupsKnown = 1;
    change.statusChanged = moveStatus;
    if (moveStatus) change.statusAfter = StatusWithMomentOf(CurrentStatus, statusAfter);
    uint32_t total = 0;
    ChangeFault fault = WriteEditedLog(edit, change.logBefore, change.log, progress, total);
    if (fault != ChangeFault::None) return GiveUp(fault);
    bool namesMissing = false;
    uint16_t error = CopyWholeFile(DataFile::ClientNames, DataFile::NewClientNames, change.names, namesMissing);
    FileFingerprint onDisk;
    if (error == DosError::None &&
        (FingerprintOf(DataFile::NewClientNames, onDisk) != DosError::None || !(onDisk == change.names)))
        error = DosError::WriteFault;
    if (error != DosError::None) return GiveUp(namesMissing ? ChangeFault::ReadNames : ChangeFault::WorkFile);
    change.namesBefore = change.names;

    // The last moment Esc can stop the change, with the last change's Undo still whole.
    if (progress != nullptr && total >= ProgressFromRecords && !progress(total, total))
        return GiveUp(ChangeFault::Cancelled);
    if (!backupsGone) {
        DataFile backup = DataFile::LastChange;
        error = RemoveBackups(backup);
        if (error != DosError::None) return GiveUp(ChangeFault::ReplaceBackup, backup, error);
    }
    ChangeOutcome outcome = CommitChange(change, false);
    if (outcome.result == ChangeResult::Made) CurrentStatus = change.statusAfter;
    return outcome;
}
