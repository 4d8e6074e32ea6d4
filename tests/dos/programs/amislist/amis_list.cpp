// An AMIS client for the DOS tests, written the way any tool that lists resident programs
// would work, knowing nothing of Chronex but the interface:
//   AMISLIST            every multiplex number in use: its signature and version, each hooked
//                       interrupt of its 04h list checked against the vector table and the
//                       interrupt-sharing headers, and its 05h hot key list
//   AMISLIST /U PRODUCT asks the program with that product name to uninstall (02h)
//   AMISLIST /P PRODUCT asks it to pop up (03h)
//   AMISLIST /B PRODUCT asks it to uninstall with DOS's InDOS flag raised, as from inside DOS
//   AMISLIST /V         the vectors the resident programs of the tests hook
//   AMISLIST /M         the memory chain, upper blocks included
//   AMISLIST /S         DOS's allocation strategy and upper-memory link state
//   AMISLIST /ODD       sets them as another program might leave them: best fit, linked
//   AMISLIST /FILLUMB   gives the largest upper block but 200 paragraphs to DOS itself, so
//                       that no upper block holds 4 KB any more
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "resident/isp_header.h"

namespace {
void Print(const String255& line) {
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    WriteStandardOutput("\r\n");
}

void AppendHex(String255& line, uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) line.Append("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

void AppendFar(String255& line, FarPtr at) {
    AppendHex(line, at.segment, 4);
    line.Append(':');
    AppendHex(line, at.offset, 4);
}

Registers Multiplex(uint8_t number, uint8_t function) {
    Registers r = NewRegisters(uint16_t(number << 8 | function));
    CallInterrupt(0x2D, r);
    return r;
}

FarPtr Vector(uint8_t vector) {
    Registers r = NewRegisters(uint16_t(0x3500 | vector));
    CallInterrupt(0x21, r);
    return MakeFar(r.es, r.bx());
}

// Printable bytes of the signature, others as '?'.
void AppendText(String255& line, FarPtr at, int count, bool stopAtZero) {
    for (int i = 0; i < count; ++i) {
        char c = char(FarRead8(FarAdvance(at, uint32_t(i))));
        if (stopAtZero && c == 0) return;
        line.Append(c >= 32 && c < 127 ? c : '?');
    }
}

// Each entry of the 04h list: its header well-formed, and its vector reaching it through the
// chain of headers in front of it.
void ListHooks(uint8_t number) {
    Registers r = Multiplex(number, 0x04);
    String255 line;
    line.Assign("  hooks");
    if (r.al() != 0x04) {
        line.Append(" answer ");
        AppendHex(line, r.al(), 2);
        Print(line);
        return;
    }
    FarPtr list = MakeFar(r.dx(), r.bx());
    for (int i = 0; i < 32; ++i) {
        uint8_t vector = FarRead8(FarAdvance(list, uint32_t(i * 3)));
        FarPtr entry = MakeFar(r.dx(), FarRead16(FarAdvance(list, uint32_t(i * 3 + 1))));
        line.Append(' ');
        AppendHex(line, vector, 2);
        FarPtr link;
        if (!WellFormedHeader(entry)) line.Append(" bad-header");
        else if (!FindLink(Vector(vector), entry, link)) line.Append(" not-in-chain");
        else if (!IsNil(link)) line.Append(" behind-header");
        if (vector == 0x2D) break;
    }
    Print(line);
}

void ListHotKeys(uint8_t number) {
    Registers r = Multiplex(number, 0x05);
    String255 line;
    line.Assign("  hot keys");
    if (r.al() != 0xFF) {
        line.Append(" answer ");
        AppendHex(line, r.al(), 2);
        Print(line);
        return;
    }
    FarPtr list = MakeFar(r.dx(), r.bx());
    uint8_t count = FarRead8(FarAdvance(list, 1));
    line.Append(" type ");
    AppendHex(line, FarRead8(list), 2);
    line.Append(" count ");
    line.AppendDecimal(count);
    for (int i = 0; i < count && i < 8; ++i) {
        FarPtr key = FarAdvance(list, uint32_t(2 + i * 6));
        line.Append(": scan ");
        AppendHex(line, FarRead8(key), 2);
        line.Append(" required ");
        AppendHex(line, FarRead16(FarAdvance(key, 1)), 4);
        line.Append(" disallowed ");
        AppendHex(line, FarRead16(FarAdvance(key, 3)), 4);
        line.Append(" flags ");
        AppendHex(line, FarRead8(FarAdvance(key, 5)), 2);
    }
    Print(line);
}

int ListAll() {
    int found = 0;
    for (int number = 0; number < 256; ++number) {
        Registers r = Multiplex(uint8_t(number), 0x00);
        if (r.al() == 0x00) continue;
        ++found;
        String255 line;
        line.Assign("AMIS ");
        AppendHex(line, uint32_t(number), 2);
        line.Append(' ');
        if (r.al() != 0xFF) {
            line.Append("answer ");
            AppendHex(line, r.al(), 2);
            Print(line);
            continue;
        }
        FarPtr signature = MakeFar(r.dx(), r.di());
        AppendText(line, signature, 16, false);
        line.Append(" \"");
        AppendText(line, FarAdvance(signature, 16), 64, true);
        line.Append("\" version ");
        line.AppendDecimal(r.cx() >> 8);
        line.Append('.');
        if ((r.cx() & 0xFF) < 10) line.Append('0');
        line.AppendDecimal(r.cx() & 0xFF);
        line.Append(" at ");
        AppendHex(line, r.dx(), 4);
        Print(line);
        ListHooks(uint8_t(number));
        ListHotKeys(uint8_t(number));
    }
    String255 line;
    line.Assign("AMIS numbers in use ");
    line.AppendDecimal(found);
    Print(line);
    return 0;
}

// The number whose product (bytes 8 to 15 of the signature, blanks at the end left out) is
// the name; -1 when none.
int NumberOf(const char* name) {
    for (int number = 0; number < 256; ++number) {
        Registers r = Multiplex(uint8_t(number), 0x00);
        if (r.al() != 0xFF) continue;
        FarPtr product = MakeFar(r.dx(), uint16_t(r.di() + 8));
        bool same = true;
        int i = 0;
        for (; i < 8 && name[i] != 0; ++i) same = same && char(FarRead8(FarAdvance(product, uint32_t(i)))) == name[i];
        for (; i < 8; ++i) same = same && FarRead8(FarAdvance(product, uint32_t(i))) == ' ';
        if (same) return number;
    }
    return -1;
}

int Call(uint8_t function, const char* name, const char* what) {
    int number = NumberOf(name);
    String255 line;
    line.Assign("AMIS ");
    line.Append(what);
    if (number < 0) {
        line.Append(" no such program");
        Print(line);
        return 1;
    }
    Registers r = Multiplex(uint8_t(number), function);
    line.Append(" answer ");
    AppendHex(line, r.al(), 2);
    Print(line);
    return 0;
}

// The uninstall call as a program running inside DOS would make it: with InDOS at 1.
int CallWithDosBusy(const char* name) {
    Registers r = NewRegisters(0x3400);
    CallInterrupt(0x21, r);
    FarPtr inDos = MakeFar(r.es, r.bx());
    uint8_t saved = FarRead8(inDos);
    FarWrite8(inDos, 1);
    int outcome = Call(0x02, name, "uninstall while DOS is busy");
    FarWrite8(inDos, saved);
    return outcome;
}

int Vectors() {
    constexpr uint8_t shown[] = {0x05, 0x08, 0x09, 0x13, 0x16, 0x25, 0x26, 0x28, 0x2D};
    String255 line;
    line.Assign("vectors");
    for (uint8_t v : shown) {
        line.Append(' ');
        AppendHex(line, v, 2);
        line.Append('=');
        AppendFar(line, Vector(v));
    }
    Print(line);
    return 0;
}

uint16_t Strategy() {
    Registers r = NewRegisters(0x5800);
    CallInterrupt(0x21, r);
    return r.ax();
}

uint8_t LinkState() {
    Registers r = NewRegisters(0x5802);
    CallInterrupt(0x21, r);
    return r.al();
}

void SetLink(uint8_t linked) {
    Registers r = NewRegisters(0x5803);
    r.ebx = linked;
    CallInterrupt(0x21, r);
}

// Every block: segment, type, owner, size. Upper blocks are linked in for the walk only; the
// block of this run itself is the same in every run.
int MemoryChain() {
    uint8_t linked = LinkState();
    SetLink(1);
    Registers r = NewRegisters(0x5200);
    CallInterrupt(0x21, r);
    uint16_t block = FarRead16(MakeFar(r.es, uint16_t(r.bx() - 2)));
    for (int n = 0; n < 200; ++n) {
        FarPtr header = MakeFar(block, 0);
        uint8_t type = FarRead8(header);
        String255 line;
        line.Assign("MCB ");
        AppendHex(line, block, 4);
        line.Append(' ');
        line.Append(char(type));
        line.Append(" owner ");
        uint16_t owner = FarRead16(FarAdvance(header, 1));
        AppendHex(line, owner == ProgramSegmentPrefix() ? 0xFFFF : owner, 4);
        line.Append(" paras ");
        AppendHex(line, FarRead16(FarAdvance(header, 3)), 4);
        line.Append(' ');
        AppendText(line, FarAdvance(header, 8), 8, true);
        Print(line);
        if (type != 'M') break;
        block = uint16_t(block + 1 + FarRead16(FarAdvance(header, 3)));
    }
    SetLink(linked);
    return 0;
}

int States() {
    String255 line;
    line.Assign("strategy ");
    AppendHex(line, Strategy(), 4);
    line.Append(" link ");
    AppendHex(line, LinkState(), 2);
    Print(line);
    return 0;
}
int OddStates() {
    Registers r = NewRegisters(0x5801);
    r.ebx = 0x0001;
    CallInterrupt(0x21, r);
    SetLink(1);
    return States();
}

int FillUpperMemory() {
    uint16_t strategy = Strategy();
    uint8_t linked = LinkState();
    SetLink(1);
    Registers r = NewRegisters(0x5801);
    r.ebx = 0x0040;   // high only, first fit
    CallInterrupt(0x21, r);
    r = NewRegisters(0x4800);
    r.ebx = 0xFFFF;
    CallInterrupt(0x21, r);
    uint16_t largest = r.bx();
    String255 line;
    line.Assign("upper memory ");
    if (largest > 200) {
        r = NewRegisters(0x4800);
        r.ebx = uint16_t(largest - 200);
        CallInterrupt(0x21, r);
        if (!r.carry()) {
            FarWrite16(MakeFar(uint16_t(r.ax() - 1), 1), 0x0008);   // DOS's own: never freed
            line.Append("taken at ");
            AppendHex(line, r.ax(), 4);
        }
    }
    r = NewRegisters(0x5801);
    r.ebx = strategy;
    CallInterrupt(0x21, r);
    SetLink(linked);
    Print(line);
    return 0;
}

}  // namespace

int ProgramMain() {
    char option[16] = {}, name[16] = {};
    Argument(1, option, sizeof option);
    Argument(2, name, sizeof name);
    String255 o;
    o.Assign(option);
    if (o.Equals("/U")) return Call(0x02, name, "uninstall");
    if (o.Equals("/P")) return Call(0x03, name, "pop-up");
    if (o.Equals("/B")) return CallWithDosBusy(name);
    if (o.Equals("/V")) return Vectors();
    if (o.Equals("/M")) return MemoryChain();
    if (o.Equals("/S")) return States();
    if (o.Equals("/ODD")) return OddStates();
    if (o.Equals("/FILLUMB")) return FillUpperMemory();
    return ListAll();
}
