// What the user is told about a change of the data files (Delete, Modify, Undo) and about the
// pop-up's recovery of one that was cut short.
#pragma once
#include "records/change_outcome.h"
#include "records/change_recovery.h"
#include "records/log_change.h"

// "<opening><action><what>, error: <error>": "Client not deleted: can't rename Client.tbd,
// error: 5".
void ShowFileError(const char* opening, const char* action, const char* what, uint16_t error);

// Tells what stopped a change, in this order: the status file's part first ("Error writing
// Client.TBR file" when the old status could not be put back), then the fault, then a work
// file left behind (ShowStrayFile). Faults that name a file read "<notDone>can't rename
// Client.tbd, error: 5" (also "replace", "write"); stopped is the text of Interrupted; the
// others have texts of their own:
//   "Error reading Client.TBD file"   the log cannot be opened (also: none exists yet) or read
//   "Error reading Client.TBP file"   the client-name file cannot be opened
//   "Error reading Client.DEL file"   a work file cannot be written or read back whole
//   "Not enough room on the disk: nothing was changed"
//   "Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)"
//   "Time not changed: the log no longer holds that period", "Change cancelled: the log is as
//   it was", "Nothing to undo", "Nothing to undo: the files have changed since".
ChangeResult ShowChangeOutcome(const ChangeOutcome& outcome, const char* notDone, const char* stopped);

// "Can't remove Clientd.del, error: 5" and how to remove it: nothing when stray names none.
void ShowStrayFile(const StrayFile& stray);

// True, once "Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)" is shown,
// while a work file of an earlier change is there: Modify, Delete and Undo then do not begin.
bool WorkFileStandsInTheWay();

// Deletes the client (DeleteClientNamed) with the messages of ShowChangeOutcome ("Client not
// deleted: can't ...", "Deletion stopped: files are put right at the next pop-up"). When the
// disk has room for it only without the last change's backups, asks first "No room to keep
// the Undo of the last change. Go on without it?"; Cancel changes nothing. notes (not null)
// is the fingerprint of the client's notes left out, in "Clientn.del": they move in with the
// deletion.
ChangeResult DeleteClientWithMessages(const ClientName& chosen, const FileFingerprint* notes = nullptr);

// Changes the client's log (ChangeClientLog) behind a progress line, with the same question
// and "Time not changed: can't ..." and "Change stopped: files are put right at the next
// pop-up"; notes as for Delete.
ChangeResult ChangeLogWithMessages(const ClientName& client, const LogEdit& edit, bool moveStatus,
                                   const StatusRecord& statusAfter, const FileFingerprint* notes = nullptr);

// The pop-up entry's recovery (RecoverInterruptedChange) with its messages:
// "Interrupted deletion completed: the client was deleted", "Interrupted change completed:
// the time was changed", "Interrupted undo completed: the last change was undone"; failures
// "Interrupted deletion: can't rename Oldclnt.tbp, error: 5" (change, undo alike), "... can't
// look for the data files, error: 21", "... can't write Client.tbr, error: 5" ("Can't look for
// the data files, error: 21" when no change was under way); a missing data
// file "Client.tbd is missing, and Clientd.del may hold its records" with "Rename Clientd.del
// to Client.tbd, or delete it to start afresh"; then a work file that could not be removed.
RecoveryResult RecoverChangeWithMessages();
