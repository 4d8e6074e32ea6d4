// Test fixture for the handlers a pop-up runs with. Loaded before the program under test, it
// stays in memory below it while the program pops up (see probe_hook.S):
//   VECPROBE            records vectors 1Bh, 23h and 24h as they are now (the shell's), hooks
//                       int 21h and stays resident
//   VECPROBE SHOW file  writes one line each to the file: "shell" and the three vectors at
//                       install, "now" and those in force, "chronex" and the resident copy's
//                       kernel segment (0000 when none), and "open", the name and the vectors
//                       at each open or create since the last SHOW, which starts the log again;
//                       "answers" and the critical-error answers so far, "breaks" and the
//                       Ctrl-C outcomes so far (see probe_hook.S);
//                       the last line is "end"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "resident/module_record.h"
#include "resident/registry.h"

extern "C" {
extern uint16_t DosLoadSegment;
extern char __kernel_paras[], ProbeInt21[], ProbeOld21[], ProbeCount[], ProbeLog[], ProbeShell[], ProbeAnswers[], ProbeBreaks[];
}

namespace {
constexpr int Entries = 24, NameBytes = 24, EntryBytes = NameBytes + 12;
constexpr uint8_t Watched[] = {0x1B, 0x23, 0x24};
using Line = PString<200>;

uint16_t Offset(const char* symbol) { return uint16_t(reinterpret_cast<uintptr_t>(symbol)); }

void AppendHex(Line& line, uint16_t value, int digits = 4) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) line.Append("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

// " 1B=SSSS:OOOO 23=SSSS:OOOO 24=SSSS:OOOO" from the three far pointers, offset first.
void AppendVectors(Line& line, const uint8_t* vectors) {
    for (int i = 0; i < 3; ++i) {
        const uint8_t* v = vectors + i * 4;
        line.Append(' ');
        AppendHex(line, Watched[i], 2);
        line.Append('=');
        AppendHex(line, uint16_t(v[2] | v[3] << 8));
        line.Append(':');
        AppendHex(line, uint16_t(v[0] | v[1] << 8));
    }
}

int Install() {
    FarPtr kernel = MakeFar(DosLoadSegment, 0);
    for (int i = 0; i < 3; ++i)
        FarCopy(FarAdvance(kernel, uint16_t(Offset(ProbeShell) + i * 4)), MakeFar(0, uint16_t(Watched[i] * 4)), 4);
    Registers r = NewRegisters(0x3521);
    CallInterrupt(0x21, r);
    FarWrite16(FarAdvance(kernel, Offset(ProbeOld21)), r.bx());
    FarWrite16(FarAdvance(kernel, uint16_t(Offset(ProbeOld21) + 2)), r.es);
    r = NewRegisters(0x2521);
    r.ds = DosLoadSegment;
    r.edx = Offset(ProbeInt21);
    CallInterrupt(0x21, r);
    WriteStandardOutput("VECPROBE installed\r\n");
    r = NewRegisters(0x3100);
    r.edx = uint16_t(DosLoadSegment + Offset(__kernel_paras) - ProgramSegmentPrefix());
    CallInterrupt(0x21, r);
    return 1;
}

void WriteLine(FileHandle file, Line& line) {
    line.Append("\r\n");
    char text[201];
    line.CopyTo(text);
    uint16_t written;
    FileWrite(file, text, uint16_t(line.Length()), written);
}

int Show(const char* name) {
    Registers r = NewRegisters(0xFE50);
    CallInterrupt(0x21, r);
    if (r.ax() != 0x50FE) {
        WriteStandardOutput("VECPROBE is not resident\r\n");
        return 1;
    }
    FarPtr probe = MakeFar(r.es, 0);
    // The log as it stands, taken before this run's own create joins it.
    uint16_t count = FarRead16(FarAdvance(probe, Offset(ProbeCount)));
    static uint8_t log[Entries * EntryBytes];
    FarCopyIn(log, FarAdvance(probe, Offset(ProbeLog)), sizeof log);
    FarWrite16(FarAdvance(probe, Offset(ProbeCount)), 0);
    uint8_t shell[12], now[12];
    FarCopyIn(shell, FarAdvance(probe, Offset(ProbeShell)), sizeof shell);
    for (int i = 0; i < 3; ++i) FarCopyIn(now + i * 4, MakeFar(0, uint16_t(Watched[i] * 4)), 4);

    FileHandle file;
    if (FileCreate(name, 0, file) != 0) {
        WriteStandardOutput("VECPROBE cannot create the file\r\n");
        return 1;
    }
    Line line;
    line.Assign("shell");
    AppendVectors(line, shell);
    WriteLine(file, line);
    line.Assign("now");
    AppendVectors(line, now);
    WriteLine(file, line);
    ModuleName chronex;
    chronex.Assign(ChronexModuleName);
    line.Assign("chronex ");
    AppendHex(line, FindModule(chronex).segment);
    WriteLine(file, line);
    for (int n = count > Entries ? count - Entries : 0; n < count; ++n) {
        const uint8_t* entry = log + (n % Entries) * EntryBytes;
        line.Assign("open ");
        for (int i = 0; i < NameBytes && entry[i] > ' '; ++i) line.Append(char(entry[i]));
        AppendVectors(line, entry + NameBytes);
        WriteLine(file, line);
    }
    line.Assign("answers");
    const char* const answers[] = {" ignore ", " retry ", " abort ", " fail "};
    for (int i = 0; i < 4; ++i) {
        line.Append(answers[i]);
        line.AppendDecimal(FarRead16(FarAdvance(probe, uint16_t(Offset(ProbeAnswers) + i * 2))));
    }
    WriteLine(file, line);
    line.Assign("breaks went-on ");
    line.AppendDecimal(FarRead16(FarAdvance(probe, Offset(ProbeBreaks))));
    line.Append(" would-end ");
    line.AppendDecimal(FarRead16(FarAdvance(probe, uint16_t(Offset(ProbeBreaks) + 2))));
    WriteLine(file, line);
    line.Assign("end");
    WriteLine(file, line);
    FileClose(file);
    WriteStandardOutput("VECPROBE shown\r\n");
    return 0;
}
}  // namespace

int ProgramMain() {
    char mode[16], name[80];
    Argument(1, mode, sizeof mode);
    String255 m;
    m.Assign(mode);
    if (m.Equals("SHOW") && Argument(2, name, sizeof name) > 0) return Show(name);
    return Install();
}
