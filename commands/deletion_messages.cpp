// The texts of a deletion's and a recovery's outcomes, shown in message boxes.
#include "commands/deletion_messages.h"
#include "boxes/message_box.h"
#include "platform/pstring.h"

namespace {
// "<opening><action><what>, error: <error>"
void ShowFileError(const char* opening, const char* action, const char* what, uint16_t error) {
    String255 message;
    message.Assign(opening);
    message.Append(action);
    message.Append(what);
    message.Append(", error: ");
    message.AppendDecimal(error);
    ShowMessage(message);
}

void ShowNotDeleted(const char* action, DataFile file, uint16_t error) {
    ShowFileError("Client not deleted: can't ", action, DataFileBaseName(file), error);
}

void ShowRecoveryError(const char* action, const char* what, uint16_t error) {
    ShowFileError("Interrupted deletion: can't ", action, what, error);
}
}  // namespace

DeletionResult DeleteClientWithMessages(const ClientName& chosen) {
    const DeletionOutcome outcome = DeleteClientNamed(chosen);
    if (outcome.statusFault == StatusFault::Create) ShowMessage("Error in Client.TBR file");
    if (outcome.statusFault == StatusFault::Write) ShowMessage("Error writing Client.TBR file");
    switch (outcome.fault) {
    case DeletionFault::None: break;
    case DeletionFault::ReadLog: ShowMessage("Error reading Client.TBD file"); break;
    case DeletionFault::ReadNames: ShowMessage("Error reading Client.TBP file"); break;
    case DeletionFault::WorkFile: ShowMessage("Error reading Client.DEL file"); break;
    case DeletionFault::ReplaceBackup: ShowNotDeleted("replace ", outcome.file, outcome.error); break;
    case DeletionFault::Rename: ShowNotDeleted("rename ", outcome.file, outcome.error); break;
    case DeletionFault::ResetStatus: ShowNotDeleted("reset ", outcome.file, outcome.error); break;
    case DeletionFault::Stopped: ShowMessage("Deletion stopped: files are put right at the next pop-up"); break;
    }
    return outcome.result;
}

RecoveryResult RecoverDeletionWithMessages() {
    const RecoveryOutcome outcome = RecoverInterruptedDeletion();
    switch (outcome.fault) {
    case RecoveryFault::None: break;
    case RecoveryFault::LookForFiles: ShowRecoveryError("look for ", "the data files", outcome.error); break;
    case RecoveryFault::ResetStatus:
        ShowRecoveryError("reset ", DataFileBaseName(outcome.file), outcome.error);
        break;
    case RecoveryFault::Rename: ShowRecoveryError("rename ", DataFileBaseName(outcome.file), outcome.error); break;
    }
    if (outcome.result == RecoveryResult::Finished) ShowMessage("Interrupted deletion completed: the client was deleted");
    if (outcome.result == RecoveryResult::Undone) ShowMessage("Interrupted deletion undone: the client was not deleted");
    return outcome.result;
}
