// Start: the dialog of time, date, name and client list, and the files its OK writes.
#include "commands/start_command.h"
#include "boxes/program_dialog.h"
#include "platform/dos_file.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/text_output.h"
#include "platform/runtime.h"
#include "commands/names_left_out.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "boxes/date_fields.h"
#include "records/date_time.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {

struct StartDialog {
    Dialog dialog;
    StaticText heading;
    Label timeLabel, dateLabel, clientLabel;
    EntryField time, date, name;
    PickList list;
    PushButton ok, cancel;
};
// Built afresh by every Start. Kept out of the small stack, and reached by short addresses
// instead of long stack offsets, which keeps the code small too.
StartDialog box;

int BuildStartDialog(ClientName& nameText) {
    StatusRecord& status = CurrentStatus;
    int result = BuildProgramDialog(box.dialog, box.heading, "Start a New or Old Client's Time", box.ok, box.cancel);
    SetTimeField(box.time, 11, 3, status.eventTime);
    box.timeLabel.Set("&Time", 11, 2, box.time);
    SetDateField(box.date, 41, 3, status.eventDate);
    box.dateLabel.Set("&Date", 41, 2, box.date);
    box.name.SetTextEntry(19, 6, ClientNameCapacity, nameText);
    box.clientLabel.Set("&Client", 28, 5, box.list);
    box.list.LinkField(box.name);
    // In the order the focus moves through them.
    View* views[] = {&box.timeLabel, &box.time, &box.dateLabel, &box.date, &box.name,
                     &box.clientLabel, &box.list, &box.ok, &box.cancel};
    for (View* view : views)
        if (result == KitStatus::Ok) result = box.dialog.Add(*view);
    return result;
}

// The name is stored without the bytes an earlier, longer name left behind it.
StatusRecord RunningAs(const StatusRecord& status, const ClientName& name) {
    StatusRecord running = status;
    running.clientName = ClientName{};
    running.clientName.Assign(name);
    running.running = 1;
    return running;
}

// Appends the new client after the last whole record of "Client.tbp". False, with the message
// shown, when it could not be written.
bool AddClientName(const ClientName& name) {
    const char* fileName = DataFileName(DataFile::ClientNames);
    FileHandle file;
    uint16_t error = FileOpen(fileName, OpenMode::ReadWrite, file);
    // Only a missing file is created: creating one that exists but cannot be opened would
    // throw away every client name in it.
    if (error == DosError::FileNotFound) error = FileCreate(fileName, 0, file);
    if (error != DosError::None) {
        ShowMessage("Error opening Client.TBP file");
        return false;
    }
    uint32_t size = 0, position = 0;
    error = FileSize(file, size);
    uint32_t records = size / sizeof(ClientRecord);
    if (error == DosError::None) error = FileSeek(file, SeekFrom::Start, int32_t(records * sizeof(ClientRecord)), position);
    if (error != DosError::None) {
        FileClose(file);
        ShowMessage("Error opening Client.TBP file");
        return false;
    }
    ClientRecord record = {};
    record.clientName = name;
    record.entryFlag = 1;
    error = WriteRecord(file, &record, sizeof record);
    uint16_t closeError = FileClose(file);
    if (error != DosError::None || closeError != DosError::None) {
        ShowMessage("Error writing Client.TBP file");
        return false;
    }
    ClientCount = int(records + 1);
    return true;
}

// The status file rewritten with the running record; false, with the message naming the
// step, when it was not written whole.
bool WriteRunningStatus(const StatusRecord& running) {
    FileHandle file;
    if (CreateStatusFile(file) != DosError::None) {
        ShowMessage("Error in Client.TBR file");
        return false;
    }
    uint16_t error = WriteStatusRecord(file, running);
    uint16_t closeError = FileClose(file);
    if (error != DosError::None || closeError != DosError::None) {
        ShowMessage("Error writing Client.TBR file");
        return false;
    }
    return true;
}

// OK: the status file first, then the client-name file for a new typed name, then the log.
// The status file says running only when the log says so too: after any failure the record
// it held before goes back. Returns the record the status file holds afterwards.
StatusRecord RecordStart(const StatusRecord& before, const StatusRecord& running, bool typed) {
    bool known = true;
    if (typed && FindClientInFile(running.clientName, known) != DosError::None) {
        // Unread, the file might hold the client: appending could store it twice.
        ShowMessage("Error opening Client.TBP file");
        return before;
    }
    bool statusWritten = WriteRunningStatus(running);
    bool started = statusWritten && (known || AddClientName(running.clientName));
    if (started && !AppendLogRecord(LogRecordFor(running, StartLabel)).recorded) {
        ShowMessage("Error writing Client.TBD file");
        started = false;
    }
    if (started || PutBackStatus(before)) return started ? running : before;
    ShowMessage("Error writing Client.TBR file");
    // The record in memory follows the file, which may now say running without a start in
    // the log; the next pop-up reads the file again.
    return statusWritten ? running : before;
}
}  // namespace

void StartClient() {
    StatusRecord& status = CurrentStatus;
    // What the status file holds; put back on Cancel and after a failed OK.
    StatusRecord before = status;
    ClientNameList startList;
    if (!AllocateClientNameList(startList)) EndForBuildFailure("Error initializing PickList: ", KitStatus::OutOfMemory);
    if (ClientCount > 0) LoadClientNames(startList);
    int result = box.list.Build(19, 7, ClientNameCapacity, 9, startList.names, sizeof(ClientName), startList.count);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);

    status.eventTime = CurrentTime();
    status.eventDate = Today();
    ClientName nameText = {};
    nameText.Assign(status.clientName);

    result = BuildStartDialog(nameText);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    ClearToBackdrop();
    box.dialog.Draw();
    ShowNamesLeftOut(startList);
    StatusRecord held = before;
    for (;;) {
        Command command = box.dialog.Run();
        if (command == Command::Quit || command == Command::Error) break;
        if (command != Command::Ok) continue;
        bool typed = Trimmed(nameText).Length() != 0;
        // Checked before anything is written: with no name and no list there is no client to
        // start, and the status file must not be truncated for nothing.
        if (!typed && startList.count == 0) {
            ShowMessage("Type a client name: the client list is empty");
            continue;
        }
        // The fields edit the record in memory; the start moment is taken from it.
        StatusRecord running = RunningAs(status, typed ? nameText : ClientNameAt(startList, box.list.Current()));
        held = RecordStart(before, running, typed);
        break;
    }
    box.dialog.Erase();
    box.dialog.Dispose();
    FreeClientNameList(startList);
    status = held;
    ClearToBackdrop();
}
