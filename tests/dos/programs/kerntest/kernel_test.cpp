// Test program for the resident manager: installs a pop-up on Alt+F1 that shows a line and
// waits for a key; "/U" unloads the resident copy. Prints what happened.
#include "platform/dos_system.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "platform/interrupt.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/registry.h"

namespace {
constexpr uint16_t AltF1 = 0x083B;
int popups = 0;

void Print(const String255& line) {
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
}

ModuleName TestName() {
    ModuleName name;
    name.Assign("KERNTEST");
    return name;
}

void ShowLine(const String255& text) {
    for (int i = 0; i < 80; ++i)
        FarWrite16(MakeFar(0xB800, uint16_t(i * 2)), uint16_t(0x4F00 | uint8_t(i < text.Length() ? text.text[i] : ' ')));
}

// The interrupt-enable register of COM1, as the pop-up sees it.
uint8_t SerialInterruptEnable() {
    uint16_t base = FarRead16(MakeFar(0x40, 0));
    if (base == 0) return 0;
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(uint16_t(base + 1)));
    return value;
}

void Popup() {
    ++popups;
    String255 line;
    line.Assign("Kernel test pop-up ");
    line.AppendDecimal(popups);
    line.Append(ReadKernel<uint8_t>(BlockField(offsetof(ManagerBlock, emsChosen))) ? " EMS" : " disk");
    line.Append(" COM1 IER ");
    line.AppendDecimal(SerialInterruptEnable());
    line.Append(" - press a key");
    ShowLine(line);
    uint16_t key = ReadKeyWord();
    line.Assign("Kernel test pop-up done, key ");
    line.AppendDecimal(key);
    ShowLine(line);
    // Ending inside the pop-up unloads the copy, or switches it off when it cannot unload.
    if ((key & 0xFF) == 'x') ExitProgram(0);
}

int Unload() {
    FarPtr record = FindModule(TestName());
    if (IsNil(record)) {
        WriteStandardOutput("KERNTEST not loaded\r\n");
        return 0;
    }
    RestoreHooks();
    bool unloaded = UnloadResidentCopy(record) == UnloadOutcome::Unloaded;
    String255 line;
    line.Assign("KERNTEST unload result ");
    line.AppendDecimal(unloaded ? 1 : 0);
    line.Append("\r\n");
    Print(line);
    return 0;
}
}  // namespace

int ProgramMain() {
    StartManager();
    char argument[16];
    Argument(1, argument, sizeof argument);
    if (argument[0] == '/' && (argument[1] == 'u' || argument[1] == 'U')) return Unload();
    if (ModuleInstalled(TestName())) {
        WriteStandardOutput("KERNTEST already installed\r\n");
        return 1;
    }
    if (!DefinePopup(AltF1, Popup)) {
        WriteStandardOutput("KERNTEST cannot define the pop-up\r\n");
        return 0;
    }
    EnablePopups();
    RegisterModule(TestName());
    String255 line;
    line.Assign("KERNTEST going resident, kernel ");
    line.AppendDecimal(int32_t(KernelParas()) * 16);
    line.Append(" bytes\r\n");
    Print(line);
    GoResident(uint16_t(MinKeepParas() + 4000), 0, "C:\\KERNT1.$$$", "C:\\KERNT2.$$$");
    WriteStandardOutput("KERNTEST could not go resident\r\n");
    return 0;
}
