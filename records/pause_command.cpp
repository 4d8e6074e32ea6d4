// Pause: a running client stops and a stopped one starts again, now, with one log record.
#include "records/pause_command.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "shell/message_box.h"

void PauseClient() {
    StatusRecord& status = CurrentStatus;
    status.eventTime = CurrentTime();
    status.eventDate = Today();
    status.running = status.running == 0 ? 1 : 0;
    FileHandle handle;
    if (CreateStatusFile(handle) != 0) {
        ShowMessage("Error in Client.TBR");
        return;
    }
    uint16_t written = WriteStatusRecord(handle, status);
    uint16_t closed = FileClose(handle);
    // A status file that was written but not closed is not known to hold the record: no log
    // record may claim a change the status file may not show.
    if (written != 0 || closed != 0) {
        ShowMessage("Error in Client.TBR");
        return;
    }
    if (AppendLogRecord(LogRecordFor(status, status.running ? StartLabel : StopLabel)) != 0)
        ShowMessage("Error in Client.TBD");
}
