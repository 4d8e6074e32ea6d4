// Bench fixture: the emulated machine's clock, the plain read of the log and the printed line.
#include "tests/dos/programs/reptime/timing_support.h"
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/far_pointer.h"
#include "reports/report_collect.h"

namespace {
constexpr FarPtr BiosTicks = MakeFar(0x40, 0x6C);

uint8_t PortIn(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void PortOut(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

}  // namespace

// Mode 2 counts down by one from 65,536 and interrupts at the same 18.2 Hz as the BIOS's mode 3.
void TimerCountsByOne() {
    asm volatile("cli");
    PortOut(0x43, 0x34);
    PortOut(0x40, 0);
    PortOut(0x40, 0);
    asm volatile("sti");
}

uint32_t Stamp() {
    asm volatile("cli");
    PortOut(0x43, 0x00);   // latch counter 0
    uint8_t low = PortIn(0x40);
    uint8_t high = PortIn(0x40);
    uint32_t ticks = FarRead32(BiosTicks);
    PortOut(0x20, 0x0A);   // the interrupt controller's request register
    bool tickPending = (PortIn(0x20) & 1) != 0;
    asm volatile("sti");
    uint32_t elapsed = 0x10000u - (uint32_t(high) << 8 | low);
    if (elapsed == 0x10000u) elapsed = 0;
    // The counter wrapped but its interrupt has not counted the tick yet.
    if (tickPending && elapsed < 0x8000u) ticks += 1;
    return ticks * 0x10000u + elapsed;
}

void Say(const String255& line) {
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    WriteStandardOutput("\r\n");
}

void AppendField(String255& line, const char* name, uint32_t value) {
    line.Append(' ');
    line.Append(name);
    line.Append(' ');
    line.AppendDecimal(int32_t(value));
}

bool PlainRead(uint32_t& records) {
    FileHandle log;
    uint32_t total = 0;
    if (OpenTimeLog(log, total) != DosError::None) return false;
    records = 0;
    LogRecord record;
    uint16_t read = 0;
    while (FileRead(log, &record, sizeof record, read) == DosError::None && read == sizeof record) ++records;
    FileClose(log);
    return records == total;
}

const char* MediumName(StoreMedium medium) {
    switch (medium) {
    case StoreMedium::Heap: return "heap";
    case StoreMedium::Ems: return "ems";
    case StoreMedium::Disk: return "disk";
    default: return "none";
    }
}
