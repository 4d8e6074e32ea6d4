// Deleting a client: the log and the client-name file rewritten without it, then put in place.
#include "records/client_deletion.h"
#include "records/change_record.h"
#include "platform/dos_file.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_change.h"
#include "records/status_file.h"

namespace {
enum class CopyFault : uint8_t { None, OpenSource, CreateCopy, Source, Copy };

// Both record layouts start with the client's name, so one buffer serves either file.
union AnyRecord {
    LogRecord log;
    ClientRecord client;
};

// Copies every whole record of one file whose client key differs from deleteKey, unchanged
// and in order. A partial record at the end, left by an interrupted append, is dropped: the
// backup keeps it. Both files are closed whatever happens, and their close is checked too,
// since DOS writes the last data and the file's length only then.
CopyFault CopyOtherClients(DataFile from, DataFile to, uint16_t recordSize, const ClientName& deleteKey,
                           uint32_t& kept, FileFingerprint& copied) {
    FileHandle source, copy;
    if (FileOpen(DataFileName(from), OpenMode::Read, source) != DosError::None) return CopyFault::OpenSource;
    if (FileCreate(DataFileName(to), 0, copy) != DosError::None) {
        FileClose(source);
        return CopyFault::CreateCopy;
    }
    CopyFault fault = CopyFault::None;
    kept = 0;
    copied = EmptyFingerprint;
    for (;;) {
        AnyRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(source, &record, recordSize, bytesRead) != DosError::None) {
            fault = CopyFault::Source;
            break;
        }
        if (bytesRead < recordSize) break;
        if (ClientKey(record.log.clientName) == deleteKey) continue;
        if (WriteRecord(copy, &record, recordSize) != DosError::None) {
            fault = CopyFault::Copy;
            break;
        }
        AddToFingerprint(copied, &record, recordSize);
        ++kept;
    }
    if (FileClose(copy) != DosError::None && fault == CopyFault::None) fault = CopyFault::Copy;
    if (FileClose(source) != DosError::None && fault == CopyFault::None) fault = CopyFault::Source;
    return fault;
}

// Called only while both data files are in place, or are back in place: the work files then
// hold nothing that is not also there.
void RemoveWorkFiles() {
    FileDelete(DataFileName(DataFile::NewTimeLog));
    FileDelete(DataFileName(DataFile::NewClientNames));
}

struct Rename {
    DataFile from, to;
};
// Both data files leave before either new file arrives, so from the first rename to the last
// at least one data file is missing, which is how the recovery at the next pop-up knows that
// a deletion was cut short. "Clientc.del" becoming "Client.tbp" is the point of no return:
// before it the recovery undoes the deletion, after it the recovery finishes it
// (deletion_recovery.cpp).
constexpr Rename PutInPlace[] = {
    {DataFile::ClientNames, DataFile::OldClientNames},
    {DataFile::TimeLog, DataFile::OldTimeLog},
    {DataFile::NewClientNames, DataFile::ClientNames},
    {DataFile::NewTimeLog, DataFile::TimeLog},
};
constexpr int RenameCount = 4;
// The status is reset just before the last rename: while the log is still missing, so that a
// recovery that finishes the deletion also finishes the reset.
constexpr int StatusResetStep = 3;

uint16_t RenameForward(int step) {
    return FileRename(DataFileName(PutInPlace[step].from), DataFileName(PutInPlace[step].to));
}

uint16_t RenameBack(int step) {
    return FileRename(DataFileName(PutInPlace[step].to), DataFileName(PutInPlace[step].from));
}

DeletionOutcome Outcome(DeletionResult result, DeletionFault fault, DataFile file = DataFile::TimeLog,
                        uint16_t error = DosError::None) {
    return DeletionOutcome{result, fault, StatusFault::None, file, error};
}

enum class StatusReset : uint8_t { NotCurrent, Reset, Failed };

// Resets the status when the deleted client is current. What failed is told by the caller
// once the renames are over, so that no box waits while a data file is missing.
StatusReset ResetStatusIfDeleted(const ClientName& deleteKey, StatusFault& fault, uint16_t& error) {
    fault = StatusFault::None;
    if (!(ClientKey(CurrentStatus.clientName) == deleteKey)) return StatusReset::NotCurrent;
    StatusRecord reset = CurrentStatus;
    ResetToNoClient(reset);
    FileHandle file;
    error = CreateStatusFile(file);
    if (error != DosError::None) {
        fault = StatusFault::Create;
        return StatusReset::Failed;
    }
    error = WriteStatusRecord(file, reset);
    uint16_t closeError = FileClose(file);
    if (error == DosError::None) error = closeError;
    if (error != DosError::None) {
        fault = StatusFault::Write;
        return StatusReset::Failed;
    }
    CurrentStatus = reset;
    return StatusReset::Reset;
}
}  // namespace

void ResetToNoClient(StatusRecord& status) {
    status.clientName = ClientName{};   // no bytes of the deleted name left behind the text
    status.clientName.Assign(NoClientName);
    status.running = 0;
    status.eventTime = CurrentTime();
    status.eventDate = Today();
}

DeletionOutcome DeleteClientNamed(const ClientName& chosen) {
    ClientName deleteKey = ClientKey(chosen);
    if (deleteKey.Length() == 0) return Outcome(DeletionResult::Unchanged, DeletionFault::None);

    uint32_t logKept = 0, namesKept = 0;
    ChangeRecord change = {};
    change.kind = uint8_t(ChangeKind::Deletion);
    change.clientName = chosen;
    change.time = CurrentTime();
    change.date = Today();
    change.statusBefore = CurrentStatus;
    CopyFault fault = CopyOtherClients(DataFile::TimeLog, DataFile::NewTimeLog, sizeof(LogRecord), deleteKey, logKept,
                                       change.log);
    if (fault == CopyFault::OpenSource) {
        // Nothing is made yet, and nothing may be removed: the log can be missing because a
        // deletion was cut short and its recovery failed, and then "Clientd.del" is needed.
        return Outcome(DeletionResult::Unchanged, DeletionFault::ReadLog);
    }
    DeletionFault copyFault = DeletionFault::None;
    if (fault == CopyFault::Source) {
        copyFault = DeletionFault::ReadLog;
    } else if (fault != CopyFault::None) {
        copyFault = DeletionFault::WorkFile;
    } else {
        fault = CopyOtherClients(DataFile::ClientNames, DataFile::NewClientNames, sizeof(ClientRecord), deleteKey,
                                 namesKept, change.names);
        if (fault != CopyFault::None)
            copyFault = fault == CopyFault::OpenSource ? DeletionFault::ReadNames : DeletionFault::WorkFile;
    }
    if (copyFault != DeletionFault::None) {
        RemoveWorkFiles();
        return Outcome(DeletionResult::Unchanged, copyFault);
    }

    // The backups of an earlier change give way: DOS renames onto no existing name. Its
    // record goes with them, and this deletion's takes its place before the first rename, so
    // that the recovery and Undo know what the backups are from.
    DataFile backup = DataFile::LastChange;
    uint16_t error = RemoveBackups(backup);
    if (error == DosError::None) {
        change.statusChanged = ClientKey(CurrentStatus.clientName) == deleteKey;
        change.statusAfter = CurrentStatus;
        if (change.statusChanged) ResetToNoClient(change.statusAfter);
        error = PutChangeRecord(change, backup);
    }
    if (error != DosError::None) {
        RemoveWorkFiles();
        return Outcome(DeletionResult::Unchanged, DeletionFault::ReplaceBackup, backup, error);
    }

    StatusRecord statusBefore = CurrentStatus;
    StatusReset reset = StatusReset::NotCurrent;
    StatusFault statusFault = StatusFault::None;
    int done = 0;
    for (; done < RenameCount; ++done) {
        // A status that still names the deleted client would let a later Pause log a client
        // that no longer exists: without the reset the deletion is undone.
        if (done == StatusResetStep) {
            reset = ResetStatusIfDeleted(deleteKey, statusFault, error);
            if (reset == StatusReset::Failed) break;
        }
        error = RenameForward(done);
        if (error != DosError::None) break;
    }
    if (done == RenameCount) {
        ClientCount = int(namesKept);
        return Outcome(DeletionResult::Deleted, DeletionFault::None);
    }

    // Undo in reverse, the status first: until "Client.tbp" is the old file again the
    // recovery would finish the deletion, and that resets the status anyway.
    int failed = done;
    bool statusFailed = reset == StatusReset::Failed;
    if (reset == StatusReset::Reset) {
        CurrentStatus = statusBefore;
        statusFault = WriteStatus(statusBefore) != DosError::None ? StatusFault::Write : StatusFault::None;
    } else if (statusFailed && !PutBackStatus(statusBefore)) {
        // The old record could not go back either: the next pop-up finds no status record
        // and starts from "None", which names no deleted client.
        statusFault = StatusFault::Write;
    }
    while (done > 0 && RenameBack(done - 1) == DosError::None) --done;
    DeletionOutcome outcome;
    if (done > 0) {
        outcome = Outcome(DeletionResult::Interrupted, DeletionFault::Stopped);
    } else {
        RemoveWorkFiles();
        FileDelete(DataFileName(DataFile::LastChange));
        if (statusFailed) outcome = Outcome(DeletionResult::Unchanged, DeletionFault::ResetStatus, DataFile::Status, error);
        else outcome = Outcome(DeletionResult::Unchanged, DeletionFault::Rename, PutInPlace[failed].from, error);
    }
    outcome.statusFault = statusFault;
    return outcome;
}
