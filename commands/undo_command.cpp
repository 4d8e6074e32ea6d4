// Undo's confirmation and messages.
#include "commands/undo_command.h"
#include "boxes/message_box.h"
#include "commands/deletion_messages.h"
#include "records/change_undo.h"
#include "records/date_time.h"
#include "records/status_file.h"

void UndoWithMessages() {
    ChangeRecord change;
    UndoResult allowed = UndoableChange(change);
    if (allowed != UndoResult::Undone) {
        ShowMessage(allowed == UndoResult::FilesChanged ? "Nothing to undo: the files have changed since"
                                                        : "Nothing to undo");
        return;
    }
    String255 question;
    question.Assign(ChangeKind(change.kind) == ChangeKind::Deletion ? "Undo the deletion of " : "Undo the change of ");
    question.Append(Trimmed(change.clientName));
    question.Append(" made at ");
    DateText time = TimeToText(TimePicture, change.time);
    for (int i = 0; i < 5; ++i) question.Append(time[i]);
    question.Append(' ');
    question.Append(DateToText(DatePicture, change.date));
    question.Append('?');
    if (!AskQuestion(question)) return;
    UndoOutcome outcome = UndoLastChange();
    if (outcome.result == UndoResult::Interrupted) {
        ShowMessage("Undo stopped: files are put right at the next pop-up");
    } else if (outcome.result == UndoResult::Unchanged) {
        ShowFileError("Nothing undone: can't ", outcome.file == DataFile::Status ? "write " : "rename ",
                      DataFileBaseName(outcome.file), outcome.error);
    } else if (outcome.result != UndoResult::Undone) {
        ShowMessage("Nothing to undo: the files have changed since");
    }
}
