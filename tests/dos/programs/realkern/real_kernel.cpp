// A stand-in for a real DOS kernel's console waits over DOSBox's DOS (see console_waits.S):
//   REALKERN            hooks int 16h and int 21h and stays resident; load it after the
//                       program under test, so that its int 16h hook is the first to run
//   REALKERN COPY name  copies the console to the file through handle reads until a line
//                       holds ^Z, as COPY CON does on a real kernel (DOSBox's shell does its
//                       own COPY without calling DOS)
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], RealKernelInt16[], RealKernelOld16[], RealKernelInt21[],
    RealKernelOld21[], RealKernelInDos[];
}

namespace {
constexpr char EndOfFile = 0x1A;

FarPtr InKernel(const char* symbol) {
    return MakeFar(DosLoadSegment, uint16_t(reinterpret_cast<uintptr_t>(symbol)));
}

void Hook(uint8_t vector, const char* handler, const char* oldHandler) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    FarWrite32(InKernel(oldHandler), uint32_t(r.es) << 16 | r.bx());
    r = NewRegisters(uint16_t(0x2500 | vector));
    r.ds = DosLoadSegment;
    r.edx = InKernel(handler).offset;
    CallInterrupt(0x21, r);
}

int Install() {
    Registers r = NewRegisters(0x3400);
    CallInterrupt(0x21, r);
    FarWrite32(InKernel(RealKernelInDos), uint32_t(r.es) << 16 | r.bx());
    Hook(0x16, RealKernelInt16, RealKernelOld16);
    Hook(0x21, RealKernelInt21, RealKernelOld21);
    WriteStandardOutput("REALKERN console waits as on a real kernel\r\n");
    r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + InKernel(__kernel_paras).offset - ProgramSegmentPrefix());
    CallInterrupt(0x21, r);
    return 1;
}

int CopyConsole(const char* name) {
    FileHandle console, file;
    if (FileOpen("CON", OpenMode::Read, console) != 0 || FileCreate(name, 0, file) != 0) {
        WriteStandardOutput("REALKERN cannot open CON or the file\r\n");
        return 1;
    }
    char line[128];
    bool end = false;
    while (!end) {
        uint16_t read = 0, written = 0;
        if (FileRead(console, line, sizeof line, read) != 0 || read == 0) break;
        for (uint16_t i = 0; i < read; ++i)
            if (line[i] == EndOfFile) {
                read = i;
                end = true;
            }
        FileWrite(file, line, read, written);
    }
    FileClose(file);
    FileClose(console);
    WriteStandardOutput("REALKERN copied\r\n");
    return 0;
}
}  // namespace

int ProgramMain() {
    char mode[16], name[80];
    Argument(1, mode, sizeof mode);
    String255 m;
    m.Assign(mode);
    if (m.Equals("COPY") && Argument(2, name, sizeof name) > 0) return CopyConsole(name);
    return Install();
}
