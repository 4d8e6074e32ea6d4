// Bench fixture: times a report over "CLIENT.TBD" against a plain read of the same log.
//   REPTIME name   reads the log a record at a time, then runs the report on the client
//                  "name" over all dates into "REPORT.TXT", the store given the pop-up's
//                  budget; prints one line of timer counts (1,193,182 a second) for the plain
//                  read and for each step of the report, and the store's medium.
// The counts come from the BIOS tick count and the timer's counter, set to count down in
// steps of one, so they measure the emulated machine's time whatever the host does.
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/pstring.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "reports/period_pairing.h"
#include "reports/report_collect.h"
#include "reports/report_output.h"
#include "reports/report_print.h"
#include "reports/report_request.h"
#include "reports/report_store.h"

namespace {
// The pop-up keeps a heap of 64,000 bytes and gives the store half of what is free.
constexpr uint32_t StoreBudget = 32000;
constexpr FarPtr BiosTicks = MakeFar(0x40, 0x6C);

uint8_t PortIn(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void PortOut(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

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
}  // namespace

int ProgramMain() {
    String255 line;
    char name[ClientNameCapacity + 1];
    if (ArgumentCount() < 1 || Argument(1, name, sizeof name) <= 0) {
        line.Assign("REPTIME: name the client");
        Say(line);
        return 1;
    }
    BuildFileNames();
    TimerCountsByOne();
    uint32_t start = Stamp();
    uint32_t plainRecords = 0;
    bool plainRead = PlainRead(plainRecords);
    uint32_t plainDone = Stamp();

    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign(name);
    request.fromDate = 0;                               // the calendar's first day
    request.toDate = DateToDayNumber(31, 12, 3999);     // and its last
    request.outputFile.Assign("REPORT.TXT");

    uint32_t opened = Stamp();
    FileHandle log;
    uint32_t records = 0;
    ReportEntries entries;
    if (!plainRead || OpenTimeLog(log, records) != DosError::None ||
        CreateReportEntries(entries, StoreRowsFor(records), StoreBudget) != 0) {
        line.Assign("REPTIME: the log or the store failed");
        Say(line);
        return 2;
    }
    uint32_t storeMade = Stamp();
    Selection selection;
    CollectResult collected = CollectEntries(log, records, request, entries, selection);
    FileClose(log);
    uint32_t collectDone = Stamp();
    SortEntries(entries, selection.entryCount);
    uint32_t sortDone = Stamp();
    ReportOutput output;
    uint16_t error = OpenReportOutput(output, "REPORT.TXT");
    if (error == DosError::None) {
        PeriodWalk walk = BeginPeriods(entries, selection, request, NothingRunning());
        PrintReport(output, entries, walk, selection.damagedRecords, request.clientName);
        error = CloseReportOutput(output);
    }
    uint32_t printed = Stamp();
    // The floor of the printing: the same entries walked into periods with nothing printed,
    // and printed to the NUL device (no file written).
    uint32_t walkStart = Stamp();
    PeriodWalk walk = BeginPeriods(entries, selection, request, NothingRunning());
    PairedPeriod period;
    uint32_t seconds = 0;
    while (NextPeriod(walk, entries, period))
        if (period.kind == PairedKind::Interval) seconds += IntervalSeconds(period);
    uint32_t walkDone = Stamp();
    if (OpenReportOutput(output, "NUL") == DosError::None) {
        PeriodWalk again = BeginPeriods(entries, selection, request, NothingRunning());
        PrintReport(output, entries, again, selection.damagedRecords, request.clientName);
        CloseReportOutput(output);
    }
    uint32_t nulDone = Stamp();
    StoreMedium medium = entries.medium;
    uint16_t storeError = entries.error;
    ReleaseReportEntries(entries);
    // The store's release belongs to the report's printing.
    uint32_t printDone = printed + (Stamp() - nulDone);

    line.Assign("REPTIME");
    AppendField(line, "records", records);
    AppendField(line, "entries", selection.entryCount);
    AppendField(line, "plain", plainDone - start);
    AppendField(line, "open", storeMade - opened);
    AppendField(line, "collect", collectDone - storeMade);
    AppendField(line, "sort", sortDone - collectDone);
    AppendField(line, "print", printDone - sortDone);
    AppendField(line, "total", printDone - opened);
    AppendField(line, "walk", walkDone - walkStart);
    AppendField(line, "nul", nulDone - walkDone);
    line.Append(" medium ");
    line.Append(MediumName(medium));
    AppendField(line, "status", uint32_t(collected == CollectResult::Complete ? 0 : 100) + error + storeError);
    line.Append(" END");
    Say(line);
    return 0;
}
