// Stop: the dialog with the start moment and the proposed stop moment, and what its OK writes.
#include "commands/stop_command.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "boxes/date_fields.h"
#include "records/date_time.h"
#include "boxes/program_dialog.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "boxes/message_box.h"

namespace {
constexpr uint8_t CloseMarkAttribute = 0x7A;

struct StopDialog {
    Dialog dialog;
    StaticText heading, startTimeCaption, startTime, startDateCaption, startDate, client;
    Label timeLabel, dateLabel;
    EntryField time, date;
    PushButton ok, cancel;
};
// Built afresh by every Stop; out of the small stack, like the Start dialog.
StopDialog box;

// The texts the static fields show live here while the dialog is open.
struct StartMoment {
    DateText time, date;
};

int BuildStopDialog(const StartMoment& start) {
    StatusRecord& status = CurrentStatus;
    int result = BuildProgramDialog(box.dialog, box.heading, "Stop a Client's Time", box.ok, box.cancel);
    box.dialog.SetCloseMark(CloseMarkAttribute);
    box.startTimeCaption.Set("Start time", 10, 11, 2);
    box.startTime.Set(start.time.text, start.time.Length(), 11, 3);
    box.startDateCaption.Set("Start date", 10, 41, 2);
    box.startDate.Set(start.date.text, start.date.Length(), 41, 3);
    SetCentredText(box.client, status.clientName.text, status.clientName.Length(), 6);
    SetTimeField(box.time, 11, 11, status.eventTime);
    box.timeLabel.Set("Stop &Time", 11, 10, box.time);
    SetDateField(box.date, 41, 11, status.eventDate);
    box.dateLabel.Set("Stop &Date", 41, 10, box.date);
    // In the order the focus moves through them. A name of no characters has nothing to show.
    View* views[] = {&box.startTimeCaption, &box.startTime, &box.startDateCaption, &box.startDate, &box.client,
                     &box.timeLabel, &box.time, &box.dateLabel, &box.date, &box.ok, &box.cancel};
    for (View* view : views)
        if (result == KitStatus::Ok && (view != &box.client || status.clientName.Length() > 0))
            result = box.dialog.Add(*view);
    return result;
}
}  // namespace

void StopClient() {
    StatusRecord& status = CurrentStatus;
    // What the status file holds: the running record until a stop is recorded whole (or, should
    // the running record fail to go back, the stop that was written without its log record).
    StatusRecord held = status;
    StartMoment start = {TimeToText(TimePicture, status.eventTime), DateToText(DatePicture, status.eventDate)};
    status.eventTime = CurrentTime();
    status.eventDate = Today();

    int result = BuildStopDialog(start);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    ClearToBackdrop();
    box.dialog.Draw();
    for (;;) {
        Command command = box.dialog.Run();
        if (command == Command::Quit || command == Command::Error) break;
        if (command != Command::Ok) continue;
        // The fields edit the record in memory; the stop moment is taken from it.
        StatusRecord stopped = status;
        stopped.running = 0;
        StatusChange change = ChangeStatus(held, stopped, StopLabel);
        if (change == StatusChange::Done) {
            held = stopped;
            break;
        }
        if (change == StatusChange::StatusNotWritten) {
            ShowMessage("File error writing file CLIENT.TBR");
            break;
        }
        // The log failed: the dialog stays, and a further OK tries both files again.
        ShowMessage("Error writing file Client.TBD");
        if (change == StatusChange::StatusNotPutBack) {
            held = stopped;
            ShowMessage("File error writing file CLIENT.TBR");
        }
    }
    box.dialog.Erase();
    box.dialog.Dispose();
    status = held;
    ClearToBackdrop();
}
