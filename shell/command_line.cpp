// The command line: "/U" unloads the resident copy, "/S" writes the state and "/E" exports the
// periods (both on standard output), "/LOW" installs Chronex in conventional memory, any other
// argument is an unknown option, and none installs Chronex, in upper memory when DOS offers it.
#include "shell/command_line.h"
#include "platform/dos_system.h"
#include "records/data_files.h"
#include "resident/manager.h"
#include "resident/copy_search.h"
#include "resident/registry.h"
#include "resident/swap_medium.h"
#include "resident/upper_memory.h"
#include "commands/hot_key_name.h"
#include "boxes/message_box.h"
#include "shell/popup.h"
#include "shell/export_option.h"
#include "shell/start_state.h"
#include "shell/status_option.h"

namespace {
// Only a to z: the argument is an option, not a name typed in the user's language.
void ToCapitals(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

// "/LOW": the resident part stays in conventional memory even when DOS offers upper memory.
bool IsLowOption(const char* argument) {
    return argument[0] == '/' && argument[1] == 'L' && argument[2] == 'O' && argument[3] == 'W' && argument[4] == 0;
}

ModuleName ChronexName() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    return name;
}

int Unload() {
    FarPtr record = FindResidentCopy(ChronexName());
    if (IsNil(record)) {
        ShowMessage("Chronex not loaded, so it cannot be unloaded");
        return 0;
    }
    RestoreHooks();
    switch (UnloadResidentCopy(record)) {
    case UnloadOutcome::Unloaded: ShowMessage("Chronex successfully unloaded"); break;
    case UnloadOutcome::Busy: ShowMessage("Chronex is busy: try again"); break;
    case UnloadOutcome::Refused: ShowMessage("Unable to unload Chronex"); break;
    }
    return 0;
}

constexpr uint16_t HeapReserveParas = 4000;
// All 256 multiplex numbers are taken: the exit code other resident programs use for it.
constexpr int NoMultiplexNumberExit = 4;
constexpr const char* SwapFile1 = "C:\\CHRONEX1.$$$";
constexpr const char* SwapFile2 = "C:\\CHRONEX2.$$$";

int Install(ResidentHome home) {
    MultiplexResult multiplex = ResidentCopyInstalled(ChronexName()) ? MultiplexResult::AlreadyInstalled : HookMultiplex();
    if (multiplex == MultiplexResult::AlreadyInstalled) {
        ShowMessage("Chronex already installed");
        return 1;
    }
    if (multiplex == MultiplexResult::NoFreeNumber) {
        ShowMessage("No free multiplex number (int 2Dh): Chronex not installed");
        return NoMultiplexNumberExit;
    }
    BuildFileNames();
    ReadStartHotKey();
    // A hot key of 0 (an unreadable status file) is refused here like any invalid one.
    if (!DefineChronexPopup(Start.hotKey)) {
        ShowMessage("Error defining popup procedure");
        return 0;
    }
    EnablePopups();
    RegisterModule(ChronexName());
    ReserveMouseState();
    if (home == ResidentHome::UpperIfOffered && UpperMemoryFor(ResidentParas()) == UpperMemory::TooSmall) {
        ShowMessage("No upper memory block large enough: Chronex stays in low memory");
        home = ResidentHome::Low;
    }
    String255 announcement;
    announcement.Assign("Going resident, Hotkey ");
    announcement.Append(HotKeyName(Start.hotKey));
    ShowMessage(announcement);
    GoResident(uint16_t(MinKeepParas() + HeapReserveParas), 0, SwapFile1, SwapFile2, home);
    String255 failure;
    failure.Assign("Error going resident");
    SwapRoomShortfall room = DiskRoomShortfall();
    if (room.bytesNeeded > 0) {
        failure.Append(": drive ");
        failure.Append(room.drive);
        failure.Append(": needs ");
        failure.AppendDecimal(room.bytesNeeded);
        failure.Append(" bytes free");
    }
    ShowMessage(failure);
    return 0;
}
}  // namespace

int RunCommandLine() {
    RecordStartPlace();
    if (ArgumentCount() < 1) return Install(ResidentHome::UpperIfOffered);
    char argument[128];
    Argument(1, argument, sizeof argument);
    ToCapitals(argument);
    if (IsLowOption(argument)) return Install(ResidentHome::Low);
    if (argument[0] == '/' && argument[1] == 'U' && argument[2] == 0) return Unload();
    if (argument[0] == '/' && argument[1] == 'S' && argument[2] == 0) {
        BuildFileNames();
        return ShowStatusLines();
    }
    if (argument[0] == '/' && argument[1] == 'E' && argument[2] == 0) {
        BuildFileNames();
        return ExportFromCommandLine();
    }
    // Shown as far as a box holds it: a longer message could not be shown at all.
    PString<LongestMessage> fitting;
    fitting.Assign("Unknown option ");
    fitting.Append(argument);
    String255 message;
    message.Assign(fitting);
    ShowMessage(message);
    return 0;
}
