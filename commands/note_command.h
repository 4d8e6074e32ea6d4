// A period's note: the dialog that writes one, and what the notes' part of the other changes
// tells the user.
#pragma once
#include "platform/pstring.h"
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
