// Start-up's record of place, hot key and mouse buffer.
#include "shell/start_state.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/kit/kit_mouse.h"
#include "records/data_files.h"
#include "records/status_file.h"
#include "resident/manager_block.h"

StartState Start;

namespace {
// The keyboard handler compares the shift flags' low nibble with the key's mask: a mask with
// higher bits never matches, and an empty one matches every press of the bare key. The
// manager takes both, so they are caught here; a bad scan code the manager itself refuses.
bool Pressable(HotKey key) {
    const uint8_t shift = uint8_t(key >> 8);
    return (shift & 0xF0) == 0 && shift != 0;
}

bool ScanCodeInRange(HotKey key) {
    const uint8_t scan = uint8_t(key);
    return scan >= 1 && scan <= MaxScanCode;
}
}  // namespace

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

StartHotKey ReadStartHotKey() {
    Start.hotKey = DefaultHotKey;
    const char* name = DataFileName(DataFile::Status);
    if (!IsOrdinaryFile(name)) return StartHotKey::Read;
    FileHandle handle;
    if (FileOpen(name, OpenMode::Read, handle) != 0) {
        Start.hotKey = 0;
        return StartHotKey::NotOpened;
    }
    IoCheck(FileClose(handle));
    // A file shorter than one record is what a full disk leaves behind: as if there were none.
    StatusRecord record = CurrentStatus;
    if (!ReadStatusFile(record)) return StartHotKey::Read;
    Start.hotKey = record.hotKey;
    if (ScanCodeInRange(record.hotKey) && !Pressable(record.hotKey)) {
        Start.hotKey = DefaultHotKey;
        record.hotKey = DefaultHotKey;
        // A file that cannot be rewritten (read-only, say) keeps its key: the next start
        // falls back again, and nothing is lost.
        WriteStatus(record);
        return StartHotKey::FellBack;
    }
    return StartHotKey::Read;
}

bool ReserveMouseState() {
    Start.mouseState = NilFar();
    Start.mouseStateBytes = 0;
    if (!KitMouseAvailable()) return true;
    // In 32 bits: a size of FFFFh plus the word of room must not wrap round to one byte.
    const uint16_t size = MouseStateSize();
    const uint32_t bytes = size == 0 ? 0 : uint32_t(size) + 2;
    FarPtr buffer = bytes == 0 || bytes > LargestMouseState ? NilFar() : HeapAlloc(bytes);
    if (IsNil(buffer)) {
        KitForgetMouse();
        return false;
    }
    Start.mouseState = buffer;
    Start.mouseStateBytes = uint16_t(bytes);
    return true;
}
