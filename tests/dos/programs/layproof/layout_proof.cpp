// Proves the memory layout: goes resident keeping only PSP + kernel, swaps the rest to a file,
// and on Alt+F1 brings it back, runs C++ from it and swaps it out again.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[];
extern char ProofInt16[], ProofOldInt16[], ProofPsp[], ProofSwapSegment[], ProofSwapBytes[];
extern char ProofImageDs[], ProofImageSp[], ProofPopupEntry[], ProofImageName[], ProofWorkName[];
extern char ProofSwapErrors[];
void ProofPopupThunk();
void ProofPopup();
}

namespace {
constexpr const char* ImageName = "C:\\PROOF1.$$$";
constexpr const char* WorkName = "C:\\PROOF2.$$$";
constexpr uint16_t PopupStackBytes = 2048;

uint16_t popupCount = 0;     // lives in the swapped image: it counts only if the image survives
char popupStack[PopupStackBytes];

uint16_t KernelSegment() { return DosLoadSegment; }
FarPtr InKernel(const char* symbol) { return MakeFar(KernelSegment(), uint16_t(reinterpret_cast<uintptr_t>(symbol))); }
uint16_t CodeOffset(void (*function)()) { return uint16_t(reinterpret_cast<uintptr_t>(function)); }
uint16_t CodeSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}
uint16_t StackSegment() {
    uint16_t ss;
    asm volatile("movw %%ss, %0" : "=r"(ss));
    return ss;
}

void WriteScreen(int row, const String255& text) {
    for (int i = 0; i < text.Length() && i < 80; ++i)
        FarWrite16(MakeFar(0xB800, uint16_t((row * 80 + i) * 2)), uint16_t(0x1F00 | uint8_t(text.text[i])));
}

void WriteFile(const char* name, const String255& text) {
    FileHandle handle;
    uint16_t written;
    if (FileCreate(name, 0, handle) != 0) return;
    FileWrite(handle, text.text, uint16_t(text.Length()), written);
    FileClose(handle);
}

bool WriteImage(uint16_t segment, uint32_t bytes) {
    FileHandle handle;
    if (FileCreate(ImageName, 0, handle) != 0) return false;
    bool ok = true;
    while (ok && bytes > 0) {
        uint16_t unit = bytes > 0x8000 ? 0x8000 : uint16_t(bytes);
        uint16_t written;
        ok = FileWriteFar(handle, MakeFar(segment, 0), unit, written) == 0 && written == unit;
        bytes -= unit;
        segment = uint16_t(segment + 0x800);
    }
    return FileClose(handle) == 0 && ok;
}

void CopyName(const char* name, const char* symbol) {
    FarPtr target = InKernel(symbol);
    for (uint16_t i = 0;; ++i) {
        FarWrite8(FarAdvance(target, i), uint8_t(name[i]));
        if (name[i] == 0) break;
    }
}
}  // namespace

extern "C" void ProofPopup() {
    ++popupCount;
    String255 line;
    line.Assign("Layout proof pop-up ");
    line.AppendDecimal(popupCount);
    uint16_t ds = NearDataSegment();
    line.Append(StackSegment() == ds ? " SS=DS" : " SS<>DS");
    line.Append(" errors ");
    line.AppendDecimal(FarRead16(InKernel(ProofSwapErrors)));
    WriteScreen(0, line);
}

int ProgramMain() {
    uint16_t psp = ProgramSegmentPrefix();
    uint16_t kernelParas = uint16_t(reinterpret_cast<uintptr_t>(__kernel_paras));
    uint16_t keepParas = uint16_t(KernelSegment() + kernelParas - psp);
    uint16_t swapSegment = uint16_t(KernelSegment() + kernelParas);
    uint32_t swapBytes = uint32_t(HeapTopSegment() - swapSegment) * 16;

    String255 report;
    report.Assign("Kept ");
    report.AppendDecimal(keepParas);
    report.Append(" paragraphs (");
    report.AppendDecimal(int32_t(keepParas) * 16);
    report.Append(" bytes), swapped ");
    report.AppendDecimal(int32_t(swapBytes));
    report.Append(" bytes\r\n");
    WriteFile("C:\\PROOF.TXT", report);

    FarWrite16(InKernel(ProofPsp), psp);
    FarWrite16(InKernel(ProofSwapSegment), swapSegment);
    FarWrite32(InKernel(ProofSwapBytes), swapBytes);
    FarWrite16(InKernel(ProofImageDs), NearDataSegment());
    FarWrite32(InKernel(ProofImageSp), uint32_t(reinterpret_cast<uintptr_t>(popupStack + PopupStackBytes)));
    FarWrite32(InKernel(ProofPopupEntry), uint32_t(CodeSegment()) << 16 | CodeOffset(&ProofPopupThunk));
    CopyName(ImageName, ProofImageName);
    CopyName(WorkName, ProofWorkName);

    if (!WriteImage(swapSegment, swapBytes)) {
        WriteStandardOutput("Layout proof: cannot write the image\r\n");
        return 1;
    }

    Registers r = NewRegisters(0x3516);
    CallInterrupt(0x21, r);
    FarWrite32(InKernel(ProofOldInt16), uint32_t(r.es) << 16 | r.bx());
    r = NewRegisters(0x2516);
    r.ds = KernelSegment();
    r.edx = uint16_t(reinterpret_cast<uintptr_t>(ProofInt16));
    CallInterrupt(0x21, r);

    // The environment goes back to DOS too: only PSP and kernel stay.
    r = NewRegisters(0x4900);
    r.es = FarRead16(MakeFar(psp, 0x2C));
    CallInterrupt(0x21, r);
    FarWrite16(MakeFar(psp, 0x2C), 0);

    WriteStandardOutput("Layout proof resident, Alt+F1 pops up\r\n");
    r = NewRegisters(0x3100);
    r.edx = keepParas;
    CallInterrupt(0x21, r);
    return 1;
}
