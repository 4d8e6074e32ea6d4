// Deleting a client: the log and the client-name file rewritten without it, then put in place.
#include "records/client_deletion.h"
#include "platform/dos_file.h"
#include "records/change_record.h"
#include "records/change_steps.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_file.h"

namespace {
enum class CopyFault : uint8_t { None, OpenSource, CreateCopy, Source, Copy };

// Both record layouts start with the client's name, so one buffer serves either file.
union AnyRecord {
    LogRecord log;
    ClientRecord client;
};

// Copies every whole record of one file whose client key differs from deleteKey, unchanged
// and in order, taking the fingerprints of what it read and what it wrote. A partial record at
// the end, left by an interrupted append, is dropped: the backup keeps it. Both files are
// closed whatever happens, and their close is checked too, since DOS writes the last data and
// the file's length only then.
CopyFault CopyOtherClients(DataFile from, DataFile to, uint16_t recordSize, const ClientName& deleteKey,
                           uint32_t& kept, FileFingerprint& read, FileFingerprint& copied) {
    FileHandle source, copy;
    if (FileOpen(DataFileName(from), OpenMode::Read, source) != DosError::None) return CopyFault::OpenSource;
    if (FileCreate(DataFileName(to), 0, copy) != DosError::None) {
        FileClose(source);
        return CopyFault::CreateCopy;
    }
    CopyFault fault = CopyFault::None;
    kept = 0;
    FingerprintSum readSum = BeginFingerprint(PresentFingerprint), copiedSum = readSum;
    for (;;) {
        AnyRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(source, &record, recordSize, bytesRead) != DosError::None) {
            fault = CopyFault::Source;
            break;
        }
        AddToFingerprint(readSum, &record, bytesRead);
        if (bytesRead < recordSize) break;
        if (ClientKey(record.log.clientName) == deleteKey) continue;
        if (WriteRecord(copy, &record, recordSize) != DosError::None) {
            fault = CopyFault::Copy;
            break;
        }
        AddToFingerprint(copiedSum, &record, recordSize);
        ++kept;
    }
    read = FinishFingerprint(readSum);
    copied = FinishFingerprint(copiedSum);
    if (FileClose(copy) != DosError::None && fault == CopyFault::None) fault = CopyFault::Copy;
    if (FileClose(source) != DosError::None && fault == CopyFault::None) fault = CopyFault::Source;
    // A disk that takes more than it keeps is found out here.
    FileFingerprint written;
    if (fault == CopyFault::None &&
        (FingerprintOf(to, PresentFingerprint, written) != DosError::None || !(written == copied)))
        fault = CopyFault::Copy;
    return fault;
}

}  // namespace

void ResetToNoClient(StatusRecord& status) {
    status.clientName = ClientName{};   // no bytes of the deleted name left behind the text
    status.clientName.Assign(NoClientName);
    status.running = 0;
    status.eventTime = CurrentTime();
    status.eventDate = Today();
}

ChangeOutcome DeleteClientNamed(const ClientName& chosen, bool withoutUndo, const FileFingerprint* notes) {
    ClientName deleteKey = ClientKey(chosen);
    if (deleteKey.Length() == 0) return ChangeRefused(ChangeFault::None);
    bool backupsGone = false;
    DataFile refusedFile = DataFile::TimeLog;
    uint16_t refusedError = DosError::None;
    ChangeFault refused = ChangeMayBegin(0, 0, withoutUndo, backupsGone, refusedFile, refusedError);
    if (refused != ChangeFault::None) return ChangeRefused(refused, refusedFile, refusedError);

    uint32_t logKept = 0, namesKept = 0;
    ChangeRecord change = NewChangeRecord(ChangeKind::Deletion, chosen);
    change.backupsKnown = 1;
    CopyFault fault = CopyOtherClients(DataFile::TimeLog, DataFile::NewTimeLog, sizeof(LogRecord), deleteKey, logKept,
                                       change.logBefore, change.log);
    if (fault == CopyFault::OpenSource) return ChangeRefused(ChangeFault::ReadLog);
    if (fault == CopyFault::Source) return ChangeGivenUp(ChangeFault::ReadLog);
    if (fault != CopyFault::None) return ChangeGivenUp(ChangeFault::WorkFile);
    fault = CopyOtherClients(DataFile::ClientNames, DataFile::NewClientNames, sizeof(ClientRecord), deleteKey,
                             namesKept, change.namesBefore, change.names);
    if (fault != CopyFault::None)
        return ChangeGivenUp(fault == CopyFault::OpenSource ? ChangeFault::ReadNames : ChangeFault::WorkFile);

    // The backups of the last change give way now that the new files are whole.
    DataFile backup = DataFile::LastChange;
    uint16_t error = ClearWayForJournal(change, backupsGone, notes, backup);
    if (error != DosError::None) return ChangeGivenUp(ChangeFault::ReplaceBackup, backup, error);
    change.statusChanged = ClientKey(CurrentStatus.clientName) == deleteKey;
    if (change.statusChanged) ResetToNoClient(change.statusAfter);
    ChangeOutcome outcome = CommitChange(change, false);
    if (outcome.result == ChangeResult::Made) {
        ClientCount = int(namesKept);
        if (change.statusChanged) CurrentStatus = StatusWithMomentOf(CurrentStatus, change.statusAfter);
    }
    return outcome;
}
