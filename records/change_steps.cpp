// The renames of Delete, Modify, Import and Undo, carried forward from a journal, and the checks
// before a change begins.
//
// A change writes its work files whole, reads them back, removes the backups of the last
// change, and only then writes its journal "Newclnt.tbc": which change, and the fingerprints of
// the data files as it finds them and as it leaves them. From the journal on, every step is a
// rename (or the status rewrite that goes with one), and the recovery takes the same steps:
// a rename is made when its file is there and its new name is free, so a step already taken is
// passed over. Since the backups are gone before the journal is written and no change begins
// beside a work file, a new name that is taken is taken by this change: the file there must
// be the one the rename would have put there, and anything else is a stray that stops the
// recovery before it moves a file.
#include "records/change_steps.h"
#include "platform/dos_file.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/period_notes.h"

namespace {
// What the file of a rename holds, from the journal: the data files as the change found them
// (the backups to be) or as it leaves them.
enum class Expect : uint8_t { NamesAfter, LogAfter, NamesBefore, LogBefore, NotesAfter, NotesBefore };
struct Move {
    DataFile from, to;
    Expect expect;
};
struct Plan {
    Move moves[6];
    int count;
    int statusStep;   // the status is rewritten just before this rename
    int leaving;      // the renames before this one put the data files as they were aside
};
// Both data files leave before either new one arrives (a deletion, an import).
constexpr Plan DeletionPlan = {{{DataFile::ClientNames, DataFile::OldClientNames, Expect::NamesBefore},
                                {DataFile::TimeLog, DataFile::OldTimeLog, Expect::LogBefore},
                                {DataFile::NewClientNames, DataFile::ClientNames, Expect::NamesAfter},
                                {DataFile::NewTimeLog, DataFile::TimeLog, Expect::LogAfter}},
                               4, 3, 2};
// "Client.tbp" stays; its copy becomes the backup.
constexpr Plan ModificationPlan = {{{DataFile::NewClientNames, DataFile::OldClientNames, Expect::NamesBefore},
                                    {DataFile::TimeLog, DataFile::OldTimeLog, Expect::LogBefore},
                                    {DataFile::NewTimeLog, DataFile::TimeLog, Expect::LogAfter}},
                                   3, 2, 2};
// The data files step aside as they are, and the backups come back.
constexpr Plan UndoPlan = {{{DataFile::ClientNames, DataFile::NewClientNames, Expect::NamesAfter},
                            {DataFile::TimeLog, DataFile::NewTimeLog, Expect::LogAfter},
                            {DataFile::OldClientNames, DataFile::ClientNames, Expect::NamesBefore},
                            {DataFile::OldTimeLog, DataFile::TimeLog, Expect::LogBefore}},
                           4, 3, 2};

// A deletion, modification or import whose notes change writes them to "Clientn.del" before
// its journal, and they move in with the data files. (An Undo brings the notes back in its
// last step, RestoreNotesBackup; a note alone is no change of the data files.)
bool NotesMove(const ChangeRecord& journal) {
    ChangeKind kind = ChangeKind(journal.kind);
    return journal.notesCovered && (kind == ChangeKind::Deletion || kind == ChangeKind::Modification ||
                                    kind == ChangeKind::Import);
}

// The plan of a change whose notes move with it: "Client.tbn" steps aside after the data files
// do, and "Clientn.del" comes in last, so that a cut leaves the old log, names and notes or
// the new ones for the recovery to finish.
Plan WithNotes(const Plan& plan) {
    Plan with = plan;
    int to = 0;
    for (int i = 0; i < plan.count; ++i) {
        if (i == plan.leaving) with.moves[to++] = Move{DataFile::Notes, DataFile::OldNotes, Expect::NotesBefore};
        with.moves[to++] = plan.moves[i];
    }
    with.moves[to++] = Move{DataFile::NewNotes, DataFile::Notes, Expect::NotesAfter};
    with.count = to;
    if (plan.statusStep >= plan.leaving) ++with.statusStep;
    ++with.leaving;
    return with;
}

Plan PlanOf(const ChangeRecord& journal) {
    ChangeKind kind = ChangeKind(journal.kind);
    if (kind == ChangeKind::Undo) return UndoPlan;
    const Plan& plan = kind == ChangeKind::Deletion || kind == ChangeKind::Import ? DeletionPlan : ModificationPlan;
    return NotesMove(journal) ? WithNotes(plan) : plan;
}

// The status a change's step puts in place: after a deletion, modification or import the one it
// leaves, after an Undo the one from before the change.
const StatusRecord& StatusWanted(const ChangeRecord& journal) {
    return ChangeKind(journal.kind) == ChangeKind::Undo ? journal.statusBefore : journal.statusAfter;
}
const StatusRecord& StatusFound(const ChangeRecord& journal) {
    return ChangeKind(journal.kind) == ChangeKind::Undo ? journal.statusAfter : journal.statusBefore;
}

// The nine files a plan renames, as bits.
constexpr DataFile Movable[] = {DataFile::ClientNames,    DataFile::TimeLog,    DataFile::NewClientNames,
                                DataFile::NewTimeLog,     DataFile::OldClientNames, DataFile::OldTimeLog,
                                DataFile::Notes,          DataFile::NewNotes,   DataFile::OldNotes};
constexpr int MovableCount = sizeof Movable / sizeof Movable[0];
uint16_t Bit(DataFile file) {
    for (int i = 0; i < MovableCount; ++i)
        if (Movable[i] == file) return uint16_t(1u << i);
    return 0;
}

// The files there now, of the data files and the plan's; false with the file and the error
// when one cannot be looked for.
bool FilesThere(const Plan& plan, uint16_t& there, DataFile& failed, uint16_t& error) {
    there = 0;
    uint16_t named = uint16_t(Bit(DataFile::ClientNames) | Bit(DataFile::TimeLog));
    for (int i = 0; i < plan.count; ++i) named = uint16_t(named | Bit(plan.moves[i].from) | Bit(plan.moves[i].to));
    for (DataFile file : Movable) {
        if ((named & Bit(file)) == 0) continue;
        uint16_t attributes = 0;
        uint16_t found = FileGetAttributes(DataFileName(file), attributes);
        if (found == DosError::None) {
            if ((attributes & (FileAttribute::Directory | FileAttribute::VolumeLabel)) == 0) there |= Bit(file);
        } else if (found != DosError::FileNotFound && found != DosError::PathNotFound) {
            failed = file;
            error = found;
            return false;
        }
    }
    return true;
}

bool Matches(const ChangeRecord& journal, Expect expect, DataFile file) {
    FileFingerprint wanted = {};
    switch (expect) {
        case Expect::NamesAfter: wanted = journal.names; break;
        case Expect::LogAfter: wanted = journal.log; break;
        case Expect::NamesBefore: wanted = journal.namesBefore; break;
        case Expect::LogBefore: wanted = journal.logBefore; break;
        case Expect::NotesAfter: wanted = journal.notes; break;
        case Expect::NotesBefore: return true;   // the record keeps no fingerprint of them
    }
    if ((expect == Expect::NamesBefore || expect == Expect::LogBefore) && !journal.backupsKnown) return true;
    FileFingerprint found;
    return FingerprintOf(file, FingerprintKindOf(journal), found) == DosError::None && found == wanted;
}

uint16_t PutStatus(const StatusRecord& wanted) {
    // Only the hot key and the Reserved word are kept from the file: one that cannot be read
    // gives those in memory.
    StatusRecord status = CurrentStatus;
    ReadStatusFields(status);
    return WriteStatus(StatusWithMomentOf(status, wanted));
}

StepOutcome Step(StepFault fault, DataFile file, uint16_t error, int moves, bool status) {
    return StepOutcome{fault, file, error, NoStrayFile, moves, status};
}

// The last step: the journal becomes the record of the change beside its backups; after an
// Undo there are no backups, and the journal goes before the work files, so that a journal
// left behind still finds each of its renames made.
void Finish(const ChangeRecord& journal, DataFile journalFile, StrayFile& stray) {
    if (ChangeKind(journal.kind) != ChangeKind::Undo) {
        if (journalFile != DataFile::LastChange) {
            uint16_t error = FileRename(DataFileName(journalFile), DataFileName(DataFile::LastChange));
            if (error != DosError::None) stray = StrayFile{true, journalFile, error};
        }
        // Every rename is made: a work file still there is no part of the change.
        RemoveWorkFiles(stray);
        return;
    }
    // The notes come back while the journal is there, so that a cut before they do is carried
    // forward again; a backup that cannot come back leaves the notes as the change left them.
    RestoreNotesBackup(journal);
    if (journalFile != DataFile::LastChange) RemoveWorkFile(DataFile::LastChange, stray);
    StrayFile journalLeft = NoStrayFile;
    RemoveWorkFile(journalFile, journalLeft);
    if (journalLeft.left) {
        if (!stray.left) stray = journalLeft;
        return;
    }
    RemoveWorkFiles(stray);
}
}  // namespace

bool WorkFileInTheWay(DataFile& file) {
    constexpr DataFile WorkFiles[] = {DataFile::NewClientNames, DataFile::NewTimeLog, DataFile::NewChange};
    for (DataFile work : WorkFiles) {
        uint16_t attributes = 0;
        uint16_t error = FileGetAttributes(DataFileName(work), attributes);
        if (error != DosError::FileNotFound && error != DosError::PathNotFound) {
            file = work;
            return true;
        }
    }
    return false;
}

uint32_t SizeOf(DataFile file) {
    FileHandle handle;
    if (FileOpen(DataFileName(file), OpenMode::Read, handle) != DosError::None) return 0;
    uint32_t size = 0;
    if (FileSize(handle, size) != DosError::None) size = 0;
    FileClose(handle);
    return size;
}

ChangeRoom RoomForChange(const uint32_t* fileBytes, int count) {
    const char* name = DataFileName(DataFile::TimeLog);
    uint8_t drive = name[0] != 0 && name[1] == ':' ? uint8_t((name[0] | 0x20) - 'a' + 1) : 0;
    DiskSpace space;
    if (DiskFreeSpace(drive, space) != DosError::None) return ChangeRoom::Enough;
    auto clusters = [&](uint32_t bytes) { return (bytes + space.clusterBytes - 1) / space.clusterBytes; };
    uint32_t needed = 0;
    for (int i = 0; i < count; ++i) needed += clusters(fileBytes[i]);
    uint32_t free = space.freeBytes / space.clusterBytes;
    if (needed <= free) return ChangeRoom::Enough;
    uint32_t backups = 0;
    constexpr DataFile Backups[] = {DataFile::OldClientNames, DataFile::OldTimeLog, DataFile::LastChange};
    for (DataFile backup : Backups)
        if (IsOrdinaryFile(DataFileName(backup))) backups += clusters(SizeOf(backup));
    return backups != 0 && needed <= free + backups ? ChangeRoom::WithoutUndo : ChangeRoom::Short;
}

void RemoveWorkFile(DataFile file, StrayFile& stray) {
    uint16_t error = FileDelete(DataFileName(file));
    if (error == DosError::None || error == DosError::FileNotFound || error == DosError::PathNotFound) return;
    if (!stray.left && IsOrdinaryFile(DataFileName(file))) stray = StrayFile{true, file, error};
}

void RemoveWorkFiles(StrayFile& stray) {
    RemoveWorkFile(DataFile::NewClientNames, stray);
    RemoveWorkFile(DataFile::NewTimeLog, stray);
}

StepOutcome CarryChangeForward(const ChangeRecord& journal, DataFile journalFile, bool verify) {
    const Plan plan = PlanOf(journal);
    uint16_t there = 0;
    uint16_t error = DosError::None;
    DataFile unseen = DataFile::TimeLog;
    if (!FilesThere(plan, there, unseen, error)) return Step(StepFault::LookForFiles, unseen, error, 0, false);
    // The renames on paper first. A rename is made when its file is there and its new name is
    // free; a new name taken by the file the rename would put there means it was made; taken
    // by anything else, it is a stray in the way, and nothing moves. Every data file must end
    // up with a file, each (when verify) the one the journal describes.
    bool will[6] = {};
    uint16_t after = there;
    for (int i = 0; i < plan.count; ++i) {
        const Move& move = plan.moves[i];
        if ((after & Bit(move.from)) == 0) continue;
        if ((after & Bit(move.to)) == 0) {
            if (verify && !Matches(journal, move.expect, move.from))
                return Step(StepFault::NotAsRecorded, move.from, DosError::None, 0, false);
            will[i] = true;
            after = uint16_t((after & ~Bit(move.from)) | Bit(move.to));
        } else if (verify && (there & Bit(move.to)) != 0 && !Matches(journal, move.expect, move.to)) {
            return Step(StepFault::NotAsRecorded, move.to, DosError::None, 0, false);
        }
    }
    // (The notes are no data file: a change whose notes cannot come still puts the log right.)
    constexpr DataFile DataFiles[] = {DataFile::ClientNames, DataFile::TimeLog};
    for (DataFile data : DataFiles)
        if ((after & Bit(data)) == 0) return Step(StepFault::NothingToMove, data, DosError::None, 0, false);

    int moves = 0;
    bool statusWritten = false;
    for (int i = 0; i < plan.count; ++i) {
        // The status goes with the rename after it: a step passed over had it written already,
        // and writing it again could undo a Start made since.
        if (i == plan.statusStep && will[i] && journal.statusChanged) {
            // A write that failed at its close may have reached the disk: it is put back too.
            error = PutStatus(StatusWanted(journal));
            if (error != DosError::None) return Step(StepFault::WriteStatus, DataFile::Status, error, moves, true);
            statusWritten = true;
        }
        if (!will[i]) continue;
        error = FileRename(DataFileName(plan.moves[i].from), DataFileName(plan.moves[i].to));
        if (error != DosError::None) return Step(StepFault::Rename, plan.moves[i].from, error, moves, statusWritten);
        ++moves;
    }
    StepOutcome outcome = Step(StepFault::None, DataFile::TimeLog, DosError::None, moves, statusWritten);
    Finish(journal, journalFile, outcome.stray);
    return outcome;
}

ChangeOutcome CommitChange(const ChangeRecord& journal, bool verify) {
    ChangeOutcome outcome = {ChangeResult::Unchanged, ChangeFault::None, StatusFault::None, DataFile::NewChange,
                             DosError::None, NoStrayFile};
    // The moment from which the change is made, whatever happens to this program: the recovery
    // reads the journal and carries it forward.
    uint16_t error = WriteChangeRecord(DataFile::NewChange, journal);
    if (error != DosError::None) {
        RemoveWorkFile(DataFile::NewChange, outcome.stray);
        if (ChangeKind(journal.kind) != ChangeKind::Undo) RemoveWorkFiles(outcome.stray);
        outcome.fault = ChangeFault::WriteJournal;
        outcome.error = error;
        return outcome;
    }
    StepOutcome step = CarryChangeForward(journal, DataFile::NewChange, verify);
    outcome.stray = step.stray;
    if (step.fault == StepFault::None) {
        outcome.result = ChangeResult::Made;
        return outcome;
    }
    // A file that does not fit the journal is found before anything moves.
    outcome.fault = step.fault == StepFault::WriteStatus    ? ChangeFault::WriteStatus
                    : step.fault == StepFault::Rename       ? ChangeFault::Rename
                    : step.fault == StepFault::LookForFiles ? ChangeFault::LookForFile
                                                            : ChangeFault::FilesChanged;
    outcome.file = step.file;
    outcome.error = step.error;
    // Back in reverse: the renames made, the status, and then the journal, the step that makes
    // the change not made. Until the journal goes, the recovery would carry it forward.
    const Plan plan = PlanOf(journal);
    int done = step.movesDone;
    while (done > 0 && FileRename(DataFileName(plan.moves[done - 1].to), DataFileName(plan.moves[done - 1].from)) ==
                           DosError::None)
        --done;
    if (step.statusWritten && !PutBackStatus(StatusFound(journal))) outcome.statusFault = StatusFault::Write;
    StrayFile journalLeft = NoStrayFile;
    if (done == 0) RemoveWorkFile(DataFile::NewChange, journalLeft);
    if (done > 0 || journalLeft.left) {
        outcome.result = ChangeResult::Interrupted;
        outcome.fault = ChangeFault::Stopped;
        return outcome;
    }
    if (ChangeKind(journal.kind) != ChangeKind::Undo) RemoveWorkFiles(outcome.stray);
    return outcome;
}

uint16_t ClearWayForJournal(ChangeRecord& journal, bool backupsGone, const FileFingerprint* notes, DataFile& failed) {
    failed = DataFile::LastChange;
    uint16_t error = backupsGone ? DosError::None : RemoveBackups(failed);
    if (error != DosError::None || notes == nullptr) return error;
    failed = DataFile::OldNotes;
    error = FileDelete(DataFileName(failed));
    if (error != DosError::None && error != DosError::FileNotFound) return error;
    journal.notesCovered = 1;
    journal.notes = *notes;
    return DosError::None;
}

ChangeOutcome ChangeRefused(ChangeFault fault, DataFile file, uint16_t error) {
    return ChangeOutcome{ChangeResult::Unchanged, fault, StatusFault::None, file, error, NoStrayFile};
}

ChangeOutcome ChangeGivenUp(ChangeFault fault, DataFile file, uint16_t error) {
    ChangeOutcome outcome = ChangeRefused(fault, file, error);
    RemoveWorkFiles(outcome.stray);
    return outcome;
}

ChangeFault ChangeMayBegin(uint32_t logGrowth, uint32_t namesGrowth, bool withoutUndo, bool& backupsGone,
                           DataFile& file, uint16_t& error) {
    backupsGone = false;
    file = DataFile::TimeLog;
    error = DosError::None;
    DataFile inTheWay = DataFile::NewTimeLog;
    if (WorkFileInTheWay(inTheWay)) {
        file = inTheWay;
        return ChangeFault::InTheWay;
    }
    if (!IsOrdinaryFile(DataFileName(DataFile::TimeLog))) return ChangeFault::ReadLog;
    const uint32_t newFiles[] = {SizeOf(DataFile::TimeLog) + logGrowth, SizeOf(DataFile::ClientNames) + namesGrowth,
                                 sizeof(ChangeRecord)};
    ChangeRoom room = RoomForChange(newFiles, 3);
    if (room == ChangeRoom::Short) return ChangeFault::NoRoom;
    if (room == ChangeRoom::WithoutUndo) {
        if (!withoutUndo) return ChangeFault::NoRoomForUndo;
        file = DataFile::LastChange;
        error = RemoveBackups(file);
        if (error != DosError::None) return ChangeFault::ReplaceBackup;
        file = DataFile::TimeLog;
        backupsGone = true;
    }
    return ChangeFault::None;
}
