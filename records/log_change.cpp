// A client's log changed through a work file and the renames of a change, with its journal.
#include "records/log_change.h"
#include "platform/dos_file.h"
#include "records/change_record.h"
#include "records/change_steps.h"
#include "records/data_files.h"
#include "records/status_file.h"

namespace {
// The moments first: they tell almost every other record apart at once.
bool SameBytes(const LogRecord& a, const LogRecord& b) {
    if (a.eventTime != b.eventTime || a.eventDate != b.eventDate) return false;
    const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
    for (unsigned i = 0; i < sizeof a; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Writes the edited log to "Clientd.del", taking the fingerprints of the log as read and as
// written. A partial record at the end of the log is dropped: the backup keeps it.
ChangeFault WriteEditedLog(const LogEdit& edit, FileFingerprint& readPrint, FileFingerprint& writtenPrint,
                           ProgressHook progress, uint32_t& total) {
    FingerprintSum read = BeginFingerprint(PresentFingerprint), written = read;
    readPrint = writtenPrint = FinishFingerprint(read);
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
    int toFind = 0;
    for (int i = 0; i < edit.count; ++i)
        if (edit.changes[i].hasOld) ++toFind;
    auto put = [&](const LogRecord& record) {
        if (fault != ChangeFault::None) return;
        if (WriteRecord(copy, &record, sizeof record) != DosError::None) fault = ChangeFault::WorkFile;
        else AddToFingerprint(written, &record, sizeof record);
    };
    // The log moves through a heap block (a record on the stack when the heap has no room):
    // the changed records are changed where they lie, and a record that leaves splits the
    // block's writing in two.
    LogRecord single;
    FileBlock block = TakeFileBlock();
    FarPtr buffer = block.capacity != 0 ? block.buffer : FarAddressOf(&single);
    uint16_t blockBytes = block.capacity != 0 ? block.capacity : uint16_t(sizeof single);
    // Pieces of the block as written; shared holds the block's word sums as read, which
    // serve the written fingerprint too while the block is written whole and unchanged.
    BlockWordSums shared = {0, 0, 0};
    auto putPiece = [&](uint16_t first, uint16_t end, bool wholeBlock) {
        if (fault != ChangeFault::None || end <= first) return;
        FarPtr at = FarAdvance(buffer, uint32_t(first) * sizeof(LogRecord));
        uint16_t bytes = uint16_t((end - first) * sizeof(LogRecord)), moved = 0;
        if (FileWriteFar(copy, at, bytes, moved) != DosError::None || moved != bytes) fault = ChangeFault::WorkFile;
        else if (!wholeBlock || !AddWordSums(written, shared)) AddFarToFingerprint(written, at, bytes);
    };
    while (fault == ChangeFault::None) {
        uint16_t bytesRead = 0;
        if (FileReadFar(source, buffer, blockBytes, bytesRead) != DosError::None) {
            fault = ChangeFault::ReadLog;
            break;
        }
        uint16_t whole = uint16_t(bytesRead / sizeof(LogRecord)), pieceStart = 0;
        bool shareable = bytesRead % 4 == 0 && whole * sizeof(LogRecord) == bytesRead;
        if (shareable) shared = FarBlockWordSums(buffer, uint16_t(bytesRead / 4));
        if (!shareable || !AddWordSums(read, shared)) AddFarToFingerprint(read, buffer, bytesRead);
        bool changed = false;
        for (uint16_t i = 0; i < whole && fault == ChangeFault::None; ++i) {
            if (progress != nullptr && ++done % ProgressEveryRecords == 0 && !progress(done, total)) {
                fault = ChangeFault::Cancelled;
                break;
            }
            if (toFind == 0) continue;
            LogRecord record;
            FarPtr at = FarAdvance(buffer, uint32_t(i) * sizeof(LogRecord));
            FarCopyIn(&record, at, sizeof record);
            int match = -1;
            for (int c = 0; c < edit.count && match < 0; ++c)
                if (edit.changes[c].hasOld && !found[c] && SameBytes(record, edit.changes[c].old)) match = c;
            if (match < 0) continue;
            found[match] = true;
            --toFind;
            changed = true;
            if (edit.changes[match].hasNew) {
                FarCopyOut(at, &edit.changes[match].replacement, sizeof(LogRecord));
            } else {
                putPiece(pieceStart, i, false);
                pieceStart = uint16_t(i + 1);
            }
        }
        putPiece(pieceStart, whole, shareable && !changed);
        // A short read is the end of the log.
        if (bytesRead < blockBytes) break;
    }
    GiveBackFileBlock(block);
    for (int i = 0; i < edit.count; ++i) {
        const LogRecordChange& change = edit.changes[i];
        if (!change.hasOld && change.hasNew) put(change.replacement);
        if (change.hasOld && !found[i] && fault == ChangeFault::None) fault = ChangeFault::RecordGone;
    }
    readPrint = FinishFingerprint(read);
    writtenPrint = FinishFingerprint(written);
    if (FileClose(copy) != DosError::None && fault == ChangeFault::None) fault = ChangeFault::WorkFile;
    if (FileClose(source) != DosError::None && fault == ChangeFault::None) fault = ChangeFault::ReadLog;
    // A disk that takes more than it keeps is found out here.
    FileFingerprint onDisk;
    if (fault == ChangeFault::None &&
        (FingerprintOf(DataFile::NewTimeLog, PresentFingerprint, onDisk) != DosError::None ||
         !(onDisk == writtenPrint)))
        fault = ChangeFault::WorkFile;
    return fault;
}
}  // namespace

ChangeOutcome ChangeClientLog(const ClientName& client, const LogEdit& edit, bool moveStatus,
                              const StatusRecord& statusAfter, ProgressHook progress, bool withoutUndo,
                              const FileFingerprint* notes) {
    bool backupsGone = false;
    DataFile refusedFile = DataFile::TimeLog;
    uint16_t refusedError = DosError::None;
    ChangeFault refused =
        ChangeMayBegin(uint32_t(MaxRecordChanges * sizeof(LogRecord)), 0, withoutUndo, backupsGone, refusedFile, refusedError);
    if (refused != ChangeFault::None) return ChangeRefused(refused, refusedFile, refusedError);

    ChangeRecord change = NewChangeRecord(ChangeKind::Modification, client);
    change.backupsKnown = 1;
    change.statusChanged = moveStatus;
    if (moveStatus) change.statusAfter = StatusWithMomentOf(CurrentStatus, statusAfter);
    uint32_t total = 0;
    ChangeFault fault = WriteEditedLog(edit, change.logBefore, change.log, progress, total);
    if (fault != ChangeFault::None) return ChangeGivenUp(fault);
    bool namesMissing = false;
    uint16_t error = CopyWholeFile(DataFile::ClientNames, DataFile::NewClientNames, change.names, namesMissing);
    FileFingerprint onDisk;
    if (error == DosError::None &&
        (FingerprintOf(DataFile::NewClientNames, PresentFingerprint, onDisk) != DosError::None ||
         !(onDisk == change.names)))
        error = DosError::WriteFault;
    if (error != DosError::None) return ChangeGivenUp(namesMissing ? ChangeFault::ReadNames : ChangeFault::WorkFile);
    change.namesBefore = change.names;

    // The last moment Esc can stop the change, with the last change's Undo still whole.
    if (progress != nullptr && total >= ProgressFromRecords && !progress(total, total))
        return ChangeGivenUp(ChangeFault::Cancelled);
    DataFile backup = DataFile::LastChange;
    error = ClearWayForJournal(change, backupsGone, notes, backup);
    if (error != DosError::None) return ChangeGivenUp(ChangeFault::ReplaceBackup, backup, error);
    ChangeOutcome outcome = CommitChange(change, false);
    if (outcome.result == ChangeResult::Made) CurrentStatus = change.statusAfter;
    return outcome;
}
