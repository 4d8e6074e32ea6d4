// Undo: the data files put back as they were before the last deletion, modification or import.
#pragma once
#include <cstdint>
#include "records/change_outcome.h"
#include "records/change_record.h"

// Whether Undo can take the last change back, from "Oldclnt.tbc" (an earlier version's record
// too): None with change filled in; NothingToUndo when no change is on record or its backups
// are gone; FilesChanged when the data files are no longer as it left them, since putting an
// old log back over Starts and Stops recorded since would lose them.
ChangeFault UndoableChange(ChangeRecord& change);

// Takes the last change back when UndoableChange allows it and no work file is in the way: the
// journal "Newclnt.tbc" is written (the change record marked as an Undo), both data files go to
// their work names, the backups come back (the status record from before the change with them,
// when the change moved it) and the record, the journal and the work files go. Once the
// journal is written, an Undo cut short is finished by the recovery, never reversed.
ChangeOutcome UndoLastChange();
