// Test fixture: owns all free memory, fills it with a pattern, and after every key checks
// that a pop-up in between left every byte as it was.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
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
    int intact = 0, changed = 0;
    for (;;) {
        uint16_t key = ReadKeyWord();
        firstChange = NilFar();
        ForEachUnit(first, end, Check);
        if (IsNil(firstChange)) ++intact;
        else ++changed;
        line.Assign(IsNil(firstChange) ? "Memory intact" : "MEMORY CHANGED");
        line.Append(" after key ");
        line.AppendDecimal(key);
        line.Append("\r\n");
        Print(line);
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
