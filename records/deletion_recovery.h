// Finishing or undoing a deletion that a power cut or a crash stopped part way.
#pragma once
#include <cstdint>

enum class RecoveryResult : uint8_t {
    NothingToDo,   // no deletion was cut short (also: a first pop-up, no log yet)
    Undone,        // the data files are back as they were before the deletion
    Finished,      // the deletion is complete, the status reset if it named the deleted client
    Failed,        // a rename or the status reset failed; the files stay for the next attempt
};

// Called at every pop-up entry, with the file names built at start-up, before any data file is opened or
// created: a missing "Client.tbp" or "Client.tbd" would otherwise be created empty while the
// records sit in a work file or a backup. Acts only when "Client.tbp" or "Client.tbd" is
// missing and a work file is present; work files left beside both data files (a deletion
// stopped while copying) are removed.
//
// Messages: "Interrupted deletion undone: the client was not deleted",
// "Interrupted deletion completed: the client was deleted",
// "Interrupted deletion: can't rename Oldclnt.tbp, error: 5" (with the file and DOS error),
// "Interrupted deletion: can't look for the data files, error: 21", and
// "Interrupted deletion: can't reset Client.tbr, error: 5" when the status of the deleted
// client cannot be reset; the deletion is then left to finish at a later pop-up.
RecoveryResult RecoverInterruptedDeletion();
