// What a change of the data files returns, whichever command made it (Delete, Modify, Import, Undo):
// the result, what stopped it, which file and the DOS error, and a work file left behind.
#pragma once
#include <cstdint>
#include "records/data_files.h"

enum class ChangeResult : uint8_t {
    Unchanged,     // nothing was changed; the data files and the status are as they were
    Made,          // the change is in place (the old files are the backups, after an Undo none)
    Interrupted,   // a step failed and so did putting things back: the next pop-up's recovery
                   // carries the change forward
};

// What stopped a change, for the command to tell the user.
enum class ChangeFault : uint8_t {
    None,
    ReadLog,         // the log cannot be opened (also: none exists yet) or read
    ReadNames,       // the client-name file cannot be opened
    WorkFile,        // a work file cannot be created, written, closed or read back whole
    ReplaceBackup,   // a backup of the last change (file) cannot be removed: error
    WriteJournal,    // "Newclnt.tbc" cannot be written (error)
    LookForFile,     // file cannot be looked for before the renames (error): nothing moved
    Rename,          // renaming file failed (error) and every file was put back
    WriteStatus,     // the status could not be rewritten (error): the change is put back
    RecordGone,      // a record to change is no longer in the log
    Cancelled,       // the user stopped the change before anything moved
    Stopped,         // a step failed and so did putting a file back (result Interrupted)
    InTheWay,        // a work file (file) is still there from before: it must go first
    NoRoomForUndo,   // the disk has room for the change only once the last change's backups go
    NoRoom,          // the disk has no room for the change even without them
    NothingToUndo,   // Undo: no change on record, or its backups are gone
    FilesChanged,    // Undo: "Client.tbp" or "Client.tbd" is no longer what the change left
};

// The status file's part of a change that had to be put back, told before the fault itself.
enum class StatusFault : uint8_t {
    None,
    Write,   // the old status record could not be put back
};

// A work file (or a record) that could not be removed, for the user to delete by hand: until
// it is gone no other change begins.
struct StrayFile {
    bool left;
    DataFile file;
    uint16_t error;
};
constexpr StrayFile NoStrayFile = {false, DataFile::NewTimeLog, 0};

struct ChangeOutcome {
    ChangeResult result;
    ChangeFault fault;
    StatusFault statusFault;
    DataFile file;    // the file of ReplaceBackup, WriteJournal, LookForFile, Rename, WriteStatus, InTheWay
    uint16_t error;   // their DOS error
    StrayFile stray;
};
