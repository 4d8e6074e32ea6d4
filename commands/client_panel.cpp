// The current client panel: name, last start or stop, running or stopped, and a live clock.
#include "commands/client_panel.h"

#include "platform/kit/cursor.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/text_output.h"
#include "platform/kit/window.h"
#include "records/date_time.h"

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

// Polls without pause; the clock is rewritten whenever its text changes.
char WaitForChoice(bool running) {
    char key = 0;
    DateText shownTime, shownDate;
    shownTime.Clear();
    shownDate.Clear();
    for (;;) {
        if (KitKeyPressed()) key = KitReadKey();
        if (running) {
            DateText time = TimeToText(TimePicture, CurrentTime());
            if (!(time == shownTime)) {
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

    HideCursor();
    char key = WaitForChoice(running);
    NormalCursor();
    panel.Erase();
    panel.Dispose();
    return key;
}
