// Pause: a running client stops and a stopped one starts again, now, with one log record.
#include "commands/pause_command.h"
#include "records/date_time.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "boxes/message_box.h"

void PauseClient() {
    StatusRecord before = CurrentStatus;
    StatusRecord flipped = before;
    flipped.eventTime = CurrentTime();
    flipped.eventDate = Today();
    flipped.running = before.running == 0 ? 1 : 0;
    // The record in memory stays what the status file holds, so that the panel and the next
    // command see the state that the file and the log agree on.
    switch (ChangeStatus(before, flipped, flipped.running ? StartLabel : StopLabel)) {
    case StatusChange::Done:
        CurrentStatus = flipped;
        break;
    case StatusChange::StatusNotWritten:
        ShowMessage("Error in Client.TBR");
        break;
    case StatusChange::LogNotWritten:
        ShowMessage("Error in Client.TBD");
        break;
    case StatusChange::StatusNotPutBack:
        CurrentStatus = flipped;
        ShowMessage("Error in Client.TBD");
        ShowMessage("Error in Client.TBR");
        break;
    }
}
