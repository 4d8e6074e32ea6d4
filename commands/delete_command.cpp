// Delete: the list of clients to choose from, and the deletion of the chosen one.
#include "commands/delete_command.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/pick_list_dialog.h"
#include "commands/change_messages.h"
#include "commands/names_left_out.h"
#include "commands/note_command.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "boxes/program_dialog.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {
const PickListDialogLayout DeleteLayout = {
    ProgramDialogInterior, "Delete a Client", "&Client", 28, 5, 19, 7, 25, 9,
    "O&K", 10, "Cancel", 49, 16, 8,
};

// Built afresh by every Delete; out of the small stack.
PickListDialog box;

void ShowText(const char* text) { ShowMessage(text); }

// The client's notes go with it, in the same journal: written first without its notes, so
// that notes that cannot be written leave the client as it was.
void DeleteWithNotes(const ClientName& chosen) {
    NotesEdit edit = {};
    edit.kind = NotesEditKind::RemoveClient;
    edit.period.client = ClientKey(chosen);
    // A name of nothing but blanks deletes nothing.
    if (edit.period.client.Length() == 0) return;
    NotesPrepared notes;
    if (!PrepareNotesWithMessages(edit, notes)) return;
    FinishNotesOfChange(DeleteClientWithMessages(chosen, NotesToMove(notes)));
}
}  // namespace

void DeleteClient() {
    if (WorkFileStandsInTheWay()) return;
    ClientNameList names;
    if (!AllocateClientNameList(names)) EndForBuildFailure("Error initializing PickList: ", KitStatus::OutOfMemory);
    if (ClientCount > 0) LoadClientNames(names);
    int result = box.BuildList(DeleteLayout, names.names, sizeof(ClientName), names.count);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);
    result = box.BuildDialog(ProgramDialogColours.window, ProgramDialogColours.dialog);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    box.Box().SetMouseSupport(true);
    box.Box().SetMessageHandler(ShowText);
    ClearToBackdrop();
    ShowNamesLeftOut(names);
    Command command = box.Run();
    int chosen = box.Current();
    box.Close();
    ClearToBackdrop();
    // A name of nothing but blanks counts as Cancel inside the deletion itself.
    if (command == Command::Ok && chosen > 0) DeleteWithNotes(ClientNameAt(names, chosen));
    FreeClientNameList(names);
}
