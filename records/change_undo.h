// Undo: the data files put back as they were before the last deletion or modification.
#pragma once
#include <cstdint>
#include "records/change_record.h"
#include "records/data_files.h"

enum class UndoResult : uint8_t {
    Undone,          // the backups are the data files again; the change record is gone
    NothingToUndo,   // no change on record, or its backups are gone
    FilesChanged,    // "Client.tbp" or "Client.tbd" is no longer what the change left
    Unchanged,       // a step failed before any file moved (file, error)
    Interrupted,     // a step failed part way: the recovery at the next pop-up finishes it
};
struct UndoOutcome {
    UndoResult result;
    DataFile file;
    uint16_t error;
};

// The change that Undo would take back, read from "Oldclnt.tbc": Undone when it can be taken
// back, with change filled in; NothingToUndo or FilesChanged when not. Putting an old log
// back over Starts and Stops recorded since would lose them, so both data files must still
// have the sizes and checksums the change left.
UndoResult UndoableChange(ChangeRecord& change);

// Takes the last change back when UndoableChange allows it: the change record is marked as
// an Undo, both data files go to their work names, the backups come back (the status record
// from before the change with them, when the change moved it) and the work files and the
// record go. Once marked, an Undo cut short is finished by the recovery, never reversed.
UndoOutcome UndoLastChange();
