// The pop-up entry's recovery: a change's journal read and carried forward, leftovers removed,
// and a missing data file never hidden.
#include "records/change_recovery.h"
#include "platform/dos_file.h"
#include "records/change_steps.h"
#include "records/data_files.h"

namespace {
// Whether the file is there. Any answer but "not found" that is not a yes leaves the question
// open, and the recovery with it.
bool Present(DataFile file, uint16_t& lookError) {
    uint16_t attributes = 0;
    uint16_t error = FileGetAttributes(DataFileName(file), attributes);
    if (error != DosError::None && error != DosError::FileNotFound && error != DosError::PathNotFound)
        lookError = error;
    return error == DosError::None && (attributes & (FileAttribute::Directory | FileAttribute::VolumeLabel)) == 0;
}

RecoveryOutcome Outcome(RecoveryResult result, RecoveryFault fault = RecoveryFault::None,
                        DataFile file = DataFile::TimeLog, uint16_t error = DosError::None,
                        ChangeKind change = ChangeKind::None) {
    return RecoveryOutcome{result, fault, file, file, error, change, NoStrayFile};
}

// The file that may hold the records of a missing data file: its work file first (the newer),
// then its backup; the data file itself when neither is there.
DataFile HolderOf(DataFile missing, uint16_t& lookError) {
    bool log = missing == DataFile::TimeLog;
    if (Present(log ? DataFile::NewTimeLog : DataFile::NewClientNames, lookError))
        return log ? DataFile::NewTimeLog : DataFile::NewClientNames;
    if (Present(log ? DataFile::OldTimeLog : DataFile::OldClientNames, lookError))
        return log ? DataFile::OldTimeLog : DataFile::OldClientNames;
    return missing;
}

RecoveryOutcome Missing(DataFile missing, ChangeKind change) {
    uint16_t lookError = DosError::None;
    RecoveryOutcome outcome = Outcome(RecoveryResult::Failed, RecoveryFault::DataFileMissing, missing,
                                      DosError::None, change);
    outcome.holder = HolderOf(missing, lookError);
    return outcome;
}

RecoveryOutcome CarryForward(const ChangeRecord& journal, DataFile journalFile) {
    ChangeKind change = ChangeKind(journal.kind);
    StepOutcome step = CarryChangeForward(journal, journalFile, true);
    RecoveryOutcome outcome = Outcome(RecoveryResult::Failed, RecoveryFault::None, step.file, step.error, change);
    outcome.stray = step.stray;
    switch (step.fault) {
        case StepFault::None: outcome.result = RecoveryResult::Finished; break;
        case StepFault::LookForFiles: outcome.fault = RecoveryFault::LookForFiles; break;
        case StepFault::Rename: outcome.fault = RecoveryFault::Rename; break;
        case StepFault::WriteStatus: outcome.fault = RecoveryFault::WriteStatus; break;
        case StepFault::NotAsRecorded: outcome.fault = RecoveryFault::NotAsRecorded; break;
        case StepFault::NothingToMove: return Missing(step.file, change);
    }
    return outcome;
}
}  // namespace

RecoveryOutcome RecoverInterruptedChange() {
    ChangeRecord journal;
    bool earlier = false;
    uint16_t error = DosError::None;
    RecordRead read = ReadChangeRecord(DataFile::NewChange, journal, earlier, error);
    if (read == RecordRead::Failed)
        return Outcome(RecoveryResult::Failed, RecoveryFault::ReadJournal, DataFile::NewChange, error);
    if (read == RecordRead::Whole && !earlier) return CarryForward(journal, DataFile::NewChange);

    uint16_t lookError = DosError::None;
    bool names = Present(DataFile::ClientNames, lookError), log = Present(DataFile::TimeLog, lookError);
    bool newNames = Present(DataFile::NewClientNames, lookError), newLog = Present(DataFile::NewTimeLog, lookError);
    if (lookError != DosError::None)
        return Outcome(RecoveryResult::Failed, RecoveryFault::LookForFiles, DataFile::TimeLog, lookError);
    RecoveryOutcome outcome = Outcome(RecoveryResult::NothingToDo);
    if (names && log) {
        // Nothing had moved yet: a journal cut while it was written, and work files without a
        // journal, are what remains of a change that never took effect.
        StrayFile& stray = outcome.stray;
        if (read != RecordRead::Missing) RemoveWorkFile(DataFile::NewChange, stray);
        RemoveWorkFiles(stray);
        return outcome;
    }

    // A data file is missing. An earlier version wrote no journal: its change record, written
    // before its first rename, served as one.
    ChangeRecord last;
    if ((newNames || newLog) && ReadChangeRecord(DataFile::LastChange, last, earlier, error) == RecordRead::Whole &&
        earlier)
        return CarryForward(last, DataFile::LastChange);
    DataFile missing = log ? DataFile::ClientNames : DataFile::TimeLog;
    if (HolderOf(missing, lookError) == missing) {
        if (lookError != DosError::None)
            return Outcome(RecoveryResult::Failed, RecoveryFault::LookForFiles, DataFile::TimeLog, lookError);
        // The other data file may still be held somewhere.
        DataFile other = missing == DataFile::TimeLog ? DataFile::ClientNames : DataFile::TimeLog;
        bool otherThere = other == DataFile::TimeLog ? log : names;
        if (otherThere || HolderOf(other, lookError) == other) return outcome;
        missing = other;
    }
    return Missing(missing, ChangeKind::None);
}
