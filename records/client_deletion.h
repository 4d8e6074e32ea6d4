// Deleting a client: every record of it leaves the time log and the client-name file.
#pragma once
#include "records/change_outcome.h"
#include "records/change_record.h"
#include "records/data_files.h"
#include "records/data_records.h"

// Removes from "Client.tbd" and "Client.tbp" every record whose name has the client key of
// chosen, keeping all other records whole and in order, and resets the status to "None"
// (stopped, stamped now, no log record) when the current client is the one deleted.
//
// The new files are written as "Clientd.del" and "Clientc.del" and read back; only then do the
// backups of the last change give way, and the journal "Newclnt.tbc" is written; the renames
// follow (change_steps.cpp), and the files as they were become "Oldclnt.tbd" and "Oldclnt.tbp".
// A name of nothing but characters 0 to 32 deletes nothing. After Made, ClientCount is the
// number of records in the new client-name file.
//
// With notes (the fingerprint of the notes without the client's, written whole to
// "Clientn.del" before), the notes move in within the same journal: "Client.tbn" becomes
// "Oldclnt.tbn" after both data files leave, and "Clientn.del" "Client.tbn" last. An outcome
// Unchanged leaves "Clientn.del" for the caller to remove.
//
// When the disk has room for the new files only without the backups of the last change, the
// deletion does nothing (NoRoomForUndo) unless withoutUndo: the command asks first.
//
// Nothing is shown here: the outcome names what failed, and the Delete command
// (commands/change_messages) tells the user. A status that still named the deleted client
// would let Pause log a client that is gone, so a reset that fails puts the deletion back.
ChangeOutcome DeleteClientNamed(const ClientName& chosen, bool withoutUndo = false,
                                const FileFingerprint* notes = nullptr);

// The status a deletion of the current client leaves: "None", stopped, stamped now. The hot
// key and the Reserved word stay as they are.
void ResetToNoClient(StatusRecord& status);
