// Start: the dialog of time, date, name and client list, and the files its OK writes.
#include "records/start_command.h"
#include "shell/program_dialog.h"
#include "platform/dos_file.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/text_output.h"
#include "platform/runtime.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_fields.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "shell/dialog_colours.h"
#include "shell/message_box.h"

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
void SetStatusName(const ClientName& name) {
    ClientName clean = {};
    clean.Assign(name);
    CurrentStatus.clientName = clean;
    CurrentStatus.running = 1;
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
    ClientCount = records + 1 < uint32_t(MaxClients) ? int(records + 1) : MaxClients;
    return true;
}

// OK: the status file first, then the client-name file for a new typed name, then the log,
// which is written only when the files before it hold what it records.
void RecordStart(const ClientName& typedName, const ClientNameList& list, int highlighted) {
    FileHandle status;
    if (CreateStatusFile(status) != DosError::None) {
        ShowMessage("Error in Client.TBR file");
        return;
    }
    bool statusWritten, namesWritten = true;
    if (Trimmed(typedName).Length() != 0) {
        SetStatusName(typedName);
        statusWritten = WriteStatusRecord(status, CurrentStatus) == DosError::None;
        if (!statusWritten) ShowMessage("Error writing Client.TBR file");
        if (FindClient(list, ClientCount, typedName) == 0) {
            if (ClientCount >= MaxClients) ShowMessage("Out of room to store client names in array for picklist");
            else namesWritten = AddClientName(typedName);
        }
    } else {
        SetStatusName(ClientNameAt(list, highlighted));
        statusWritten = WriteStatusRecord(status, CurrentStatus) == DosError::None;
        if (!statusWritten) ShowMessage("Error writing Client.TBR file");
    }
    // A status file that was not closed is not known to hold the record.
    if (FileClose(status) != DosError::None && statusWritten) {
        statusWritten = false;
        ShowMessage("Error writing Client.TBR file");
    }
    if (statusWritten && namesWritten && AppendLogRecord(LogRecordFor(CurrentStatus, StartLabel)) != DosError::None)
        ShowMessage("Error writing Client.TBD file");
}
}  // namespace

void StartClient() {
    StatusRecord& status = CurrentStatus;
    ClientNameList startList;
    if (!AllocateClientNameList(startList)) EndForBuildFailure("Error initializing PickList: ", KitStatus::OutOfMemory);
    if (ClientCount > 0) LoadClientNames(startList);
    int result = box.list.Build(19, 7, ClientNameCapacity, 9, startList.names, sizeof(ClientName), ClientCount);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);

    ClockTime savedTime = status.eventTime;
    DayNumber savedDate = status.eventDate;
    ClientName savedName = status.clientName;
    status.eventTime = CurrentTime();
    status.eventDate = Today();
    ClientName nameText = {};
    nameText.Assign(status.clientName);

    result = BuildStartDialog(nameText);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    ClearToBackdrop();
    box.dialog.Draw();
    for (;;) {
        Command command = box.dialog.Run();
        if (command == Command::Quit || command == Command::Error) {
            status.eventTime = savedTime;
            status.eventDate = savedDate;
            status.clientName = savedName;
            break;
        }
        if (command != Command::Ok) continue;
        // Checked before anything is written: with no name and no list there is no client to
        // start, and the status file must not be truncated for nothing.
        if (Trimmed(nameText).Length() == 0 && ClientCount == 0) {
            ShowMessage("Type a client name: the client list is empty");
            continue;
        }
        RecordStart(nameText, startList, box.list.Current());
        break;
    }
    box.dialog.Erase();
    box.dialog.Dispose();
    FreeClientNameList(startList);
    ClearToBackdrop();
}
