// Undo's confirmation and messages.
#include "commands/undo_command.h"
#include "boxes/message_box.h"
#include "commands/change_messages.h"
#include "records/change_undo.h"
#include "records/date_time.h"
#include "records/status_file.h"

void UndoWithMessages() {
    if (WorkFileStandsInTheWay()) return;
    ChangeRecord change;
    ChangeFault allowed = UndoableChange(change);
    if (allowed != ChangeFault::None) {
        ShowChangeOutcome(ChangeOutcome{ChangeResult::Unchanged, allowed, StatusFault::None, DataFile::LastChange,
                                        DosError::None, NoStrayFile},
                          "", "");
        return;
    }
    String255 question;
    ChangeKind kind = ChangeKind(change.kind);
    question.Assign(kind == ChangeKind::Deletion ? "Undo the deletion of "
                    : kind == ChangeKind::Note   ? "Undo the note of "
                    : kind == ChangeKind::Import ? "Undo the import of "
                                                 : "Undo the change of ");
    question.Append(Trimmed(change.clientName));
    question.Append(" made at ");
    DateText time = TimeToText(TimePicture, change.time);
    for (int i = 0; i < 5; ++i) question.Append(time[i]);
    question.Append(' ');
    question.Append(DateToText(DatePicture, change.date));
    question.Append('?');
    if (!AskQuestion(question)) return;
    ShowChangeOutcome(UndoLastChange(), "Nothing undone: ", "Undo stopped: files are put right at the next pop-up");
}
