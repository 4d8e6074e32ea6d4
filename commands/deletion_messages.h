// What the user is told about a deletion and about the recovery of one that was cut short.
#pragma once
#include "records/client_deletion.h"
#include "records/deletion_recovery.h"
#include "records/log_change.h"

// "<opening><action><what>, error: <error>": "Client not deleted: can't rename Client.tbd,
// error: 5".
void ShowFileError(const char* opening, const char* action, const char* what, uint16_t error);

// Deletes the client (DeleteClientNamed) and tells the user what went wrong, in this order:
// the status file's part first, then what stopped the deletion.
//   "Error reading Client.TBD file"   the log cannot be opened (also: none exists yet) or read
//   "Error reading Client.DEL file"   a work file cannot be created, written or closed, or
//                                     copying the client names fails
//   "Error reading Client.TBP file"   the client-name file cannot be opened
//   "Client not deleted: can't replace Oldclnt.tbp, error: 5"   an old backup cannot be removed
//   "Client not deleted: can't rename Client.tbd, error: 5"     a rename failed and every
//                                     file was put back under its own name
//   "Deletion stopped: files are put right at the next pop-up"  a rename failed and so did
//                                     putting a file back (result Interrupted)
//   "Error in Client.TBR file", "Error writing Client.TBR file" the status of the deleted
//                                     current client could not be reset (or put back)
//   "Client not deleted: can't reset Client.tbr, error: 5"  after either of those: the
//                                     deletion is undone
DeletionResult DeleteClientWithMessages(const ClientName& chosen);

// Changes the client's log (ChangeClientLog) and tells what went wrong as a deletion does,
// with "Time not changed: can't ..." and "Change stopped: files are put right at the next
// pop-up"; "Time not changed: the log no longer holds that period" when a record to change is
// gone.
DeletionResult ChangeLogWithMessages(const ClientName& client, const LogEdit& edit, bool moveStatus,
                                     const StatusRecord& statusAfter);

// The pop-up entry's recovery (RecoverInterruptedDeletion) with its messages:
// "Interrupted deletion undone: the client was not deleted",
// "Interrupted deletion completed: the client was deleted",
// "Interrupted deletion: can't rename Oldclnt.tbp, error: 5" (with the file and DOS error),
// "Interrupted deletion: can't look for the data files, error: 21", and
// "Interrupted deletion: can't reset Client.tbr, error: 5". A cut modification gives
// "Interrupted change completed: the time was changed" and failures opening with
// "Interrupted change: can't "; a cut Undo "Interrupted undo completed: the last change was
// undone" and "Interrupted undo: can't ".
RecoveryResult RecoverDeletionWithMessages();
