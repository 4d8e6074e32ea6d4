// Writing the report's bytes to the printer or a file, gathered into blocks.
#include "reports/report_output.h"
#include "platform/runtime.h"

namespace {
constexpr uint8_t ReadyStatus = 0xFF;
// Device information bit 7: a character device. A disk file is always ready, whatever a DOS
// answers to the output status (a real kernel says "not ready" for a file not yet written).
constexpr uint16_t IsDevice = 0x80;
// Bit 6 of a device: not at the end of its input; only the output status can say whether a
// write would go through.
constexpr uint16_t AskOutputStatus = 0x40;
constexpr char Blanks[] = "                ";
// sizeof also counts the closing zero, which must not reach the printer, so the run is one less:
// 16 blanks.
constexpr uint16_t BlankRun = sizeof Blanks - 1;

// The capacity follows from where the bytes gather, so heapBlock must not change while bytes are
// pending.
uint16_t BlockBytes(const ReportOutput& output) {
    return IsNil(output.heapBlock) ? OutputBlockBytes : OutputHeapBlockBytes;
}

// The pending count drops to zero even when an earlier error stops the write or this one fails:
// those bytes are given up, and no later call sends them again.
void Flush(ReportOutput& output) {
    uint16_t length = output.pendingBytes;
    output.pendingBytes = 0;
    if (output.error != 0 || length == 0) return;
    uint16_t written = 0;
    uint16_t error = IsNil(output.heapBlock) ? FileWrite(output.handle, output.pending, length, written)
                                              : FileWriteFar(output.handle, output.heapBlock, length, written);
    // A full disk shows only as a short write.
    if (error == DosError::None && written != length) error = DosError::WriteFault;
    output.error = error;
}

// Splits the bytes wherever the block fills. With 8190 of 8192 bytes pending and 5 to add, 2 go
// in, the block is flushed, and the other 3 start the next one. A block that is exactly full waits
// for the next byte or for the close. After an error the loop ends and the rest is dropped.
void Put(ReportOutput& output, const char* bytes, uint16_t length) {
    uint16_t blockBytes = BlockBytes(output);
    while (length > 0 && output.error == 0) {
        if (output.pendingBytes == blockBytes) Flush(output);
        uint16_t room = uint16_t(blockBytes - output.pendingBytes);
        uint16_t part = length < room ? length : room;
        if (IsNil(output.heapBlock)) __builtin_memcpy(output.pending + output.pendingBytes, bytes, part);
        else FarCopyOut(FarAdvance(output.heapBlock, output.pendingBytes), bytes, part);
        output.pendingBytes = uint16_t(output.pendingBytes + part);
        bytes += part;
        length = uint16_t(length - part);
    }
}
// Bytes still in the block are lost here, so a flush has to come first. The nil left behind makes
// a second call do nothing.
void FreeOutputBlock(ReportOutput& output) {
    if (!IsNil(output.heapBlock)) HeapFree(output.heapBlock, OutputHeapBlockBytes);
    output.heapBlock = NilFar();
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// "PRN", "lpt1.txt" and "C:\REPORTS\LPT2" all name a printer: DOS knows a device by the name
// before the dot, in any directory.
bool NamesPrinter(const char* name) {
    while (*name == ' ') ++name;
    // The test for the closing zero keeps an empty name from being read past its end.
    if (name[0] != 0 && name[1] == ':') name += 2;
    const char* base = name;
    for (const char* c = name; *c != 0; ++c)
        if (*c == '\\' || *c == '/') base = c + 1;
    char word[4];
    int length = 0;
    for (const char* c = base; *c != 0 && *c != '.' && *c != ' '; ++c) {
        // A fifth character rules out every printer name and would overrun word: "PRINTER" stops
        // here at its second N.
        if (length == 4) return false;
        word[length++] = Upper(*c);
    }
    if (length == 3) return word[0] == 'P' && word[1] == 'R' && word[2] == 'N';
    return length == 4 && word[0] == 'L' && word[1] == 'P' && word[2] == 'T' && word[3] >= '1' && word[3] <= '3';
}
}  // namespace

uint16_t OpenReportOutput(ReportOutput& output, const char* name) {
    output.handle = StandardPrinterHandle;
    output.ownsHandle = false;
    output.place = OutputPlace::Printer;
    output.pages = 0;
    output.line = 1;
    output.column = 1;
    output.error = 0;
    output.pendingBytes = 0;
    // A nil block is no failure: the bytes then gather in pending.
    output.heapBlock = HeapAlloc(OutputHeapBlockBytes);
    bool blank = true;
    // Control characters count as blank too, being no greater than 32.
    for (const char* c = name; *c != 0; ++c)
        if (uint8_t(*c) > 32) blank = false;
    if (blank) return DosError::None;
    FileHandle handle;
    uint16_t error = FileCreate(name, 0, handle);
    if (error != DosError::None) {
        // The handle is still the standard printer's and not owned, so only the block has to be
        // given back.
        FreeOutputBlock(output);
        return error;
    }
    output.handle = handle;
    output.ownsHandle = true;
    uint16_t info = 0;
    // If DOS gives no information on the handle, the output passes for a disk file.
    bool device = DeviceInformation(handle, info) == DosError::None && (info & IsDevice) != 0;
    output.place = !device ? OutputPlace::DiskFile : NamesPrinter(name) ? OutputPlace::Printer : OutputPlace::OtherDevice;
    return DosError::None;
}

bool OutputReady(const ReportOutput& output) {
    uint16_t info = 0;
    if (DeviceInformation(output.handle, info) != DosError::None) return false;
    if ((info & IsDevice) == 0 || (info & AskOutputStatus) == 0) return true;
    uint8_t status = 0;
    return DeviceOutputStatus(output.handle, status) == DosError::None && status == ReadyStatus;
}

// The position advances even when Put drops the bytes after an error, so both loops end. From
// column 1 to column 40 there are 39 blanks to write, in runs of 16, 16 and 7.
void MoveTo(ReportOutput& output, uint16_t line, uint16_t column) {
    while (output.line < line) {
        Put(output, "\r\n", 2);
        ++output.line;
        output.column = 1;
    }
    while (output.column < column) {
        uint16_t run = uint16_t(column - output.column);
        if (run > BlankRun) run = BlankRun;
        Put(output, Blanks, run);
        output.column = uint16_t(output.column + run);
    }
}

// Only the column moves, so the text must hold no line breaks; otherwise later calls of MoveTo
// would count from a wrong position.
void WriteText(ReportOutput& output, const char* text, uint16_t length) {
    Put(output, text, length);
    output.column = uint16_t(output.column + length);
}

void WriteText(ReportOutput& output, const char* zeroTerminated) {
    uint16_t length = 0;
    while (zeroTerminated[length] != 0) ++length;
    WriteText(output, zeroTerminated, length);
}

void WriteBlock(ReportOutput& output, const char* text, uint16_t length) {
    // What is pending comes earlier in the report, so it has to reach DOS before this text does.
    Flush(output);
    if (output.error == 0 && length != 0) {
        uint16_t written = 0;
        output.error = FileWrite(output.handle, text, length, written);
        if (output.error == DosError::None && written != length) output.error = DosError::WriteFault;
    }
    output.column = uint16_t(output.column + length);
}

// The bytes may hold their own line breaks. They are not examined: the caller's line and column
// are taken as the new position, and a wrong pair would shift whatever MoveTo places next.
void PutLine(ReportOutput& output, const char* bytes, uint16_t length, uint16_t line, uint16_t column) {
    Put(output, bytes, length);
    output.line = line;
    output.column = column;
}

void EndPage(ReportOutput& output) {
    Put(output, "\f", 1);
    ++output.pages;
    output.line = 1;
    output.column = 1;
}

uint16_t CloseReportOutput(ReportOutput& output) {
    // The order matters: the flush still needs both the heap block and the open handle.
    Flush(output);
    FreeOutputBlock(output);
    if (output.ownsHandle) {
        uint16_t error = FileClose(output.handle);
        // An error of the close is reported only when no write failed before it.
        if (output.error == 0) output.error = error;
        output.ownsHandle = false;
    }
    return output.error;
}
