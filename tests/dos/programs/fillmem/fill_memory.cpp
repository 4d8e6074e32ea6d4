// Test fixture: owns all free memory, fills it with a pattern, and after every key checks
// that a pop-up in between left every byte as it was, and its PSP, DTA, Ctrl-Break state and
// interrupt vectors too. It also says how many EMS pages are free.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/ems.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

namespace {
constexpr uint8_t Pattern = 0xCC;   // INT 3: anything that runs here stops at once

void Print(const String255& line) {
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
}

void ForEachUnit(uint16_t first, uint16_t end, bool (*visit)(FarPtr unit, uint16_t bytes)) {
    for (uint16_t segment = first; segment < end;) {
        uint16_t paras = uint16_t(end - segment) > 0x800 ? 0x800 : uint16_t(end - segment);
        if (!visit(MakeFar(segment, 0), uint16_t(paras * 16))) return;
        segment = uint16_t(segment + paras);
    }
}

// What DOS and the vector table say about this program.
struct Context {
    uint16_t psp;
    FarPtr dta;
    uint8_t breakChecking;
    uint8_t vectors[1024];
};
Context before, now;

void ReadContext(Context& context) {
    context.psp = GetCurrentPsp();
    Registers r = NewRegisters(0x2F00);
    CallInterrupt(0x21, r);
    context.dta = MakeFar(r.es, r.bx());
    r = NewRegisters(0x3300);
    CallInterrupt(0x21, r);
    context.breakChecking = uint8_t(r.dx());
    FarCopyIn(context.vectors, MakeFar(0, 0), sizeof context.vectors);
}

// The first difference, or null.
const char* ContextChange() {
    ReadContext(now);
    if (now.psp != before.psp) return "PSP";
    if (now.dta != before.dta) return "DTA";
    if (now.breakChecking != before.breakChecking) return "Ctrl-Break state";
    for (unsigned i = 0; i < sizeof now.vectors; ++i)
        if (now.vectors[i] != before.vectors[i]) return "interrupt vectors";
    return nullptr;
}

FarPtr firstChange;
bool Fill(FarPtr unit, uint16_t bytes) {
    // FarFill cannot take 32 KB + in one go with a 16-bit count of 0; units are at most 32 KB.
    FarFill(unit, Pattern, bytes);
    return true;
}
bool Check(FarPtr unit, uint16_t bytes) {
    for (uint16_t i = 0; i < bytes; ++i)
        if (FarRead8(FarAdvance(unit, i)) != Pattern) {
            firstChange = FarAdvance(unit, i);
            return false;
        }
    return true;
}
}  // namespace

int ProgramMain() {
    uint16_t first = HeapTopSegment(), end = HeapEndSegment();
    ForEachUnit(first, end, Fill);
    String255 line;
    line.Assign("FILLMEM owns ");
    line.AppendDecimal(int32_t(end - first) * 16);
    line.Append(" bytes from segment ");
    line.AppendDecimal(ProgramSegmentPrefix());
    line.Append("\r\n");
    Print(line);
    uint16_t freePages = 0;
    if (EmsDriverPresent() && EmsUnallocatedPages(freePages) == 0) {
        line.Assign("EMS free pages ");
        line.AppendDecimal(freePages);
        line.Append("\r\n");
        Print(line);
    }
    ReadContext(before);
    int intact = 0, changed = 0;
    for (;;) {
        uint16_t key = ReadKeyWord();
        firstChange = NilFar();
        ForEachUnit(first, end, Check);
        line.Assign(IsNil(firstChange) ? "Memory intact" : "MEMORY CHANGED");
        line.Append(" after key ");
        line.AppendDecimal(key);
        line.Append("\r\n");
        Print(line);
        const char* change = ContextChange();
        line.Assign(change == nullptr ? "Context intact" : "CONTEXT CHANGED: ");
        if (change != nullptr) line.Append(change);
        line.Append(" after key ");
        line.AppendDecimal(key);
        line.Append("\r\n");
        Print(line);
        if (IsNil(firstChange) && change == nullptr) ++intact;
        else ++changed;
        if ((key & 0xFF) == 27) break;
    }
    line.Assign("intact ");
    line.AppendDecimal(intact);
    line.Append(" changed ");
    line.AppendDecimal(changed);
    line.Append("\r\n");
    FileHandle handle;
    uint16_t written;
    if (FileCreate("C:\\FILLMEM.TXT", 0, handle) == 0) {
        FileWrite(handle, line.text, uint16_t(line.Length()), written);
        FileClose(handle);
    }
    return 0;
}
