// The current client panel: name, last start or stop, running or stopped, a live clock, and
// for a running client the period's length with a warning when it looks forgotten.
#include "commands/client_panel.h"

#include "platform/kit/cursor.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/text_output.h"
#include "platform/kit/window.h"
#include "records/date_time.h"
#include "records/elapsed_time.h"

namespace {
constexpr ScreenRect PanelInterior = {20, 5, 60, 12};
constexpr const char* PanelHeader = " Current Client ";
constexpr int PaddedWidth = 40;
constexpr int TimeColumn = 10;
constexpr int DateColumn = 25;
// Rows the texts are written on. The line end after the status line scrolls the interior up
// by one, which moves them to rows 2, 4 and 7; the live clock then goes on row 5.
constexpr int NameRow = 3;
constexpr int StoredRow = 5;
constexpr int StatusRow = 8;
constexpr int ClockRow = 5;
// Written after the scroll, so at the rows they are seen on.
constexpr int LengthRow = 6;
constexpr int LengthColumn = 13;
constexpr int WarningRow = 8;
// A period longer than this, or one begun on an earlier day, has most likely been forgotten.
constexpr uint32_t ForgottenSeconds = 10 * 3600;
constexpr const char* ForgottenText = "Still running? End it or use M(odify)";
// The menu line's span on row 1.
constexpr int MenuRow = 1;
constexpr int MenuLastColumn = 70;

WindowColours PanelColours() {
    WindowColours colours = ColoursFromTable(DefaultWindowColours);
    colours.text = ColourPair{0x0E, 0x70};
    colours.frame = ColourPair{0x04, 0x70};
    colours.header = ColourPair{0x0F, 0x70};
    return colours;
}

void WritePadded(const char* text, int length) {
    WriteText(text, length);
    for (int i = length; i < PaddedWidth; ++i) WriteText(" ", 1);
}

void WriteAt(int column, int row, const DateText& text) {
    GoToXY(column, row);
    WriteText(text);
}

bool IsMenuLetter(char key) {
    for (const char* letter = "DEHMPQRSdehmpqrs"; *letter != 0; ++letter)
        if (key == *letter) return true;
    return false;
}

bool MenuClicked() {
    if (!KitMouseAvailable() || !KitMouseHandlerInstalled()) return false;
    MouseSample mouse = KitSampleMouse();
    return mouse.buttons != 0 && mouse.row == MenuRow && mouse.column >= 1 && mouse.column <= MenuLastColumn;
}

// The length since the start, padded so that a shorter one (the clock set back) leaves no
// digits behind, and the warning once the period looks forgotten.
void ShowRunningLength(DayNumber startDate, ClockTime startTime, DayNumber today, ClockTime now) {
    uint32_t seconds = SecondsBetween(startDate, startTime, today, now);
    LengthText length = LengthToText(seconds);
    GoToXY(LengthColumn, LengthRow);
    WriteText(length.text, length.Length());
    WriteText("  ", 2);
    if (startDate < today || seconds > ForgottenSeconds) {
        GoToXY(1, WarningRow);
        WriteText(ForgottenText);
    }
}

// Polls without pause; the clock and the length are rewritten whenever the time's text changes.
char WaitForChoice(bool running, DayNumber startDate, ClockTime startTime) {
    char key = 0;
    DateText shownTime, shownDate;
    shownTime.Clear();
    shownDate.Clear();
    for (;;) {
        if (KitKeyPressed()) key = KitReadKey();
        if (running) {
            ClockTime now = CurrentTime();
            DateText time = TimeToText(TimePicture, now);
            if (!(time == shownTime)) {
                ShowRunningLength(startDate, startTime, Today(), now);
                WriteAt(TimeColumn, ClockRow, time);
                WriteLineEnd();
                shownTime = time;
            }
            DateText date = DateToText(DatePicture, Today());
            if (!(date == shownDate)) {
                WriteAt(DateColumn, ClockRow, date);
                WriteLineEnd();
                shownDate = date;
            }
        }
        if (IsMenuLetter(key)) return key;
        if (MenuClicked()) return 0;
    }
}
}  // namespace

char ShowCurrentClient(const StatusRecord& status) {
    ClientName name;
    name.Assign(status.clientName);
    ClockTime eventTime = status.eventTime;
    DayNumber eventDate = status.eventDate;
    bool running = status.running != 0;

    Window panel;
    panel.Build(PanelInterior, PanelHeader, PanelColours(), WindowStyle{true, true});
    panel.Draw();

    GoToXY(1, NameRow);
    WritePadded(name.text, name.Length());
    WriteLineEnd();
    WriteAt(TimeColumn, StoredRow, TimeToText(TimePicture, eventTime));
    WriteAt(DateColumn, StoredRow, DateToText(DatePicture, eventDate));
    WriteLineEnd();
    GoToXY(1, StatusRow);
    const char* state = running ? "Time running" : "Time stopped";
    WritePadded(state, 12);
    WriteLineEnd();
    if (running) {
        GoToXY(1, LengthRow);
        WriteText("Running for");
    }

    HideCursor();
    char key = WaitForChoice(running, eventDate, eventTime);
    NormalCursor();
    panel.Erase();
    panel.Dispose();
    return key;
}
