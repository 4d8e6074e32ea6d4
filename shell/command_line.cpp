// The command line: no task option installs Chronex (in upper memory when DOS offers it;
// "/LOW" keeps it in conventional memory), "/U" unloads the resident copy, "/S" writes the
// state, "/E" exports the periods and "/I" imports them (on standard output), "/?" lists the
// options; "/Q" turns the boxes of installing and unloading into lines.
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
#include "shell/command_options.h"
#include "shell/export_option.h"
#include "shell/import_option.h"
#include "shell/output_line.h"
#include "shell/start_state.h"
#include "shell/status_option.h"

namespace {
// What installing and unloading tell: each message in a box that waits for Enter, or with
// /Q as a line on standard output, so that a batch file runs on.
struct Teller {
    bool quiet;
    void Tell(const String255& message) const {
        if (quiet) WriteOutputLine(message);
        else ShowMessage(message);
    }
    void Tell(const char* text) const {
        String255 message;
        message.Assign(text);
        Tell(message);
    }
    // Without /Q every end that is not "already installed" is 0, as it always was.
    int Exit(int quietCode, int plainCode) const { return quiet ? quietCode : plainCode; }
};

// With /Q, what the exit code tells a batch file.
namespace QuietExit {
constexpr int Done = 0;        // installed, or unloaded
constexpr int AlreadySo = 1;   // already installed, or not resident
constexpr int Failed = 2;      // could not install, or the copy refused to unload
}

ModuleName ChronexName() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    return name;
}

int Unload(const Teller& teller) {
    FarPtr record = FindResidentCopy(ChronexName());
    if (IsNil(record)) {
        teller.Tell("Chronex not loaded, so it cannot be unloaded");
        return teller.Exit(QuietExit::AlreadySo, 0);
    }
    RestoreHooks();
    switch (UnloadResidentCopy(record)) {
    case UnloadOutcome::Unloaded:
        teller.Tell("Chronex successfully unloaded");
        return QuietExit::Done;
    case UnloadOutcome::Busy:
        teller.Tell("Chronex is busy: try again");
        return teller.Exit(QuietExit::Failed, 0);
    case UnloadOutcome::Refused: break;
    }
    teller.Tell("Unable to unload Chronex");
    return teller.Exit(QuietExit::Failed, 0);
}

constexpr uint16_t HeapReserveParas = 4000;
// All 256 multiplex numbers are taken: the exit code other resident programs use for it.
constexpr int NoMultiplexNumberExit = 4;
constexpr const char* SwapFile1 = "C:\\CHRONEX1.$$$";
constexpr const char* SwapFile2 = "C:\\CHRONEX2.$$$";

// "Chronex asks after 15 minutes without a key"
String255 IdleLine(uint8_t minutes) {
    String255 line;
    line.Assign("Chronex asks after ");
    line.AppendDecimal(minutes);
    line.Append(minutes == 1 ? " minute" : " minutes");
    line.Append(" without a key");
    return line;
}

int Install(const Teller& teller, ResidentHome home, uint8_t idleMinutes) {
    // /IDLE:n with a copy resident changes its setting.
    FarPtr resident = FindResidentCopy(ChronexName());
    if (!IsNil(resident) && idleMinutes != 0) {
        SetResidentIdleMinutes(resident, idleMinutes);
        teller.Tell(IdleLine(idleMinutes));
        return QuietExit::Done;
    }
    MultiplexResult multiplex = !IsNil(resident) ? MultiplexResult::AlreadyInstalled : HookMultiplex();
    if (multiplex == MultiplexResult::AlreadyInstalled) {
        teller.Tell("Chronex already installed");
        return QuietExit::AlreadySo;
    }
    if (multiplex == MultiplexResult::NoFreeNumber) {
        teller.Tell("No free multiplex number (int 2Dh): Chronex not installed");
        return teller.Exit(QuietExit::Failed, NoMultiplexNumberExit);
    }
    BuildFileNames();
    switch (ReadStartHotKey()) {
    case StartHotKey::Read: break;
    case StartHotKey::NotOpened: teller.Tell("Can't open file Client.TBR"); break;
    case StartHotKey::FellBack: {
        String255 message;
        message.Assign("Stored hot key not usable, using ");
        message.Append(HotKeyName(DefaultHotKey));
        teller.Tell(message);
        break;
    }
    }
    // A hot key of 0 (an unreadable status file) is refused here like any invalid one.
    if (!DefineChronexPopup(Start.hotKey)) {
        teller.Tell("Error defining popup procedure");
        return teller.Exit(QuietExit::Failed, 0);
    }
    EnablePopups();
    RegisterModule(ChronexName());
    SetIdleMinutes(idleMinutes);
    KeepKeyMomentNow();
    if (!ReserveMouseState()) teller.Tell("This mouse driver does not support TSR functions");
    if (home == ResidentHome::UpperIfOffered && UpperMemoryFor(ResidentParas()) == UpperMemory::TooSmall) {
        teller.Tell("No upper memory block large enough: Chronex stays in low memory");
        home = ResidentHome::Low;
    }
    // Quiet, the copy says it is resident only once nothing can fail any more.
    OutputLineText residentLine;
    if (teller.quiet) {
        String255 line;
        line.Clear();
        AppendProgramTitle(line);
        line.Append(" resident, hot key ");
        line.Append(HotKeyName(Start.hotKey));
        EndOutputLine(line, residentLine);
    } else {
        String255 announcement;
        announcement.Assign("Going resident, Hotkey ");
        announcement.Append(HotKeyName(Start.hotKey));
        ShowMessage(announcement);
    }
    // Quiet, a batch file reads 1 as "already installed": a first image that cannot be stored
    // ends with 2 instead.
    GoResident(uint16_t(MinKeepParas() + HeapReserveParas), 0, SwapFile1, SwapFile2, home,
               teller.quiet ? residentLine : nullptr, uint8_t(teller.Exit(QuietExit::Failed, 1)));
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
    teller.Tell(failure);
    return teller.Exit(QuietExit::Failed, 0);
}
}  // namespace

int RunCommandLine() {
    RecordStartPlace();
    CommandLineChoice choice = ReadCommandLine();
    const Teller teller{(choice.flags & OptionFlag::Quiet) != 0};
    switch (choice.task) {
    case OptionTask::None:
        WriteOutputLine(RefusalLine(choice));
        return RefusedExit;
    case OptionTask::Install:
        return Install(teller, (choice.flags & OptionFlag::Low) != 0 ? ResidentHome::Low : ResidentHome::UpperIfOffered,
                       choice.idleMinutes);
    case OptionTask::Unload: return Unload(teller);
    case OptionTask::Status:
        BuildFileNames();
        return ShowStatusLines();
    case OptionTask::Export:
        BuildFileNames();
        return ExportFromCommandLine();
    case OptionTask::Import:
        BuildFileNames();
        return ImportFromCommandLine((choice.flags & OptionFlag::Quiet) != 0);
    case OptionTask::Help:
        WriteUsage();
        return 0;
    }
    return RefusedExit;
}
