// The texts of a change's and a recovery's outcomes, shown in message boxes.
#include "commands/change_messages.h"
#include "boxes/message_box.h"
#include "boxes/progress_line.h"
#include "platform/pstring.h"
#include "records/change_steps.h"
#include "records/client_deletion.h"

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
// By ChangeFault: the whole message, or for the faults that name a file and a DOS error, the
// action that failed ("Client not deleted: can't rename Client.tbd, error: 5").
struct FaultText {
    const char* message;
    const char* action;
};
constexpr FaultText ChangeFaultTexts[] = {
    {nullptr, nullptr},                                                   // None
    {"Error reading Client.TBD file", nullptr},                           // ReadLog
    {"Error reading Client.TBP file", nullptr},                           // ReadNames
    {"Error reading Client.DEL file", nullptr},                           // WorkFile
    {nullptr, "can't replace "},                                          // ReplaceBackup
    {nullptr, "can't write "},                                            // WriteJournal
    {nullptr, "can't look for "},                                         // LookForFile
    {nullptr, "can't rename "},                                           // Rename
    {nullptr, "can't write "},                                            // WriteStatus
    {"Time not changed: the log no longer holds that period", nullptr},   // RecordGone
    {"Change cancelled: the log is as it was", nullptr},                  // Cancelled
    {nullptr, nullptr},                                                   // Stopped: the command's own
    {nullptr, nullptr},                                                   // InTheWay: names the file
    {nullptr, nullptr},                                                   // NoRoomForUndo: asked before
    {"Not enough room on the disk: nothing was changed", nullptr},        // NoRoom
    {"Nothing to undo", nullptr},                                         // NothingToUndo
    {"Nothing to undo: the files have changed since", nullptr},           // FilesChanged
};
static_assert(sizeof ChangeFaultTexts / sizeof ChangeFaultTexts[0] == int(ChangeFault::FilesChanged) + 1,
              "one text for every fault");

// How to get rid of a file that DOS would not remove: a read-only one first loses that.
constexpr const char* HowToRemove = " (ATTRIB -R, then DEL)";

void ShowInTheWay(DataFile file) {
    String255 message;
    message.Assign(DataFileBaseName(file));
    message.Append(" is in the way: delete it by hand");
    message.Append(HowToRemove);
    ShowMessage(message);
}

// The question a change asks when the disk holds it only without the last change's backups.
bool GoOnWithoutUndo() { return AskQuestion("No room to keep the Undo of the last change. Go on without it?"); }

// By the change that was cut short: what a recovery says, the opening of its failures first.
struct RecoveryTexts {
    const char* failed;
    const char* finished;
};
constexpr RecoveryTexts RecoveryTextsByChange[] = {
    {"Can't ", nullptr},   // no change was under way
    {"Interrupted deletion: can't ", "Interrupted deletion completed: the client was deleted"},
    {"Interrupted change: can't ", "Interrupted change completed: the time was changed"},
    {"Interrupted undo: can't ", "Interrupted undo completed: the last change was undone"},
    {"Can't ", nullptr},   // a note: written without a journal, so never carried forward
    {"Interrupted import: can't ", "Interrupted import completed: the periods were imported"},
};
static_assert(sizeof RecoveryTextsByChange / sizeof RecoveryTextsByChange[0] == int(LastChangeKind) + 1,
              "texts for every kind of change");

const RecoveryTexts& TextsFor(ChangeKind change) { return RecoveryTextsByChange[int(change)]; }

void ShowMissingFile(DataFile missing, DataFile holder) {
    String255 message;
    message.Assign(DataFileBaseName(missing));
    message.Append(" is missing, and ");
    message.Append(DataFileBaseName(holder));
    message.Append(" may hold its records");
    ShowMessage(message);
    message.Assign("Rename ");
    message.Append(DataFileBaseName(holder));
    message.Append(" to ");
    message.Append(DataFileBaseName(missing));
    message.Append(", or delete it to start afresh");
    ShowMessage(message);
}
}  // namespace

void ShowStrayFile(const StrayFile& stray) {
    if (!stray.left) return;
    ShowFileError("", "Can't remove ", DataFileBaseName(stray.file), stray.error);
    String255 message;
    message.Assign("Modify, Delete and Undo wait till it is deleted");
    message.Append(HowToRemove);
    ShowMessage(message);
}

bool WorkFileStandsInTheWay() {
    DataFile file = DataFile::NewTimeLog;
    if (!WorkFileInTheWay(file)) return false;
    ShowInTheWay(file);
    return true;
}

ChangeResult ShowChangeOutcome(const ChangeOutcome& outcome, const char* notDone, const char* stopped) {
    if (outcome.statusFault != StatusFault::None) ShowMessage("Error writing Client.TBR file");
    const FaultText& text = ChangeFaultTexts[int(outcome.fault)];
    if (text.action != nullptr) ShowFileError(notDone, text.action, DataFileBaseName(outcome.file), outcome.error);
    else if (outcome.fault == ChangeFault::Stopped) ShowMessage(stopped);
    else if (outcome.fault == ChangeFault::InTheWay) ShowInTheWay(outcome.file);
    else if (text.message != nullptr) ShowMessage(text.message);
    ShowStrayFile(outcome.stray);
    return outcome.result;
}

ChangeResult DeleteClientWithMessages(const ClientName& chosen, const FileFingerprint* notes) {
    ChangeOutcome outcome = DeleteClientNamed(chosen, false, notes);
    if (outcome.fault == ChangeFault::NoRoomForUndo) {
        if (!GoOnWithoutUndo()) return outcome.result;
        outcome = DeleteClientNamed(chosen, true, notes);
    }
    return ShowChangeOutcome(outcome, "Client not deleted: ", "Deletion stopped: files are put right at the next pop-up");
}

ChangeResult ChangeLogWithMessages(const ClientName& client, const LogEdit& edit, bool moveStatus,
                                   const StatusRecord& statusAfter, const FileFingerprint* notes) {
    ChangeOutcome outcome = {};
    for (int round = 0; round < 2; ++round) {
        bool withoutUndo = round == 1;
        BeginProgress("Rewriting Client.tbd");
        outcome = ChangeClientLog(client, edit, moveStatus, statusAfter, ShowProgress, withoutUndo, notes);
        EndProgress();
        if (outcome.fault != ChangeFault::NoRoomForUndo) break;
        if (!GoOnWithoutUndo()) return outcome.result;
    }
    return ShowChangeOutcome(outcome, "Time not changed: ", "Change stopped: files are put right at the next pop-up");
}

RecoveryResult RecoverChangeWithMessages() {
    const RecoveryOutcome outcome = RecoverInterruptedChange();
    const RecoveryTexts& texts = TextsFor(outcome.change);
    const char* file = DataFileBaseName(outcome.file);
    switch (outcome.fault) {
        case RecoveryFault::None: break;
        case RecoveryFault::LookForFiles: ShowFileError(texts.failed, "look for ", "the data files", outcome.error); break;
        case RecoveryFault::ReadJournal: ShowFileError(texts.failed, "read ", file, outcome.error); break;
        case RecoveryFault::WriteStatus: ShowFileError(texts.failed, "write ", file, outcome.error); break;
        case RecoveryFault::Rename: ShowFileError(texts.failed, "rename ", file, outcome.error); break;
        case RecoveryFault::NotAsRecorded: {
            String255 message;
            message.Assign(file);
            message.Append(" is not as Newclnt.tbc records it: nothing was moved");
            ShowMessage(message);
            break;
        }
        case RecoveryFault::DataFileMissing: ShowMissingFile(outcome.file, outcome.holder); break;
    }
    if (outcome.result == RecoveryResult::Finished && texts.finished != nullptr) ShowMessage(texts.finished);
    ShowStrayFile(outcome.stray);
    return outcome.result;
}
