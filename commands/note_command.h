// A period's note: the dialog that writes one, and what the notes' part of the other changes
// tells the user.
#pragma once
#include "platform/pstring.h"
#include "records/change_outcome.h"
#include "records/data_records.h"
#include "records/period_notes.h"

// At the pop-up's entry, after the data files' recovery and CurrentStatus's loading: the
// notes' work file put right, a damaged note file mended, with "Client.tbn was damaged: 3
// notes kept", and a stop cut before the running period's note took it finished.
void CheckNotesAtEntry();

// "Note for the period 12/23/26 09:00:00 - 12:00:00" with the period's note in a 60-character
// field; OK writes it (an empty one removes it) as a change that Undo can take back. checked
// (null: none) is the client's notes checked against its periods, which the change mends
// (NotesEdit); mends says that they differ from the file's, so that an unchanged note is
// written all the same.
void EditNoteOfPeriod(const ClientName& client, const PeriodKey& period, const char* heading, const NoteText& note,
                      const ClientNotes* checked, bool mends);

// Before a deletion or a change of the log: the notes as the change will leave them, in their
// work file. False, with the message shown ("Not changed: can't write Clientn.del, error:
// 5"), when they cannot be written; then nothing may change.
bool PrepareNotesWithMessages(const NotesEdit& edit, NotesPrepared& prepared);
// What the change takes along: the fingerprint of the prepared notes, null when they do not
// change (the change then leaves "Client.tbn" alone).
inline const FileFingerprint* NotesToMove(const NotesPrepared& prepared) {
    return prepared.changed ? &prepared.written : nullptr;
}
// After it: the prepared notes removed when the change was not made. (A change made, or cut
// short for the next pop-up to finish, has them or needs them.)
void FinishNotesOfChange(ChangeResult result);
