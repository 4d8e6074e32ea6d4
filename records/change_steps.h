// The steps every change of the data files takes, Delete, Modify, Import and Undo alike, and that the
// recovery takes again for a change cut short: one home for the order of the renames.
#pragma once
#include "records/change_outcome.h"
#include "records/change_record.h"

// The first work file or journal that is there ("Clientc.del", "Clientd.del", "Newclnt.tbc"),
// false when none is. The recovery at every pop-up removes those that a change left; one still
// there could not be removed, and no change begins while it stands in the way: a new change
// would either fail on it or leave the recovery two stories to choose from.
bool WorkFileInTheWay(DataFile& file);

// Whether the disk holds the new files of a change (their sizes in bytes) beside everything on
// it now: Enough; WithoutUndo when only removing the backups of the last change makes the room;
// Short when not even that does. A disk that does not say how full it is counts as Enough: the
// writes then find out, and a short one stops the change.
enum class ChangeRoom : uint8_t { Enough, WithoutUndo, Short };
ChangeRoom RoomForChange(const uint32_t* fileBytes, int count);
// The size of a data file, 0 when it is missing or cannot be opened.
uint32_t SizeOf(DataFile file);

// Removes the file; when it is still there afterwards it is left in stray (unless stray names
// one already).
void RemoveWorkFile(DataFile file, StrayFile& stray);
// Removes "Clientc.del" and "Clientd.del" so.
void RemoveWorkFiles(StrayFile& stray);

// The checks a change of the log makes before it writes anything: no work file in the way, a
// log that is there (one that is missing may be so because a change was cut short and its
// recovery failed, and then its work file is needed), and room for the new files, the log
// with up to logGrowth bytes more, the names with up to namesGrowth more, and the record,
// beside the old ones. With room only without the last change's backups they go first when
// withoutUndo allows it (backupsGone says so). None when the change may go on; otherwise file
// and error say what stood in the way.
ChangeFault ChangeMayBegin(uint32_t logGrowth, uint32_t namesGrowth, bool withoutUndo, bool& backupsGone,
                           DataFile& file, uint16_t& error);

// The last step before a change's journal: the backups of the last change give way (unless
// backupsGone: they went already), DOS renaming onto no existing name; when notes is not null
// (the fingerprint of the notes in "Clientn.del", which move in with the change) "Oldclnt.tbn"
// goes too and the journal is marked to cover them. The DOS error of a backup that could not be
// removed, with failed naming it.
uint16_t ClearWayForJournal(ChangeRecord& journal, bool backupsGone, const FileFingerprint* notes, DataFile& failed);

// What a change that stops before its journal gives: nothing changed, the fault, the file it
// met and the DOS error.
ChangeOutcome ChangeRefused(ChangeFault fault, DataFile file = DataFile::TimeLog, uint16_t error = DosError::None);
// The same once its work files may have been written: they go again, and one that cannot be
// removed is named.
ChangeOutcome ChangeGivenUp(ChangeFault fault, DataFile file = DataFile::TimeLog, uint16_t error = DosError::None);

// What carrying a change forward met.
enum class StepFault : uint8_t {
    None,
    LookForFiles,    // file could not be looked for (error): nothing was moved
    Rename,          // renaming file failed (error)
    WriteStatus,     // the status could not be written (error)
    NotAsRecorded,   // file is not the file the journal describes: nothing was moved
    NothingToMove,   // no file is there to become file: the files do not fit the journal, and
                     // nothing was moved
};
struct StepOutcome {
    StepFault fault;
    DataFile file;
    uint16_t error;
    StrayFile stray;       // a journal or work file that could not be removed at the end
    int movesDone;         // renames made by this call
    bool statusWritten;    // the status was rewritten by this call
};

// Carries the change of a journal forward from wherever it stands: each rename of its kind
// whose file is there and whose new name is free is made, in order, the status rewritten just
// before the rename it goes with; then the journal becomes "Oldclnt.tbc" (after an Undo the
// journal, the record and the work files go instead). Before the first step it checks that the
// files fit the journal (every data file ends up with a file) and, when verify, that each file
// that will become a data file has the fingerprint the journal gives it; when not, nothing
// moves. journalFile is "Newclnt.tbc", or "Oldclnt.tbc" for an earlier version's change.
StepOutcome CarryChangeForward(const ChangeRecord& journal, DataFile journalFile, bool verify);

// Writes the journal of a change whose work files are whole, then carries it forward; a step
// that fails puts back what had moved, the status too, and removes the journal and the work
// files (Unchanged). Writing the journal is the moment from which the recovery carries the
// change forward; until then nothing but work files exists of it.
ChangeOutcome CommitChange(const ChangeRecord& journal, bool verify);
