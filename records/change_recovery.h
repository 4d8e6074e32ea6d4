// Finishing a change of the data files (Delete, Modify, Import, Undo) that a power cut or a crash
// stopped part way, and clearing what a change left behind.
#pragma once
#include <cstdint>
#include "records/change_outcome.h"
#include "records/change_record.h"

enum class RecoveryResult : uint8_t {
    NothingToDo,   // no change was under way (also: a first pop-up, no log yet)
    Finished,      // the change of the journal is complete
    Failed,        // a step failed, or a data file is missing: everything stays for the user
                   // or the next pop-up, and no data file may be created meanwhile
};

// Why a recovery Failed.
enum class RecoveryFault : uint8_t {
    None,
    LookForFiles,      // the directory could not be looked at (error)
    ReadJournal,       // "Newclnt.tbc" is there but cannot be read (error)
    WriteStatus,       // the status could not be written (error)
    Rename,            // renaming file failed (error)
    NotAsRecorded,     // file is not what the journal says it is: nothing was moved
    DataFileMissing,   // file is missing and holder may hold its records: nothing was moved
};
struct RecoveryOutcome {
    RecoveryResult result;
    RecoveryFault fault;
    DataFile file;       // the file of Rename, NotAsRecorded and DataFileMissing
    DataFile holder;     // the file of DataFileMissing that may hold the missing one's records
    uint16_t error;      // the DOS error of a Failed recovery
    ChangeKind change;   // the change that was cut short, from its journal; None without one
    StrayFile stray;     // a work file or journal that could not be removed
};

// Called at every pop-up entry, with the file names built at start-up, before any data file
// is opened or created: a missing "Client.tbp" or "Client.tbd" would otherwise be created
// empty while its records sit in a work file or a backup.
//
// A journal "Newclnt.tbc" that is whole is carried forward (change_steps.h): the change is
// finished, whichever step it was cut at. One cut while it was written comes from a change
// that had not begun to move files: it goes, with the work files, when both data files are
// there. Without a journal, work files beside both data files are leftovers of a change that
// never took effect and are removed. A data file missing while a work file or a backup that
// may hold its records is there is never passed over: an earlier version's change record
// (which served as its journal) is carried forward, and otherwise the recovery fails with
// the missing file and the file that may hold it, touching nothing. Only when no file can hold
// the missing one's records (a first pop-up, no log yet) is there nothing to do.
//
// Nothing is shown here: the pop-up tells the user what the outcome says
// (commands/change_messages).
RecoveryOutcome RecoverInterruptedChange();
