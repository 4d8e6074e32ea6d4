// The pop-up: entry, the one-line command menu, and the exit that puts back screen, cursor,
// mouse, drive and directory exactly as the interrupted program had them.
#include "shell/popup.h"
#include "platform/dos_system.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/kit/cursor.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/screen.h"
#include "platform/kit/screen_save.h"
#include "platform/kit/text_output.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "commands/delete_command.h"
#include "commands/modify_command.h"
#include "commands/change_messages.h"
#include "commands/idle_question.h"
#include "commands/note_command.h"
#include "commands/pause_command.h"
#include "commands/start_command.h"
#include "commands/stop_command.h"
#include "records/status_file.h"
#include "resident/manager.h"
#include "commands/client_panel.h"
#include "boxes/message_box.h"
#include "reports/report_dialog.h"
#include "commands/hot_key_capture.h"
#include "shell/start_state.h"

namespace {
constexpr uint8_t MenuAttribute = 0x1E;   // yellow on blue
constexpr const char* MenuLine = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)";
constexpr int MenuColumns = 80;
constexpr int MenuLastColumn = 70;

// Columns of each item on row 1, tested in this order.
struct MenuItem {
    char letter;
    int first, last;
};
constexpr MenuItem Items[] = {
    {'S', 1, 7}, {'E', 9, 13}, {'P', 15, 26}, {'R', 28, 35}, {'M', 37, 44}, {'D', 46, 53}, {'H', 55, 63},
};
constexpr MenuItem QuitItem = {'Q', 65, 70};

// A drive's current directory before the pop-up changed it, as "X:\path".
struct DrivePlace {
    bool recorded;
    uint8_t drive;               // 0 = A
    PString<67> directory;
};

// What entry changed and exit puts back; also used when the program ends inside the pop-up.
struct PopupContext {
    bool active;
    SavedArea screen;
    SavedCursor cursor;
    bool mouse;
    DrivePlace entry;            // the current drive and its directory
    DrivePlace startDrive;       // the start drive's own directory, when it is another drive
    ExitHandler previousExitHandler;
};
PopupContext context;

void ShowWithError(const char* text, uint16_t error) {
    String255 message;
    message.Assign(text);
    message.AppendDecimal(error);
    ShowMessage(message);
}

[[noreturn]] void FailWithError(const char* text, uint16_t error) {
    ShowWithError(text, error);
    ExitProgram(0);
}

uint16_t RecordPlace(uint8_t drive, DrivePlace& place) {
    char path[65];
    uint16_t error = GetCurrentDirectory(uint8_t(drive + 1), path);
    if (error != 0) return error;
    place.drive = drive;
    place.directory.Clear();
    place.directory.Append(char('A' + drive));
    place.directory.Append(":\\");
    place.directory.Append(path);
    place.recorded = true;
    return 0;
}

// A directory named with its drive becomes that drive's current one; the current drive stays.
uint16_t ChangeDirectoryOf(const DrivePlace& place) {
    char directory[68];
    place.directory.CopyTo(directory);
    return ChangeDirectory(directory);
}

uint16_t ChangeToPlace(uint8_t drive, const char* directory) {
    SelectDrive(drive);
    return ChangeDirectory(directory);
}

// The start drive's own directory first, then the entry drive and its directory; the first
// error, with every place still tried.
uint16_t ReturnToEntryPlace() {
    uint16_t error = 0;
    if (context.startDrive.recorded) error = ChangeDirectoryOf(context.startDrive);
    if (context.entry.recorded) {
        SelectDrive(context.entry.drive);
        uint16_t entryError = ChangeDirectoryOf(context.entry);
        if (error == 0) error = entryError;
    }
    return error;
}

void RestoreMouse() {
    if (!context.mouse) return;
    KitRemoveMouseHandler();
    MouseRestoreState(Start.mouseState);
}

void RestoreScreenAndCursor() {
    if (!IsNil(context.screen.block)) RestoreScreen(context.screen);
    RestoreCursor(context.cursor);
}

// A program that ends inside the pop-up still leaves the interrupted program its own drive,
// directory, mouse, screen and cursor before the manager unloads the copy.
void RestoreOnProgramEnd() {
    SetExitHandler(context.previousExitHandler);
    if (!context.active) return;
    context.active = false;
    ReturnToEntryPlace();
    RestoreMouse();
    RestoreScreenAndCursor();
}

void SetUpMouse() {
    context.mouse = KitMouseAvailable() && !IsNil(Start.mouseState);
    if (!context.mouse) return;
    MouseSaveState(Start.mouseState);
    // The reset also tells whether the driver still answers.
    if (!KitDetectMouse()) {
        context.mouse = false;
        return;
    }
    MouseSetWindow(uint16_t(ScreenColumns() * 8 - 1), uint16_t(ScreenRows() * 8 - 1));
    KitInstallMouseHandler();
}

// Records the current drive's directory and, when Chronex started on another drive, that
// drive's directory too, before the pop-up changes either.
void RecordEntryPlaces() {
    uint16_t error = RecordPlace(GetCurrentDrive(), context.entry);
    if (error != 0) FailWithError("Can't save current directory, error: ", error);
    uint8_t startDrive = uint8_t(Start.drive - 'A');
    if (startDrive == context.entry.drive) return;
    // A start drive whose directory cannot be read could not be put back after the switch.
    error = RecordPlace(startDrive, context.startDrive);
    if (error != 0) FailWithError("Can't switch to Chronex's directory, error: ", error);
}

// The key the manager answers to now: what a new status record must carry.
HotKey KeyInForce() {
    HotKey key = PopupHotKey(ChronexPopup);
    return key != 0 ? key : DefaultHotKey;
}

// Loads "Client.tbr" into CurrentStatus. A missing file is created with the default record,
// a short one rewritten whole with every field it held; anything else that goes wrong is
// named in a message and the record is left as it was. False when the pop-up cannot go on.
bool LoadStatus() {
    StatusRecord status = CurrentStatus;
    SetDefaultStatus(status, KeyInForce());
    StatusFileRead read = ReadStatusFields(status);
    switch (read.state) {
    case StatusFileState::Whole:
        CurrentStatus = status;
        return true;
    case StatusFileState::NotOpened:
        ShowWithError("Error opening Client.TBR file, error: ", read.error);
        return false;
    case StatusFileState::NotRead:
        ShowWithError("Error reading Client.TBR file, error: ", read.error);
        return false;
    case StatusFileState::Missing:
    case StatusFileState::Short:
        break;
    }
    uint16_t error = WriteStatus(status);
    if (error != 0) {
        ShowWithError("Error writing Client.TBR file, error: ", error);
        return false;
    }
    CurrentStatus = status;
    if (read.state == StatusFileState::Short) ShowMessage("Client.TBR was incomplete and has been repaired");
    return true;
}

// A missing data file is created; an existing one that cannot be used is never created
// again: the pop-up says which file it is and ends, and the copy stays resident.
bool LoadDataFiles() {
    uint16_t error = RefreshClientCount();
    if (error != 0) {
        ShowWithError("Error opening Client.TBP file, error: ", error);
        return false;
    }
    return LoadStatus();
}

void DrawMenu() {
    if (context.mouse) {
        if (!KitMouseHandlerInstalled()) KitInstallMouseHandler();
        uint8_t pointer = MonochromeDisplay() ? 0x70 : 0x4F;
        MouseSetTextCursor(0x0000, uint16_t(pointer << 8 | 0x04));
        MouseSetWindow(uint16_t(ScreenColumns() * 8 - 1), uint16_t(ScreenRows() * 8 - 1));
    }
    FillArea(ScreenRect{1, 1, 79, 24}, ' ', MenuAttribute);
    SetTextAttribute(MenuAttribute);
    UseWholeScreenAsTextWindow();
    GoToXY(1, 1);
    String255 line;
    line.Assign(MenuLine);
    while (line.Length() < MenuColumns) line.Append(' ');
    WriteText(line);
    WriteLineEnd();
}

bool Chosen(const MenuItem& item, char key, int clickColumn) {
    if (key != 0) return key == item.letter || key == item.letter + ('a' - 'A');
    return clickColumn >= item.first && clickColumn <= item.last;
}

String255 TrimmedClientMessage(const char* after) {
    String255 message;
    message.Assign("Client ");
    message.Append(Trimmed(CurrentStatus.clientName));
    message.Append(after);
    return message;
}

void RunCommand(char letter) {
    switch (letter) {
    case 'S':
        if (CurrentStatus.running == 0) StartClient();
        else ShowMessage(TrimmedClientMessage(" is current, use E(nd)"));
        break;
    case 'E':
        if (CurrentStatus.running != 0) StopClient();
        else ShowMessage(TrimmedClientMessage(" is not current"));
        break;
    case 'P':
        if (!CurrentStatus.clientName.Equals(NoClientName)) PauseClient();
        else ShowMessage("No client was selected, use S(tart)");
        break;
    case 'R':
        ReportCommand();
        break;
    case 'D':
        if (ClientCount != 0) DeleteClient();
        else ShowMessage("No client to delete");
        break;
    case 'M':
        ModifyClientTime();
        break;
    case 'H':
        CaptureHotKey(CurrentStatus, ChronexPopup);
        break;
    }
}

void MenuLoop() {
    for (;;) {
        DrawMenu();
        KitShowMouse();
        char key = ShowCurrentClient(CurrentStatus);
        KitHideMouse();
        int clickColumn = key == 0 ? KitSampleMouse().column : 0;
        for (const MenuItem& item : Items)
            if (Chosen(item, key, clickColumn)) RunCommand(item.letter);
        if (Chosen(QuitItem, key, clickColumn)) return;
    }
}
}  // namespace

void ChronexPopup() {
    KitDetectVideo();
    // Over another display page than the first the menu would take keys unseen.
    if (!TextModeActive() || !FirstPageShown()) {
        ShortBeep();
        return;
    }
    context = PopupContext{};
    if (!SaveScreen(context.screen)) ShowMessage("Not enough memory to save screen");
    context.cursor = SaveCursor();
    SetUpMouse();
    context.active = true;
    context.previousExitHandler = SetExitHandler(RestoreOnProgramEnd);
    RecordEntryPlaces();
    char startDirectory[256];
    Start.directory.CopyTo(startDirectory);
    uint16_t error = ChangeToPlace(uint8_t(Start.drive - 'A'), startDirectory);
    if (error != 0) FailWithError("Can't switch to Chronex's directory, error: ", error);
    UseWholeScreenAsTextWindow();
    ClearTextWindow();
    // While an interrupted change cannot be put right, creating the missing data files
    // afresh would hide the records that still lie in the work and backup files.
    if (RecoverChangeWithMessages() != RecoveryResult::Failed && LoadDataFiles()) {
        CheckNotesAtEntry();
        AskAboutIdleTime();
        MenuLoop();
    }
    // The pop-up was in use: its end counts as a key, whether or not its last key's release
    // reaches the keyboard handler before the image goes out.
    KeepKeyMomentNow();

    // Back to the entry places first. When that fails the program ends, and its exit handler
    // still puts back what it can: the other places, mouse, screen and cursor.
    error = ReturnToEntryPlace();
    if (error != 0) FailWithError("Can't switch back to default directory, error: ", error);
    context.active = false;
    SetExitHandler(context.previousExitHandler);
    RestoreMouse();
    RestoreScreenAndCursor();
}

// Start-up code lives in a code segment of its own and cannot take this procedure's address:
// a pointer made there would not call into this one. It is made here, beside the procedure.
bool DefineChronexPopup(uint16_t hotKey) { return DefinePopup(hotKey, ChronexPopup); }
