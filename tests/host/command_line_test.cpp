// Start-up from the DOS prompt: options, the hot key read from the status file, the mouse
// buffer, and the announcement before going resident.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "screen_test_support.h"
#include "shell/command_line.h"
#include "shell/start_state.h"

namespace {
constexpr uint16_t Enter = 0x1C0D;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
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
    void WriteHotKey(uint16_t hotKey) {
        std::vector<uint8_t> record(39, 0);
        record[0] = uint8_t(hotKey);
        record[1] = uint8_t(hotKey >> 8);
        HostWriteFile("C:\\CLIENT.TBR", record);
    }
    std::set<std::string> messages;
};

TEST_F(CommandLineTest, OptionsAreReportedOrUnloadAndEndWithZero) {
    struct Case { std::vector<std::string> arguments; const char* message; } cases[] = {
        {{"/x"}, "Unknown option /X"},
        {{"report.txt", "/U"}, "Unknown option REPORT.TXT"},
        {{"/u"}, "Chronex not loaded, so it cannot be unloaded"},
        {{"/U", "extra"}, "Chronex not loaded, so it cannot be unloaded"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(Run(c.arguments), 0);
        EXPECT_TRUE(Shown(c.message)) << c.message;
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

TEST_F(CommandLineTest, AnUnusableStoredHotKeyCannotBeDefined) {
    for (uint16_t hotKey : {uint16_t(0x0A00), uint16_t(0x0A59)}) {
        SetUp();
        WriteHotKey(hotKey);
        EXPECT_EQ(Run({}), 0);
        EXPECT_TRUE(Shown("Error defining popup procedure"));
        EXPECT_FALSE(Shown("Going resident, Hotkey <Alt><LtShift><T>"));
    }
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
    struct Case { uint16_t stateSize; bool usable; } cases[] = {{998, true}, {999, false}, {0, false}};
    for (const Case& c : cases) {
        SetUp();
        HostSetMousePresent(true, c.stateSize);
        KitStartUp();
        Run({});
        EXPECT_EQ(Shown("This mouse driver does not support TSR functions"), !c.usable) << c.stateSize;
        EXPECT_EQ(KitMouseAvailable(), c.usable);
        EXPECT_EQ(Start.mouseStateBytes, c.usable ? c.stateSize + 2 : 0);
    }
}
}  // namespace
