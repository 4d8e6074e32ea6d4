// Deleting a client: every record of it leaves the time log and the client-name file.
#pragma once
#include "records/data_records.h"

enum class DeletionResult : uint8_t {
    Unchanged,   // nothing was deleted; the data files and the status are as they were
    Deleted,     // the new files are in place, the old ones are the backups
    Interrupted, // a file could not be put back: the pop-up's recovery finishes or undoes it
};

// Removes from "Client.tbd" and "Client.tbp" every record whose name has the client key of
// chosen, keeping all other records whole and in order, and resets the status to "None"
// (stopped, stamped now, no log record) when the current client is the one deleted.
//
// The new files are written as "Clientd.del" and "Clientc.del" and then renamed into place;
// the files as they were become "Oldclnt.tbd" and "Oldclnt.tbp", replacing the backups of an
// earlier deletion. A name of nothing but characters 0 to 32 deletes nothing. After Deleted,
// ClientCount is the number of records in the new client-name file.
//
// Every problem is reported in a message box; these are the messages:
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
//                                     deletion is undone, since a status naming a client
//                                     that is gone would let Pause log it
// With Unchanged the data files are untouched, and the work files are removed again (when
// DOS lets them be). With Interrupted the work files stay: they are what the recovery needs.
DeletionResult DeleteClientNamed(const ClientName& chosen);

// The status a deletion of the current client leaves: "None", stopped, stamped now. The hot
// key and the Reserved word stay as they are.
void ResetToNoClient(StatusRecord& status);
