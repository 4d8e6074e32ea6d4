// An import written as a change: the data files copied to their work files with the new
// records after their last whole ones, then put in place by the steps every change takes.
#include "records/log_import.h"
#include "records/record_copy.h"
#include "platform/dos_file.h"
#include "records/change_record.h"
#include "records/change_steps.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/status_file.h"
#include "records/time_log.h"

ImportedPeriod ImportedPeriodAt(const LogImport& import, uint32_t index) {
    ImportedPeriod period;
    FarCopyIn(&period, FarAdvance(import.periods, index * sizeof period), sizeof period);
    return period;
}

ImportClient ImportClientAt(const LogImport& import, uint16_t index) {
    ImportClient client;
    FarCopyIn(&client, FarAdvance(import.clients, uint32_t(index) * sizeof client), sizeof client);
    return client;
}

namespace {
ChangeFault WriteLog(const LogImport& import, FileFingerprint& read, FileFingerprint& written) {
    WorkCopy work;
    RecordCopyFault fault = BeginCopy(DataFile::TimeLog, DataFile::NewTimeLog, sizeof(LogRecord), work, read);
    if (fault == RecordCopyFault::Source) return ChangeFault::ReadLog;
    if (fault == RecordCopyFault::Copy) return ChangeFault::WorkFile;
    for (uint32_t i = 0; i < import.periodCount && !work.failed; ++i) {
        ImportedPeriod period = ImportedPeriodAt(import, i);
        ClientName key = ClientKey(ImportClientAt(import, period.client).name);
        LogRecord start = LogRecordFor(key, StartLabel, period.startDate, period.startTime);
        LogRecord stop = LogRecordFor(key, StopLabel, period.stopDate, period.stopTime);
        PutRecord(work, &start, sizeof start);
        PutRecord(work, &stop, sizeof stop);
    }
    written = FinishFingerprint(work.written);
    return EndCopy(DataFile::NewTimeLog, work) ? ChangeFault::None : ChangeFault::WorkFile;
}

ChangeFault WriteNames(const LogImport& import, FileFingerprint& read, FileFingerprint& written) {
    WorkCopy work;
    RecordCopyFault fault = BeginCopy(DataFile::ClientNames, DataFile::NewClientNames, sizeof(ClientRecord), work, read);
    if (fault == RecordCopyFault::Source) return ChangeFault::ReadNames;
    if (fault == RecordCopyFault::Copy) return ChangeFault::WorkFile;
    for (uint16_t i = 0; i < import.clientCount && !work.failed; ++i) {
        ImportClient client = ImportClientAt(import, i);
        if (!client.isNew) continue;
        ClientRecord record = {};
        record.clientName = client.name;
        record.entryFlag = 1;
        PutRecord(work, &record, sizeof record);
    }
    written = FinishFingerprint(work.written);
    return EndCopy(DataFile::NewClientNames, work) ? ChangeFault::None : ChangeFault::WorkFile;
}

}  // namespace

ChangeOutcome ImportIntoLog(const LogImport& import, bool withoutUndo) {
    // The recovery has run: a data file missing now has nothing left anywhere to hide.
    if (CreateIfMissing(DataFile::TimeLog) != DosError::None) return ChangeRefused(ChangeFault::ReadLog);
    if (CreateIfMissing(DataFile::ClientNames) != DosError::None) return ChangeRefused(ChangeFault::ReadNames);
    bool backupsGone = false;
    DataFile refusedFile = DataFile::TimeLog;
    uint16_t refusedError = DosError::None;
    // Room for every client of the file, new or not: enough for the new ones.
    ChangeFault fault = ChangeMayBegin(import.periodCount * 2 * uint32_t(sizeof(LogRecord)),
                                       import.clientCount * uint32_t(sizeof(ClientRecord)), withoutUndo, backupsGone,
                                       refusedFile, refusedError);
    if (fault != ChangeFault::None) return ChangeRefused(fault, refusedFile, refusedError);

    ChangeRecord change = NewChangeRecord(ChangeKind::Import, import.fileName);
    change.backupsKnown = 1;
    // From the DOS prompt nothing has read the status: the record keeps it as the file has it.
    ReadStatusFields(change.statusBefore);
    change.statusAfter = change.statusBefore;
    fault = WriteLog(import, change.logBefore, change.log);
    if (fault != ChangeFault::None) return ChangeGivenUp(fault);
    fault = WriteNames(import, change.namesBefore, change.names);
    if (fault != ChangeFault::None) return ChangeGivenUp(fault);

    // A Start, End or note made meanwhile by a resident copy's pop-up would be lost with the
    // old files.
    FileFingerprint names, log, notesNow;
    if (FingerprintOf(DataFile::ClientNames, PresentFingerprint, names) != DosError::None ||
        !(names == change.namesBefore) ||
        FingerprintOf(DataFile::TimeLog, PresentFingerprint, log) != DosError::None || !(log == change.logBefore) ||
        (import.withNotes && (FingerprintOf(DataFile::Notes, PresentFingerprint, notesNow) != DosError::None ||
                              !(notesNow == import.notesFound))))
        return ChangeGivenUp(ChangeFault::FilesChanged);
    // The backups of the last change give way now that the new files are whole; the notes'
    // backup too, when the notes move with the change.
    DataFile backup = DataFile::LastChange;
    uint16_t error = ClearWayForJournal(change, backupsGone, import.withNotes ? &import.notes : nullptr, backup);
    if (error != DosError::None) return ChangeGivenUp(ChangeFault::ReplaceBackup, backup, error);
    ChangeOutcome outcome = CommitChange(change, false);
    if (outcome.result == ChangeResult::Made) RefreshClientCount();
    return outcome;
}
