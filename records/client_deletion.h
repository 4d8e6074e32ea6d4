// Deleting a client: every record of it leaves the time log and the client-name file.
#pragma once
#include "records/data_files.h"
#include "records/data_records.h"

enum class DeletionResult : uint8_t {
    Unchanged,   // nothing was deleted; the data files and the status are as they were
    Deleted,     // the new files are in place, the old ones are the backups
    Interrupted, // a file could not be put back: the pop-up's recovery finishes or undoes it
};

// What stopped a deletion, for the Delete command to tell the user.
enum class DeletionFault : uint8_t {
    None,
    ReadLog,         // the log cannot be opened (also: none exists yet) or read
    ReadNames,       // the client-name file cannot be opened
    WorkFile,        // a work file cannot be created, written or closed, or copying the names failed
    ReplaceBackup,   // an old backup (file) cannot be removed: error
    Rename,          // renaming file failed (error) and every file was put back under its own name
    ResetStatus,     // the current client's status could not be reset (error): the deletion is undone
    RecordGone,      // a modification's record is no longer in the log
    Cancelled,       // the user stopped a modification before its renames
    Stopped,         // a rename failed and so did putting a file back (result Interrupted)
};
// The status file's part of a deletion that had to be undone, told before the fault itself.
enum class StatusFault : uint8_t {
    None,
    Create,   // "Client.tbr" could not be created for the reset
    Write,    // the reset, or putting the old record back, could not be written
};
struct DeletionOutcome {
    DeletionResult result;
    DeletionFault fault;
    StatusFault statusFault;
    DataFile file;    // the file of ReplaceBackup and Rename
    uint16_t error;   // the DOS error of ReplaceBackup, Rename and ResetStatus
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
// Nothing is shown here: the outcome names what failed, and the Delete command
// (commands/deletion_messages) tells the user. A status that still named the deleted client
// would let Pause log a client that is gone, so a reset that fails undoes the deletion.
// With Unchanged the data files are untouched, and the work files are removed again (when
// DOS lets them be). With Interrupted the work files stay: they are what the recovery needs.
DeletionOutcome DeleteClientNamed(const ClientName& chosen);

// The status a deletion of the current client leaves: "None", stopped, stamped now. The hot
// key and the Reserved word stay as they are.
void ResetToNoClient(StatusRecord& status);
