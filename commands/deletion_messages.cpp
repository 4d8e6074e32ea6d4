// The texts of a deletion's and a recovery's outcomes, shown in message boxes.
#include "commands/deletion_messages.h"
#include "boxes/message_box.h"
#include "boxes/progress_line.h"
#include "platform/pstring.h"

void ShowFileError(const char* opening, const char* action, const char* what, uint16_t error) {
    String255 message;
    message.Assign(opening);
    message.Append(action);
    message.Append(what);
    message.Append(", error: ");
    message.AppendDecimal(error);
    ShowMessage(message);
}

namespace {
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
    {"Time not changed: the log no longer holds that period", nullptr},      // RecordGone
    {"Change cancelled: the log is as it was", nullptr},                     // Cancelled
    {"Deletion stopped: files are put right at the next pop-up", nullptr},   // Stopped
};
static_assert(sizeof DeletionFaultTexts / sizeof DeletionFaultTexts[0] == int(DeletionFault::Stopped) + 1,
              "one text for every fault");

// By the change that was cut short, and by RecoveryResult: what a recovery says, the opening
// of its failures first.
struct RecoveryTexts {
    const char* failed;
    const char* undone;
    const char* finished;
};
constexpr RecoveryTexts RecoveryTextsByChange[] = {
    {"Interrupted deletion: can't ", "Interrupted deletion undone: the client was not deleted",
     "Interrupted deletion completed: the client was deleted"},
    {"Interrupted change: can't ", "Interrupted change undone: the time was not changed",
     "Interrupted change completed: the time was changed"},
    {"Interrupted undo: can't ", nullptr, "Interrupted undo completed: the last change was undone"},
};

const RecoveryTexts& TextsFor(ChangeKind change) {
    if (change == ChangeKind::Modification) return RecoveryTextsByChange[1];
    if (change == ChangeKind::Undo) return RecoveryTextsByChange[2];
    return RecoveryTextsByChange[0];
}

// The status file's part first, then what stopped the change.
DeletionResult ShowChangeOutcome(const DeletionOutcome& outcome, const char* notDone, const char* stopped) {
    if (outcome.statusFault != StatusFault::None)
        ShowMessage(outcome.statusFault == StatusFault::Create ? "Error in Client.TBR file" : "Error writing Client.TBR file");
    const FaultText& text = DeletionFaultTexts[int(outcome.fault)];
    if (text.action != nullptr) ShowFileError(notDone, text.action, DataFileBaseName(outcome.file), outcome.error);
    else if (outcome.fault == DeletionFault::Stopped) ShowMessage(stopped);
    else if (text.message != nullptr) ShowMessage(text.message);
    return outcome.result;
}
}  // namespace

DeletionResult DeleteClientWithMessages(const ClientName& chosen) {
    return ShowChangeOutcome(DeleteClientNamed(chosen), "Client not deleted: can't ", DeletionFaultTexts[int(DeletionFault::Stopped)].message);
}

DeletionResult ChangeLogWithMessages(const ClientName& client, const LogEdit& edit, bool moveStatus,
                                     const StatusRecord& statusAfter) {
    BeginProgress("Rewriting Client.tbd");
    DeletionOutcome outcome = ChangeClientLog(client, edit, moveStatus, statusAfter, ShowProgress);
    EndProgress();
    return ShowChangeOutcome(outcome, "Time not changed: can't ", "Change stopped: files are put right at the next pop-up");
}

RecoveryResult RecoverDeletionWithMessages() {
    const RecoveryOutcome outcome = RecoverInterruptedDeletion();
    const RecoveryTexts& texts = TextsFor(outcome.change);
    if (outcome.fault == RecoveryFault::LookForFiles) ShowFileError(texts.failed, "look for ", "the data files", outcome.error);
    else if (outcome.fault != RecoveryFault::None)
        ShowFileError(texts.failed, outcome.fault == RecoveryFault::Rename ? "rename " : "reset ",
                      DataFileBaseName(outcome.file), outcome.error);
    const char* done = outcome.result == RecoveryResult::Undone     ? texts.undone
                       : outcome.result == RecoveryResult::Finished ? texts.finished
                                                                    : nullptr;
    if (done != nullptr) ShowMessage(done);
    return outcome.result;
}
