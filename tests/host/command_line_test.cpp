// Start-up from the DOS prompt: options, the hot key read from the status file, the mouse
// buffer, and the announcement before going resident.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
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

TEST_F(CommandLineTest, OptionsAreReportedOrUnloadAndEndWithZero) {
    // The longest box holds 71 characters: a long option is shown as far as it fits.
    const std::string longOption = "/" + std::string(69, 'q');
    struct Case { std::vector<std::string> arguments; std::string message; } cases[] = {
        {{"/x"}, "Unknown option /X"},
        {{"report.txt", "/U"}, "Unknown option REPORT.TXT"},
        {{longOption}, "Unknown option /" + std::string(55, 'Q')},
        {{"/" + std::string(55, 'q')}, "Unknown option /" + std::string(55, 'Q')},
        {{"/u"}, "Chronex not loaded, so it cannot be unloaded"},
        {{"/U", "extra"}, "Chronex not loaded, so it cannot be unloaded"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.arguments), 0) << c.message;
        EXPECT_TRUE(Shown(c.message)) << c.message;
        EXPECT_EQ(HostStandardOutput(), "") << c.message;
        EXPECT_FALSE(HostFileExists("C:\\CLIENT.TBR"));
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
