// A period's note: the dialog that writes one, and what the notes' part of the other changes
// tells the user.
#pragma once
#include "platform/pstring.h"
#include "records/data_records.h"
#include "records/period_notes.h"

// At the pop-up's entry, after the data files' recovery: the notes' work file put right, and
// a damaged note file mended, with "Client.tbn was damaged: 3 notes kept".
void CheckNotesAtEntry();

// "Note for the period 12/23/26 09:00:00 - 12:00:00" with the period's note in a 60-character
// field; OK writes it (an empty one removes it) as a change that Undo can take back. stale
// names notes of the client whose periods are gone, dropped with this change.
void EditNoteOfPeriod(const ClientName& client, const PeriodKey& period, const char* heading, const NoteText& note,
                      const PeriodKey* stale, int staleCount);

// Before a deletion or a change of the log: the notes as the change will leave them, in their
// work file. False, with the message shown ("Not changed: can't write Clientn.del, error:
// 5"), when they cannot be written; then nothing may change.
bool PrepareNotesWithMessages(const NotesEdit& edit, NotesPrepared& prepared);
// After it: the prepared notes put in place when the change was made, else removed.
void FinishNotesWithMessages(bool changed, const NotesPrepared& prepared);
