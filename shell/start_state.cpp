// Start-up's record of place, hot key and mouse buffer.
#include "shell/start_state.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/kit/kit_mouse.h"
#include "records/data_files.h"
#include "records/status_file.h"
#include "shell/message_box.h"

StartState Start;

void RecordStartPlace() {
    uint8_t drive = GetCurrentDrive();
    Start.drive = char('A' + drive);
    char path[65];
    GetCurrentDirectory(uint8_t(drive + 1), path);
    Start.directory.Clear();
    Start.directory.Append(Start.drive);
    Start.directory.Append(":\\");
    Start.directory.Append(path);
}

bool ReadStartHotKey() {
    Start.hotKey = DefaultHotKey;
    const char* name = DataFileName(DataFile::Status);
    if (!IsOrdinaryFile(name)) return true;
    FileHandle handle;
    if (FileOpen(name, OpenMode::Read, handle) != 0) {
        Start.hotKey = 0;
        ShowMessage("Can't open file Client.TBR");
        return false;
    }
    IoCheck(FileClose(handle));
    // A file shorter than one record is what a full disk leaves behind: as if there were none.
    StatusRecord record = CurrentStatus;
    if (ReadStatusFile(record)) Start.hotKey = record.hotKey;
    return true;
}

bool ReserveMouseState() {
    Start.mouseState = NilFar();
    Start.mouseStateBytes = 0;
    if (!KitMouseAvailable()) return true;
    uint16_t size = MouseStateSize();
    uint16_t bytes = size == 0 ? 0 : uint16_t(size + 2);
    FarPtr buffer = bytes == 0 || bytes > LargestMouseState ? NilFar() : HeapAlloc(bytes);
    if (IsNil(buffer)) {
        ShowMessage("This mouse driver does not support TSR functions");
        KitForgetMouse();
        return false;
    }
    Start.mouseState = buffer;
    Start.mouseStateBytes = bytes;
    return true;
}
