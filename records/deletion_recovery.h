// Finishing or undoing a deletion that a power cut or a crash stopped part way.
#pragma once
#include <cstdint>
#include "records/change_record.h"
#include "records/data_files.h"

enum class RecoveryResult : uint8_t {
    NothingToDo,   // no deletion was cut short (also: a first pop-up, no log yet)
    Undone,        // the data files are back as they were before the deletion
    Finished,      // the deletion is complete, the status reset if it named the deleted client
    Failed,        // a rename or the status reset failed; the files stay for the next attempt
};

// Why a recovery Failed.
enum class RecoveryFault : uint8_t {
    None,
    LookForFiles,   // the directory could not be looked at (error)
    ResetStatus,    // the status of the deleted client could not be reset (error): the
                    // deletion is left to finish at a later pop-up
    Rename,         // renaming file failed (error)
};
struct RecoveryOutcome {
    RecoveryResult result;
    RecoveryFault fault;
    DataFile file;       // the file of Rename
    uint16_t error;      // the DOS error of a Failed recovery
    ChangeKind change;   // the change that was cut short, as "Oldclnt.tbc" tells (a deletion
                         // when it tells nothing); None when there was nothing to do
};

// Called at every pop-up entry, with the file names built at start-up, before any data file
// is opened or created: a missing "Client.tbp" or "Client.tbd" would otherwise be created
// empty while the records sit in a work file or a backup. Acts only when "Client.tbp" or "Client.tbd" is
// missing and a work file is present; work files left beside both data files (a deletion
// stopped while copying) are removed.
//
// Nothing is shown here: the pop-up tells the user what the outcome says
// (commands/deletion_messages).
//
// Which change was under way comes from "Oldclnt.tbc". A modification leaves "Client.tbp" in
// place and is finished like a deletion past its point of no return, with the status's
// moment from the record when the change moved it. An Undo is always carried forward: each
// data file still in place goes to its work name and its backup comes back, the status record
// from before the change goes back when the change had moved it, and then the work files and
// the record go.
RecoveryOutcome RecoverInterruptedDeletion();

// The steps of an Undo from wherever it stands (after the change record is marked as one):
// Finished when both backups are the data files again and the work files and the record are
// gone; Failed with the rename or the status write that failed.
RecoveryOutcome CarryUndoForward(const ChangeRecord& change);
