// The pop-up and its menu against the simulated PC: what entry creates or refuses to touch,
// the guards of the commands, mouse clicks on the menu line, and what exit puts back on every
// drive it changed.
#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include "platform/dos_system.h"
#include "platform/host/host_control.h"
#include "platform/kit/cursor.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "records/client_names.h"
#include "records/status_file.h"
#include "resident/manager.h"
#include "screen_test_support.h"
#include "records/data_files.h"
#include "shell/popup.h"
#include "shell/start_state.h"

namespace {
// Start-up builds the file names once; every pop-up here comes after such a start.
void PopUpAfterStart() {
    BuildFileNames();
    ChronexPopup();
}
}  // namespace

namespace {
constexpr uint16_t Enter = 0x1C0D;

// Every text seen on the screen's rows while the program waited for a key.
class ScreenWatch {
public:
    ScreenWatch() {
        HostSetKeyPollHook([this] {
            ScreenCopy screen = CaptureScreen();
            for (int row = 1; row <= screen.rows; ++row) seen_.insert(screen.Text(row, 1, screen.columns));
        });
    }
    bool Saw(const std::string& text) const {
        for (const std::string& row : seen_)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::set<std::string> seen_;
};

StatusRecord Status(const char* name, uint8_t running) {
    StatusRecord status{};
    status.hotKey = 0x0A14;
    status.clientName.Assign(name);
    status.eventTime = 3600;
    status.eventDate = 155000;
    status.running = running;
    status.reserved = 0x1234;
    return status;
}

std::vector<uint8_t> BytesOf(const StatusRecord& status) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&status);
    return std::vector<uint8_t>(bytes, bytes + sizeof status);
}

void WriteStatusFile(const StatusRecord& status) { HostWriteFile("C:\\CLIENT.TBR", BytesOf(status)); }

// Every file on C: by its host path below the drive's folder, with its bytes; directories
// count as entries without bytes, so a file made, changed, removed or renamed shows.
std::map<std::string, std::vector<uint8_t>> FilesOnC() {
    std::map<std::string, std::vector<uint8_t>> files;
    const std::filesystem::path root = HostDriveRoot();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            files[name + "/"] = {};
            continue;
        }
        std::vector<uint8_t>& bytes = files[name];
        FILE* file = std::fopen(entry.path().c_str(), "rb");
        for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
        if (file != nullptr) std::fclose(file);
    }
    return files;
}

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        RecordStartPlace();
        Start.mouseState = NilFar();
    }
    void Run(const std::string& keys) {
        for (char key : keys) HostPushKey(key == '\r' ? Enter : uint16_t(uint8_t(key)));
        PopUpAfterStart();
    }
};

TEST_F(PopupTest, TheFirstPopupCreatesTheDataFilesAndQuitPutsEverythingBack) {
    FillScreenWithPattern();
    SetCursorPosition(7, 3);
    SetCursorShape(2, 9);
    ScreenCopy before = CaptureScreen();
    ScreenWatch watch;
    Run("q");
    EXPECT_TRUE(watch.Saw("S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"));
    EXPECT_TRUE(watch.Saw("None"));
    EXPECT_TRUE(watch.Saw("Time stopped"));
    EXPECT_TRUE(HostFileExists("C:\\CLIENT.TBP"));
    EXPECT_TRUE(HostReadFile("C:\\CLIENT.TBP").empty());
    std::vector<uint8_t> status = HostReadFile("C:\\CLIENT.TBR");
    ASSERT_EQ(status.size(), 39u);
    EXPECT_EQ(status[0] | status[1] << 8, 0x0A14);
    EXPECT_EQ(std::string(status.begin() + 3, status.begin() + 3 + status[2]), "None");
    EXPECT_EQ(status[36], 0) << "not running";
    EXPECT_EQ(status[37] | status[38] << 8, 0) << "no reserved word read yet";
    EXPECT_TRUE(CaptureScreen() == before);
    CursorState cursor = GetCursor();
    EXPECT_EQ(cursor.column, 7);
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(cursor.startLine, 2);
    EXPECT_EQ(cursor.endLine, 9);
}

// A refused command writes nothing: no status rewrite, no log record, no work file.
TEST_F(PopupTest, EachGuardShowsItsMessageAndTheMenuGoesOn) {
    struct Case { const char* name; uint8_t running; char key; const char* message; } cases[] = {
        {"  acme  ", 1, 's', "Client acme is current, use E(nd)"},
        {"None", 0, 'E', "Client None is not current"},
        {"None", 0, 'p', "No client was selected, use S(tart)"},
        {"Acme", 0, 'D', "No client to delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        WriteStatusFile(Status(c.name, c.running));
        HostWriteFile("C:\\CLIENT.TBP", {});
        const std::map<std::string, std::vector<uint8_t>> before = FilesOnC();
        ScreenWatch watch;
        Run(std::string(1, c.key) + "\rq");
        EXPECT_TRUE(watch.Saw(c.message));
        EXPECT_TRUE(watch.Saw("S(tart) E(nd) P(ause time)")) << "the menu came back";
        EXPECT_EQ(FilesOnC(), before) << "nothing was written";
    }
}

TEST_F(PopupTest, PauseRunsForANameThatIsNotExactlyNone) {
    WriteStatusFile(Status("none", 0));
    Run("pq");
    std::vector<uint8_t> status = HostReadFile("C:\\CLIENT.TBR");
    ASSERT_EQ(status.size(), 39u);
    EXPECT_EQ(status[36], 1) << "paused time runs again";
    EXPECT_EQ(status[37] | status[38] << 8, 0x1234) << "the reserved word is carried through";
    std::vector<uint8_t> log = HostReadFile("C:\\CLIENT.TBD");
    ASSERT_EQ(log.size(), 45u);
    EXPECT_EQ(std::string(log.begin() + 1, log.begin() + 5), "NONE");
    EXPECT_EQ(std::string(log.begin() + 27, log.begin() + 37), "Start time");
}

// A click on row 1 chooses the item whose columns hold it, and nothing between two items.
// Each command shows a text of its own, which the script answers so the menu comes back;
// then a click on Q(uit) ends the pop-up.
TEST_F(PopupTest, MouseClicksOnTheMenuLineChooseByColumn) {
    struct Answer { const char* text; uint16_t key; };
    const Answer answers[] = {
        {"Start a New or Old Client's Time", 0x011B},      // S: its dialog, Esc
        {"Client None is not current", Enter},             // E: its guard
        {"No client was selected, use S(tart)", Enter},    // P: its guard
        {"Error reading Client.TBD file", Enter},          // R: no time log yet
        {"No client to delete", Enter},                    // D: its guard
        {"Press new hot key or Ctrl-@ to cancel", 0x0300}, // H: the capture, Ctrl-@
        {"Modify a Client's Time", 0x011B},                // M: its client list, Esc
    };
    struct Case { int column; const char* chosen; } cases[] = {
        {1, answers[0].text}, {7, answers[0].text}, {8, nullptr},
        {9, answers[1].text}, {13, answers[1].text}, {14, nullptr},
        {15, answers[2].text}, {26, answers[2].text}, {27, nullptr},
        {28, answers[3].text}, {35, answers[3].text}, {36, nullptr},
        {37, answers[6].text}, {44, answers[6].text}, {45, nullptr},
        {46, answers[4].text}, {53, answers[4].text}, {54, nullptr},
        {55, answers[5].text}, {63, answers[5].text}, {64, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        SetUp();
        HostSetMousePresent(true);
        KitStartUp();
        Start.mouseState = HeapAlloc(498);
        Start.mouseStateBytes = 498;
        WriteStatusFile(Status("None", 0));
        std::set<std::string> shown;
        int menuWaits = 0;
        bool answered = false;
        HostSetKeyPollHook([&] {
            ScreenCopy screen = CaptureScreen();
            const Answer* visible = nullptr;
            for (const Answer& answer : answers)
                for (int row = 1; row <= screen.rows; ++row)
                    if (screen.Text(row, 1, screen.columns).find(answer.text) != std::string::npos) visible = &answer;
            if (visible != nullptr) {
                shown.insert(visible->text);
                if (!answered) HostPushKey(visible->key);
                answered = true;
                return;
            }
            if (screen.Text(1, 1, 7) != "S(tart)") return;
            // The menu waits: first for the click under test, then for the one on Q(uit).
            int column = ++menuWaits == 1 ? c.column : 66;
            if (menuWaits > 2) return;
            HostPushMouseEvent(1, column - 1, 0);
            HostPushMouseEvent(0, column - 1, 0);
        });
        PopUpAfterStart();
        EXPECT_EQ(menuWaits, 2) << "the menu came back after the click";
        std::set<std::string> expected;
        if (c.chosen != nullptr) expected.insert(c.chosen);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(PopupTest, AGraphicsScreenOnlyGetsABeep) {
    HostSetVideoMode(0x12, 80, 30);
    ScreenCopy before = CaptureScreen();
    PopUpAfterStart();
    ASSERT_EQ(HostBeeps().size(), 1u);
    EXPECT_EQ(HostBeeps()[0].hertz, 700);
    EXPECT_EQ(HostBeeps()[0].milliseconds, 100);
    EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR")) << "nothing else is done";
    EXPECT_TRUE(CaptureScreen() == before);
}

TEST_F(PopupTest, WithoutHeapForTheScreenItSaysSoAndGoesOn) {
    // Room for a message box, but not for the 4000 bytes of the screen.
    FarPtr room = HeapAlloc(2048);
    while (!IsNil(HeapAlloc(16))) {
    }
    HeapFree(room, 2048);
    ScreenWatch watch;
    Run("\rq");
    EXPECT_TRUE(watch.Saw("Not enough memory to save screen"));
    EXPECT_TRUE(HostFileExists("C:\\CLIENT.TBR")) << "the pop-up went on";
}

TEST_F(PopupTest, AFiftyRowScreenIsSavedAndRestoredWhole) {
    HostSetVideoMode(3, 80, 50);
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    ScreenWatch watch;
    Run("q");
    EXPECT_TRUE(CaptureScreen() == before);
}

TEST_F(PopupTest, TheStartPlaceIsUsedAndTheEntryPlaceComesBack) {
    HostWriteFile("C:\\WORK\\NOTE.TXT", {});
    HostWriteFile("C:\\TOOLS\\CHRONEX.EXE", {});
    HostSetProgramPath("C:\\TOOLS\\CHRONEX.EXE");
    ASSERT_EQ(ChangeDirectory("C:\\TOOLS"), 0);
    RecordStartPlace();
    ASSERT_EQ(ChangeDirectory("C:\\WORK"), 0);
    Run("q");
    EXPECT_TRUE(HostFileExists("C:\\TOOLS\\CLIENT.TBR")) << "data files sit beside the program";
    char path[65];
    GetCurrentDirectory(0, path);
    EXPECT_STREQ(path, "WORK");
}
// The exit code of a pop-up that ends the program; -1 when it returns instead.
int ExitCodeOfPopup() {
    try {
        PopUpAfterStart();
    } catch (const HostProgramExit& exit) {
        return exit.code;
    }
    return -1;
}

TEST_F(PopupTest, AnUnusableEntryOrStartDirectoryEndsTheProgramWithTheScreenPutBack) {
    struct Case { bool queryFails; const char* startDirectory; const char* message; } cases[] = {
        {true, "C:\\", "Can't save current directory, error: 15"},
        {false, "C:\\GONE", "Can't switch to Chronex's directory, error: 3"},
    };
    for (const Case& c : cases) {
        SetUp();
        FillScreenWithPattern();
        ScreenCopy before = CaptureScreen();
        if (c.queryFails) HostFailDirectoryQuery(15);
        Start.directory.Assign(c.startDirectory);
        ScreenWatch watch;
        HostPushKey(Enter);
        EXPECT_EQ(ExitCodeOfPopup(), 0) << c.message;
        EXPECT_TRUE(watch.Saw(c.message)) << c.message;
        EXPECT_TRUE(CaptureScreen() == before) << "ending inside the pop-up still puts the screen back";
    }
}

TEST_F(PopupTest, AnEntryDirectoryRemovedMeanwhileEndsTheProgramAtExit) {
    HostWriteFile("C:\\WORK\\NOTE.TXT", {});
    ASSERT_EQ(ChangeDirectory("C:\\WORK"), 0);
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();
    bool removed = false;
    std::string messages;
    HostSetKeyPollHook([&] {
        ScreenCopy screen = CaptureScreen();
        for (int row = 7; row <= 16; ++row) messages += screen.Text(row, 1, 80);
        if (removed) return;
        std::filesystem::remove_all(HostPath("C:\\WORK"));
        removed = true;
        HostPushKey('q');
        HostPushKey(Enter);
    });
    EXPECT_EQ(ExitCodeOfPopup(), 0);
    EXPECT_NE(messages.find("Can't switch back to default directory, error: 3"), std::string::npos);
    EXPECT_TRUE(CaptureScreen() == before) << "mouse, screen and cursor are still put back";
}

// A data file that is there but cannot be used is named in a message; the pop-up then returns
// to the interrupted program instead of ending it, and neither file is made anew or emptied.
TEST_F(PopupTest, AnUnusableDataFileIsNamedAndThePopupReturns) {
    const std::vector<uint8_t> names(28, 0x41);
    const std::vector<uint8_t> status = BytesOf(Status("Acme", 1));
    const std::vector<uint8_t> shortStatus(status.begin(), status.begin() + 30);
    enum class Make { File, Directory, ReadOnly };
    struct Case {
        const char* what;
        Make namesFile, statusFile;
        const std::vector<uint8_t>& statusBytes;
        const char* message;
    } cases[] = {
        {"a directory named Client.tbp", Make::Directory, Make::File, status,
         "Error opening Client.TBP file, error: 5"},
        {"a directory named Client.tbr", Make::File, Make::Directory, status,
         "Error opening Client.TBR file, error: 5"},
        {"a short Client.tbr that cannot be written", Make::File, Make::ReadOnly, shortStatus,
         "Error writing Client.TBR file, error: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostSetKernel(HostKernel::Real);   // DOSBox keeps no read-only attribute
        for (auto [make, path, bytes] : {std::tuple{c.namesFile, "C:\\CLIENT.TBP", &names},
                                          std::tuple{c.statusFile, "C:\\CLIENT.TBR", &c.statusBytes}}) {
            if (make == Make::Directory) {
                std::filesystem::create_directories(HostPath(path));
                continue;
            }
            HostWriteFile(path, *bytes);
            if (make == Make::ReadOnly) {
                ASSERT_EQ(FileSetAttributes(path, FileAttribute::ReadOnly), 0);
            }
        }
        const std::map<std::string, std::vector<uint8_t>> before = FilesOnC();
        FillScreenWithPattern();
        ScreenCopy screen = CaptureScreen();
        ScreenWatch watch;
        HostPushKey(Enter);
        EXPECT_EQ(ExitCodeOfPopup(), -1) << "the copy stays resident";
        EXPECT_TRUE(watch.Saw(c.message));
        EXPECT_FALSE(watch.Saw("S(tart) E(nd)")) << "no menu over files that cannot be used";
        EXPECT_EQ(FilesOnC(), before) << "nothing created, emptied or rewritten";
        EXPECT_TRUE(CaptureScreen() == screen);
    }
}

// A status file that is missing or short is written whole, with every field it held and the
// hot key the manager answers to; a short one is reported once as repaired.
TEST_F(PopupTest, AMissingOrShortStatusFileIsWrittenWholeWithTheKeyInForce) {
    constexpr uint16_t KeyInForce = 0x0C1E;
    StatusRecord running = Status("Acme", 1);
    running.hotKey = KeyInForce;
    const std::vector<uint8_t> whole = BytesOf(running);
    StatusRecord none = Status("None", 0);
    none.hotKey = KeyInForce;
    none.eventTime = 12 * 3600;                 // the simulated clock's moment
    none.eventDate = 155949;
    none.reserved = 0;
    StatusRecord repaired = running;
    repaired.reserved = 0;                       // not held whole: what memory holds
    const std::string Repaired = "Client.TBR was incomplete and has been repaired";
    struct Case {
        const char* what;
        int size;                                // -1: no file
        StatusRecord after;
        bool reported;
        const char* panel;
    } cases[] = {
        {"no file", -1, none, false, "Time stopped"},
        {"an empty file", 0, none, true, "Time stopped"},
        {"only part of the hot key", 1, none, true, "Time stopped"},
        {"one byte short", 38, repaired, true, "Time running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CurrentStatus = StatusRecord{};
        ASSERT_TRUE(DefinePopupOnStack(KeyInForce, ChronexPopup, MakeFar(0x2000, 0x8000)));
        if (c.size >= 0) HostWriteFile("C:\\CLIENT.TBR", std::vector<uint8_t>(whole.begin(), whole.begin() + c.size));
        int reports = 0;
        bool panelShown = false;
        HostSetKeyPollHook([&] {
            ScreenCopy screen = CaptureScreen();
            for (int row = 1; row <= screen.rows; ++row) {
                std::string text = screen.Text(row, 1, screen.columns);
                if (text.find(Repaired) != std::string::npos) {
                    ++reports;
                    HostPushKey(Enter);
                }
                if (text.find(c.panel) != std::string::npos) panelShown = true;
            }
            if (screen.Text(1, 1, 7) == "S(tart)") HostPushKey('q');
        });
        PopUpAfterStart();
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), BytesOf(c.after));
        EXPECT_EQ(reports, c.reported ? 1 : 0);
        EXPECT_TRUE(panelShown) << c.panel;
        // The next pop-up finds the whole record and has nothing to report.
        reports = 0;
        PopUpAfterStart();
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), BytesOf(c.after));
    }
}

// With the default record written under the key in force, H still moves the pop-up.
TEST_F(PopupTest, AfterTheDefaultRecordTheHotKeyCanStillBeChanged) {
    ASSERT_TRUE(DefinePopupOnStack(0x0C1E, ChronexPopup, MakeFar(0x2000, 0x8000)));
    HostSetShiftFlags(0x08);
    HostPushKey('h');
    HostPushKey(0x6800);   // Alt+F1
    HostPushKey('q');
    PopUpAfterStart();
    EXPECT_TRUE(HostBeeps().empty()) << "the new key is taken at once";
    std::vector<uint8_t> status = HostReadFile("C:\\CLIENT.TBR");
    ASSERT_EQ(status.size(), 39u);
    EXPECT_EQ(status[0] | status[1] << 8, 0x083B);
    EXPECT_EQ(PopupHotKey(ChronexPopup), 0x083B);
}

// Chronex started from C:\TOOLS while the user works on D: in D:\DATA, with C:\WORK current
// on C:. Whether the pop-up quits or the program ends inside it, both drives' current
// directories and the current drive come back.
TEST_F(PopupTest, BothDrivesComeBackWhenTheUserWorksOnAnotherDrive) {
    enum class End { Quit, StartDirectoryGone, EntryDirectoryGone };
    struct Case { const char* what; End end; int exitCode; const char* entryDirectory; } cases[] = {
        {"Q", End::Quit, -1, "DATA"},
        {"Chronex's directory removed", End::StartDirectoryGone, 0, "DATA"},
        {"the user's directory removed meanwhile", End::EntryDirectoryGone, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::string driveD = HostAddDrive('D');
        std::filesystem::create_directories(driveD + "/DATA");
        HostWriteFile("C:\\TOOLS\\CHRONEX.EXE", {});
        HostWriteFile("C:\\WORK\\NOTE.TXT", {});
        HostSetProgramPath("C:\\TOOLS\\CHRONEX.EXE");
        ASSERT_EQ(ChangeDirectory("C:\\TOOLS"), 0);
        RecordStartPlace();
        ASSERT_EQ(ChangeDirectory("C:\\WORK"), 0);
        SelectDrive(3);
        ASSERT_EQ(ChangeDirectory("\\DATA"), 0);
        if (c.end == End::StartDirectoryGone) std::filesystem::remove_all(HostPath("C:\\TOOLS"));
        bool quit = false;
        HostSetKeyPollHook([&] {
            if (quit) {
                HostPushKey(Enter);   // a message before the end
                return;
            }
            quit = true;
            if (c.end == End::EntryDirectoryGone) std::filesystem::remove_all(driveD + "/DATA");
            HostPushKey('q');
        });
        EXPECT_EQ(ExitCodeOfPopup(), c.exitCode);
        if (c.end != End::StartDirectoryGone) {
            EXPECT_TRUE(HostFileExists("C:\\TOOLS\\CLIENT.TBR"));
        }
        EXPECT_EQ(GetCurrentDrive(), 3);
        char path[65];
        if (c.entryDirectory != nullptr) {
            ASSERT_EQ(GetCurrentDirectory(0, path), 0);
            EXPECT_STREQ(path, c.entryDirectory);
        }
        ASSERT_EQ(GetCurrentDirectory(3, path), 0);
        EXPECT_STREQ(path, "WORK") << "C:'s own directory";
    }
}
}  // namespace
