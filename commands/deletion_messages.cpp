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

// By DeletionFault: the whole message, or for the faults that name a file and a DOS error,
// the action that failed ("Client not deleted: can't rename Client.tbd, error: 5").
struct FaultText {
    const char* message;
    const char* action;
};
constexpr FaultText DeletionFaultTexts[] = {
    {nullptr, nullptr},                                                      // None
    {"Error reading Client.TBD file", nullptr},                              // ReadLog
    {"Error reading Client.TBP file", nullptr},                              // ReadNames
    {"Error reading Client.DEL file", nullptr},                              // WorkFile
    {nullptr, "replace "},                                                   // ReplaceBackup
    {nullptr, "rename "},                                                    // Rename
    {nullptr, "reset "},                                                     // ResetStatus
    {"Deletion stopped: files are put right at the next pop-up", nullptr},   // Stopped
};
static_assert(sizeof DeletionFaultTexts / sizeof DeletionFaultTexts[0] == int(DeletionFault::Stopped) + 1,
              "one text for every fault");

// By RecoveryResult: what a recovery that did its work says.
constexpr const char* RecoveryDoneTexts[] = {
    nullptr,                                                    // NothingToDo
    "Interrupted deletion undone: the client was not deleted",  // Undone
    "Interrupted deletion completed: the client was deleted",   // Finished
    nullptr,                                                    // Failed
};
static_assert(sizeof RecoveryDoneTexts / sizeof RecoveryDoneTexts[0] == int(RecoveryResult::Failed) + 1,
              "one text for every result");
}  // namespace

DeletionResult DeleteClientWithMessages(const ClientName& chosen) {
    const DeletionOutcome outcome = DeleteClientNamed(chosen);
    if (outcome.statusFault != StatusFault::None)
        ShowMessage(outcome.statusFault == StatusFault::Create ? "Error in Client.TBR file" : "Error writing Client.TBR file");
    const FaultText& text = DeletionFaultTexts[int(outcome.fault)];
    if (text.action != nullptr) ShowNotDeleted(text.action, outcome.file, outcome.error);
    else if (text.message != nullptr) ShowMessage(text.message);
    return outcome.result;
}

RecoveryResult RecoverDeletionWithMessages() {
    const RecoveryOutcome outcome = RecoverInterruptedDeletion();
    if (outcome.fault == RecoveryFault::LookForFiles) ShowRecoveryError("look for ", "the data files", outcome.error);
    else if (outcome.fault != RecoveryFault::None)
        ShowRecoveryError(outcome.fault == RecoveryFault::Rename ? "rename " : "reset ", DataFileBaseName(outcome.file),
                          outcome.error);
    if (const char* done = RecoveryDoneTexts[int(outcome.result)]) ShowMessage(done);
    return outcome.result;
}
