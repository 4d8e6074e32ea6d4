// The note dialog, and the messages of the notes' part of a change.
#include "commands/note_command.h"
#include "boxes/message_box.h"
#include "boxes/program_dialog.h"
#include "commands/change_messages.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "records/status_change.h"
#include "records/status_file.h"

namespace {
struct NoteBox {
    Dialog dialog;
    StaticText heading;
    Label label;
    EntryField text;
    PushButton ok, cancel;
};
// Built afresh by every note; out of the small stack.
NoteBox box;
// Damage that stays (a note file that cannot be written) is told once, at the first pop-up
// that finds it: the image's data lasts from one pop-up to the next.
bool toldUnmendedDamage = false;

void ShowNotesError(const char* opening, DataFile file, uint16_t error) {
    ShowFileError(opening, "write ", DataFileBaseName(file), error);
}
}  // namespace

namespace {
void TellOfDamage() {
    uint16_t kept = 0;
    NotesMend mend = MendNotesFile(kept);
    if (mend == NotesMend::Whole || (mend == NotesMend::Unmended && toldUnmendedDamage)) return;
    if (mend == NotesMend::Unmended) toldUnmendedDamage = true;
    String255 message;
    message.Assign("Client.tbn was damaged: ");
    message.AppendDecimal(kept);
    message.Append(kept == 1 ? " note kept" : " notes kept");
    ShowMessage(message);
}
}  // namespace

void CheckNotesAtEntry() {
    RecoverNotes();
    // The damage is told before any rewrite could leave it out unsaid.
    TellOfDamage();
    FinishStopOfNote(CurrentStatus);
}

void EditNoteOfPeriod(const ClientName& client, const PeriodKey& period, const char* heading, const NoteText& note,
                      const ClientNotes* checked, bool mends) {
    NoteText text = {};
    text.Assign(note);
    int result = BuildProgramDialog(box.dialog, box.heading, heading, box.ok, box.cancel);
    box.text.SetTextEntry(2, 6, NoteCapacity, text);
    box.label.Set("&Note", 2, 5, box.text);
    View* const views[] = {&box.label, &box.text, &box.ok, &box.cancel};
    for (View* view : views)
        if (result == KitStatus::Ok) result = box.dialog.Add(*view);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    if (RunProgramDialog(box.dialog) != Command::Ok) return;
    // Characters are kept as typed; only a note of nothing but blanks counts as none.
    if (Trimmed(text).Length() == 0) text.Clear();
    if (text == note && !mends) return;
    NotesEdit edit = {};
    edit.kind = NotesEditKind::SetNote;
    edit.period = period;
    edit.text = text;
    edit.checked = checked;
    DataFile failed = DataFile::Notes;
    uint16_t error = WriteNote(client, edit, failed);
    if (error != DosError::None) ShowNotesError("Note not written: can't ", failed, error);
}

bool PrepareNotesWithMessages(const NotesEdit& edit, NotesPrepared& prepared) {
    prepared = PrepareNotes(edit);
    if (prepared.error == DosError::None) return true;
    ShowNotesError("Not changed: can't ", prepared.file, prepared.error);
    return false;
}
