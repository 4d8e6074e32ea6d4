// Stop: the dialog with the start moment and the proposed stop moment, and what its OK writes.
#include "records/stop_command.h"
#include "platform/dos_file.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "records/date_fields.h"
#include "records/date_time.h"
#include "shell/program_dialog.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "shell/message_box.h"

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

// The status file says stopped, with the stop moment. False when a step failed.
bool WriteStoppedStatus() {
    FileHandle file;
    if (CreateStatusFile(file) != DosError::None) return false;
    uint16_t written = WriteStatusRecord(file, CurrentStatus);
    uint16_t closed = FileClose(file);
    return written == DosError::None && closed == DosError::None;
}
}  // namespace

void StopClient() {
    StatusRecord& status = CurrentStatus;
    ClockTime savedStartTime = status.eventTime;
    DayNumber savedStartDate = status.eventDate;
    StartMoment start = {TimeToText(TimePicture, savedStartTime), DateToText(DatePicture, savedStartDate)};
    status.eventTime = CurrentTime();
    status.eventDate = Today();

    int result = BuildStopDialog(start);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    ClearToBackdrop();
    box.dialog.Draw();
    bool statusWritten = false;
    for (;;) {
        Command command = box.dialog.Run();
        if (command == Command::Quit || command == Command::Error) {
            // Once the status file says stopped, the record in memory keeps saying what the
            // file says: the panel and any later rewrite show the stop moment written.
            if (!statusWritten) {
                status.eventTime = savedStartTime;
                status.eventDate = savedStartDate;
            }
            break;
        }
        if (command != Command::Ok) continue;
        status.running = 0;
        statusWritten = WriteStoppedStatus();
        if (!statusWritten) {
            ShowMessage("File error writing file CLIENT.TBR");
            break;
        }
        if (AppendLogRecord(LogRecordFor(status, StopLabel)) == DosError::None) break;
        ShowMessage("Error writing file Client.TBD");
    }
    box.dialog.Erase();
    box.dialog.Dispose();
    ClearToBackdrop();
}
