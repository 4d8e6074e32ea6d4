// Finishing or undoing a deletion that a power cut or a crash stopped part way.
#pragma once
#include <cstdint>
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
    DataFile file;    // the file of Rename
    uint16_t error;   // the DOS error of a Failed recovery
};

// Called at every pop-up entry, with the file names built at start-up, before any data file
// is opened or created: a missing "Client.tbp" or "Client.tbd" would otherwise be created
// empty while the records sit in a work file or a backup. Acts only when "Client.tbp" or "Client.tbd" is
// missing and a work file is present; work files left beside both data files (a deletion
// stopped while copying) are removed.
//
// Nothing is shown here: the pop-up tells the user what the outcome says
// (commands/deletion_messages).
RecoveryOutcome RecoverInterruptedDeletion();
