// Start-up from the DOS prompt: options, the hot key read from the status file, the mouse
// buffer, and the announcement before going resident.
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "platform/far_pointer.h"
#include "resident/module_record.h"
#include "resident/registry.h"
#include "resident/manager.h"
#include "screen_test_support.h"
#include "shell/command_line.h"
#include "shell/popup.h"
#include "shell/start_state.h"

namespace {
constexpr uint16_t Enter = 0x1C0D;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        messages.clear();
        HostSetKeyPollHook([this] {
            ScreenCopy screen = CaptureScreen();
            for (int row = 7; row <= 16; ++row) {
                std::string text = screen.Text(row, 1, 80);
                size_t first = text.find_first_not_of(" \xB3");
                size_t last = text.find_last_not_of(" \xB3");
                if (first != std::string::npos && text.find("Ok") == std::string::npos)
                    messages.insert(text.substr(first, last - first + 1));
            }
        });
    }
    // Runs the command line, confirming every message box with Enter.
    int Run(std::vector<std::string> arguments) {
        HostSetArguments(arguments);
        for (int i = 0; i < 8; ++i) HostPushKey(Enter);
        return RunCommandLine();
    }
    bool Shown(const std::string& message) const { return messages.count(message) != 0; }
    // A status record whose bytes after the hot key all differ, so that a rewrite that
    // touches anything else shows.
    std::vector<uint8_t> WriteHotKey(uint16_t hotKey) {
        std::vector<uint8_t> file(39);
        for (size_t i = 2; i < file.size(); ++i) file[i] = uint8_t(0x80 + i);
        file[2] = 4;   // the name's length byte within its capacity
        file[0] = uint8_t(hotKey);
        file[1] = uint8_t(hotKey >> 8);
        HostWriteFile("C:\\CLIENT.TBR", file);
        return file;
    }
    std::set<std::string> messages;
};

// Every argument is read: an unknown, repeated or conflicting option, or an argument nothing
// takes, is refused with one line that points to /?, no box, and exit code 2, and nothing runs.
TEST_F(CommandLineTest, ARefusedCommandLineGivesOneLineAndExitTwo) {
    const std::string help = ". CHRONEX /? lists the options";
    const std::string longOption = "/" + std::string(120, 'q');
    struct Case { std::vector<std::string> arguments; std::string line; } cases[] = {
        {{"/x"}, "Unknown option /X"},
        {{"report.txt", "/U"}, "Unknown option REPORT.TXT"},
        {{"/U", "/x"}, "Unknown option /X"},
        {{"/Q", "/Qx"}, "Unknown option /QX"},
        {{longOption}, "Unknown option /" + std::string(120, 'Q')},
        {{"/q", "/Q"}, "Option /Q given twice"},
        {{"/Q/q"}, "Option /Q given twice"},
        {{"/U/x"}, "Unknown option /X"},
        {{"/S/Q"}, "/Q cannot be combined with /S"},
        {{"/"}, "Unknown option /"},
        {{"/U", "/q", "/u"}, "Option /U given twice"},
        {{"/S", "/U"}, "/U cannot be combined with /S"},
        {{"/U", "/E", "OUT.CSV"}, "/E cannot be combined with /U"},
        {{"/Q", "/S"}, "/Q cannot be combined with /S"},
        {{"/E", "OUT.CSV", "/Q"}, "/Q cannot be combined with /E"},
        {{"/?", "/Q"}, "/Q cannot be combined with /?"},
        {{"/Q", "extra"}, "Unknown option EXTRA"},
        {{"/U", "extra"}, "Too many arguments for /U: EXTRA"},
        {{"/S", "now"}, "Too many arguments for /S: NOW"},
        {{"/?", "more"}, "Too many arguments for /?: MORE"},
        {{"/I", "A.CSV", "B.CSV"}, "Too many arguments for /I: B.CSV"},
        {{"/I", "A.CSV", "/E", "B.CSV"}, "/E cannot be combined with /I"},
        {{"/S", "/I", "A.CSV"}, "/I cannot be combined with /S"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.arguments), 2) << c.line;
        EXPECT_EQ(HostStandardOutput(), c.line + help + "\r\n");
        EXPECT_TRUE(messages.empty()) << c.line << ": no box";
        EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR"));
        EXPECT_FALSE(HostFileExists("C:\\OUT.CSV"));
    }
}

TEST_F(CommandLineTest, UnloadWithoutACopyShowsABoxAndEndsWithZero) {
    for (auto arguments : {std::vector<std::string>{"/u"}, std::vector<std::string>{"/U"}}) {
        SetUp();
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_TRUE(Shown("Chronex not loaded, so it cannot be unloaded"));
        EXPECT_EQ(HostStandardOutput(), "");
    }
}

// The usage screen lists every option on a line of its own, within 80 columns.
TEST_F(CommandLineTest, QuestionMarkListsTheOptionsOnStandardOutput) {
    EXPECT_EQ(Run({"/?"}), 0);
    EXPECT_TRUE(messages.empty());
    std::string text = HostStandardOutput();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(lines.front().rfind("Chronex 1.0", 0), 0u) << lines.front();
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    for (const char* option : {"/Q", "/U", "/S", "/E file [from [to]]", "/I file", "/?"}) {
        int found = 0;
        for (const std::string& line : lines)
            if (line.rfind(std::string("  ") + option + " ", 0) == 0) ++found;
        EXPECT_EQ(found, 1) << option << " has a line of its own";
    }
    EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR"));
}

// Options combine in any order: "/Q /U" unloads as "/U /Q" does, quietly.
TEST_F(CommandLineTest, QuietUnloadSaysOneLineAndItsExitCode) {
    for (auto arguments : {std::vector<std::string>{"/U", "/Q"}, std::vector<std::string>{"/q", "/u"},
                           std::vector<std::string>{"/u/q"}}) {
        SetUp();
        EXPECT_EQ(Run(arguments), 1) << "not resident";
        EXPECT_EQ(HostStandardOutput(), "Chronex not loaded, so it cannot be unloaded\r\n");
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(CommandLineTest, InstallingAnnouncesTheHotKeyFromTheStatusFileOrTheDefault) {
    HostSetInterruptHandler(0x21, [](Registers& r) {   // a disk with room for the swap files
        if (r.ah() == 0x36) r.eax = 1, r.ecx = 512, r.ebx = 0xFFFF;
    });
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><LtShift><T>"));
    EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR")) << "installing creates no data file";
    // Going resident needs DOS's terminate-and-stay-resident: the simulation has none.
    EXPECT_TRUE(Shown("Error going resident"));

    SetUp();
    WriteHotKey(0x083B);
    Run({});
    EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><F1>"));
}

// DOS keeps the copy with function 31h, which never returns: here it ends the run, so that a
// test sees what was written before it and the exit code DOS got.
int GoesResident(std::function<int()> run) {
    HostSetInterruptHandler(0x21, [](Registers& r) {
        if (r.ah() == 0x36) r.eax = 1, r.ecx = 512, r.ebx = 0xFFFF;   // room for the swap files
        if (r.ah() == 0x31) throw HostProgramExit{r.al()};
    });
    try {
        run();
    } catch (const HostProgramExit& exit) {
        return exit.code;
    }
    return -1;
}

// /Q installs without a box: each message is a line, the copy says it is resident only as
// DOS keeps it, and the exit code tells a batch file how it went.
TEST_F(CommandLineTest, QuietInstallTurnsEveryBoxIntoALine) {
    const std::string resident = "Chronex 1.0 resident, hot key <Alt><LtShift><T>\r\n";
    EXPECT_EQ(GoesResident([this] { return Run({"/q"}); }), 0);
    EXPECT_EQ(HostStandardOutput(), resident);
    EXPECT_TRUE(messages.empty());

    SetUp();
    WriteHotKey(0x0014);
    EXPECT_EQ(GoesResident([this] { return Run({"/Q"}); }), 0);
    EXPECT_EQ(HostStandardOutput(), "Stored hot key not usable, using <Alt><LtShift><T>\r\n" + resident);
    EXPECT_TRUE(messages.empty());

    SetUp();
    HostSetMousePresent(true, 0);
    KitStartUp();
    EXPECT_EQ(GoesResident([this] { return Run({"/Q"}); }), 0);
    EXPECT_EQ(HostStandardOutput(), "This mouse driver does not support TSR functions\r\n" + resident);

    SetUp();
    WriteHotKey(0x083B);
    EXPECT_EQ(GoesResident([this] { return Run({"/Q"}); }), 0);
    EXPECT_EQ(HostStandardOutput(), "Chronex 1.0 resident, hot key <Alt><F1>\r\n");
}

TEST_F(CommandLineTest, QuietInstallThatFailsSaysWhyAndEndsWithTwo) {
    struct Case { std::function<void()> before; std::string lines; } cases[] = {
        {[] {}, "Error going resident: drive C: needs "},   // no room for the swap files
        {[this] { WriteHotKey(0x0A00); }, "Error defining popup procedure\r\n"},
        {[this] { WriteHotKey(0x083B); HostFailFileOperation(2, 5); },
         "Can't open file Client.TBR\r\nError defining popup procedure\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.before();
        EXPECT_EQ(Run({"/Q"}), 2) << c.lines;
        const std::string output = HostStandardOutput();
        EXPECT_EQ(output.rfind(c.lines, 0), 0u) << output;
        EXPECT_EQ(output.find("resident, hot key"), std::string::npos) << output;
        EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
        EXPECT_TRUE(messages.empty()) << c.lines;
        // Without /Q the same failure ends with 0, as it always did.
        SetUp();
        c.before();
        EXPECT_EQ(Run({}), 0) << c.lines;
        EXPECT_EQ(HostStandardOutput(), "") << c.lines;
    }
}

// A first image that cannot be stored ends the program in the manager: quiet, with 2, so that a
// batch file does not read it as "already installed".
TEST_F(CommandLineTest, AFirstImageThatCannotBeStoredEndsAQuietInstallWithTwo) {
    const std::string line = "Error attempting to swap memory - program aborting\r\n";
    for (bool quiet : {true, false}) {
        SetUp();
        HostSetEms(false);
        HostFailFileNamed("C:\\CHRONEX1.$$$", 5, 2);   // its creation, after the test for an old one
        std::vector<std::string> arguments;
        if (quiet) arguments.push_back("/Q");
        EXPECT_EQ(GoesResident([&] { return Run(arguments); }), quiet ? 2 : 1);
        const std::string output = HostStandardOutput();
        ASSERT_GE(output.size(), line.size());
        EXPECT_EQ(output.substr(output.size() - line.size()), line);
        EXPECT_EQ(output.find("resident, hot key"), std::string::npos) << output;
    }
}

// A copy already registered: installing says so with exit code 1, with /Q or without; /U /Q
// that cannot unload it ends with 2.
TEST_F(CommandLineTest, AResidentCopyIsReportedByExitCode) {
    auto placeCopy = [] {
        FarPtr record = MakeFar(0x5000, 0x10), nameField = MakeFar(0x5000, 0x40);
        ModuleName stored;
        stored.Assign(ChronexModuleName);
        FarCopyOut(nameField, &stored, sizeof stored);
        ModuleRecord r{};
        r.name = nameField;
        r.version = ModuleRecordVersion;
        FarCopyOut(record, &r, sizeof r);
        HostSetInterruptHandler(0x16, [record](Registers& regs) {
            if (regs.ax() != 0xF0F0) return;
            regs.eax = 0x0F0F;
            regs.es = record.segment;
            regs.edi = record.offset;
        });
    };
    placeCopy();
    EXPECT_EQ(Run({"/Q"}), 1);
    EXPECT_EQ(HostStandardOutput(), "Chronex already installed\r\n");
    EXPECT_TRUE(messages.empty());
    SetUp();
    placeCopy();
    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(Shown("Chronex already installed"));
    SetUp();
    placeCopy();
    EXPECT_EQ(Run({"/U", "/Q"}), 2) << "a record in no copy laid out as Chronex lays itself out";
    EXPECT_EQ(HostStandardOutput(), "Unable to unload Chronex\r\n");
    SetUp();
    placeCopy();
    EXPECT_EQ(Run({"/U"}), 0);
    EXPECT_TRUE(Shown("Unable to unload Chronex"));
}

// A stored key the user could not press as intended gives way to the default: in the manager,
// in the announcement, and in the file, whose other bytes stay as they were.
TEST_F(CommandLineTest, AnUnusableStoredHotKeyFallsBackToTheDefaultAndIsRewritten) {
    const std::string fallback = "Stored hot key not usable, using <Alt><LtShift><T>";
    struct Case { uint16_t stored; const char* what; } cases[] = {
        {0xF814, "shift bits above 0Fh: announced as <Alt><T>, never pressable"},
        {0x1A14, "one bit above 0Fh beside Alt and left Shift"},
        {0x0014, "no shift bit: every typed t would pop up"},
        {0x003B, "no shift bit on F1"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<uint8_t> file = WriteHotKey(c.stored);
        EXPECT_EQ(Run({}), 0) << c.what;
        EXPECT_TRUE(Shown(fallback)) << c.what;
        EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><LtShift><T>")) << c.what;
        EXPECT_FALSE(Shown("Error defining popup procedure")) << c.what;
        EXPECT_EQ(Start.hotKey, 0x0A14) << c.what;
        EXPECT_EQ(PopupHotKey(ChronexPopup), 0x0A14) << c.what;
        file[0] = 0x14;
        file[1] = 0x0A;
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), file) << c.what;
    }

    // Keys at the edges of what may be pressed are kept, and the file is not touched.
    for (uint16_t stored : {uint16_t(0x0101), uint16_t(0x0F58), uint16_t(0x0402)}) {
        SetUp();
        std::vector<uint8_t> file = WriteHotKey(stored);
        Run({});
        EXPECT_FALSE(Shown(fallback)) << std::hex << stored;
        EXPECT_EQ(PopupHotKey(ChronexPopup), stored) << std::hex << stored;
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), file) << std::hex << stored;
    }
}

// The manager refuses these itself: no fallback hides a key outside the keyboard.
TEST_F(CommandLineTest, AStoredKeyOutsideTheScanCodesCannotBeDefined) {
    for (uint16_t hotKey : {uint16_t(0x0A00), uint16_t(0x0A59), uint16_t(0x0000), uint16_t(0xF8FF)}) {
        SetUp();
        std::vector<uint8_t> file = WriteHotKey(hotKey);
        EXPECT_EQ(Run({}), 0);
        EXPECT_TRUE(Shown("Error defining popup procedure")) << std::hex << hotKey;
        EXPECT_FALSE(Shown("Going resident, Hotkey <Alt><LtShift><T>")) << std::hex << hotKey;
        EXPECT_FALSE(Shown("Stored hot key not usable, using <Alt><LtShift><T>")) << std::hex << hotKey;
        EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), file) << std::hex << hotKey;
    }
}

// A read-only status file (a real kernel refuses to write it) keeps its unusable key; the copy
// still installs on the default and the next start falls back again.
TEST_F(CommandLineTest, AnUnusableKeyInAReadOnlyStatusFileStillFallsBack) {
    HostSetKernel(HostKernel::Real);
    std::vector<uint8_t> file = WriteHotKey(0xF814);
    ASSERT_EQ(FileSetAttributes("C:\\CLIENT.TBR", FileAttribute::ReadOnly), 0);
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Shown("Stored hot key not usable, using <Alt><LtShift><T>"));
    EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><LtShift><T>"));
    EXPECT_EQ(PopupHotKey(ChronexPopup), 0x0A14);
    EXPECT_EQ(HostReadFile("C:\\CLIENT.TBR"), file);
}

TEST_F(CommandLineTest, AStatusFileThatCannotBeOpenedLeavesNoHotKey) {
    WriteHotKey(0x083B);
    HostFailFileOperation(2, 5);   // the attribute test passes, the open is refused
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Shown("Can't open file Client.TBR"));
    EXPECT_TRUE(Shown("Error defining popup procedure"));
}

TEST_F(CommandLineTest, ADirectoryOrAShortFileNamedClientTbrMeansTheDefault) {
    HostWriteFile("C:\\CLIENT.TBR\\INSIDE", {});
    Run({});
    EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><LtShift><T>"));
    SetUp();
    HostWriteFile("C:\\CLIENT.TBR", std::vector<uint8_t>(10, 0x3B));
    Run({});
    EXPECT_TRUE(Shown("Going resident, Hotkey <Alt><LtShift><T>"));
}

TEST_F(CommandLineTest, TheMouseBufferHoldsAtMostAThousandBytes) {
    // FFFFh and FFFEh bytes plus the extra word must not wrap round to a tiny buffer.
    struct Case { uint16_t stateSize; bool usable; } cases[] = {
        {998, true}, {999, false}, {0, false}, {0xFFFF, false}, {0xFFFE, false},
    };
    for (const Case& c : cases) {
        SetUp();
        HostSetMousePresent(true, c.stateSize);
        KitStartUp();
        const uint32_t heapBefore = HeapLargestFree();
        Run({});
        if (!c.usable) {
            EXPECT_EQ(HeapLargestFree(), heapBefore) << c.stateSize << ": nothing was set aside";
        }
        EXPECT_EQ(Shown("This mouse driver does not support TSR functions"), !c.usable) << c.stateSize;
        EXPECT_EQ(KitMouseAvailable(), c.usable);
        EXPECT_EQ(Start.mouseStateBytes, c.usable ? c.stateSize + 2 : 0);
    }
}
}  // namespace
