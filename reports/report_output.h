// The report's output: the DOS printer or a new file, written byte for byte with a position.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "platform/far_pointer.h"

constexpr FileHandle StandardPrinterHandle = 4;   // PRN, open in every program

// The report's pieces of text are a few bytes each: they go out in DOS writes of a heap
// block's bytes (a DOS write costs a little for every byte, less in longer writes), or of
// the output's own 512 bytes when the heap has no room for the block; the last at the close.
constexpr uint16_t OutputBlockBytes = 512;
constexpr uint16_t OutputHeapBlockBytes = 8192;

// What the output's name led to, for the report's closing message.
enum class OutputPlace : uint8_t {
    Printer,       // the standard printer, or PRN, LPT1, LPT2 or LPT3 by name
    DiskFile,
    OtherDevice,   // NUL, CON, a serial port: nothing to tell
};

struct ReportOutput {
    FileHandle handle;
    bool ownsHandle;     // a created file (or device) is closed; the standard printer is not
    OutputPlace place;
    uint16_t pages;      // form feeds written so far: the pages the report has ended
    uint16_t line;       // the position the next byte is written at, from 1
    uint16_t column;
    uint16_t error;      // the first failed write; nothing is written after it
    uint16_t pendingBytes;
    FarPtr heapBlock;                 // nil: the bytes gather in pending
    char pending[OutputBlockBytes];   // written, but not yet given to DOS
};

// A blank name (or one of blanks only) opens the standard printer; any other is created as
// typed, emptying an existing file of that name. Returns the DOS error of the create.
// DOS says whether the name is a device; a device is the printer when DOS knows it by one of
// the printer's names.
uint16_t OpenReportOutput(ReportOutput& output, const char* name);

// DOS's answer for the handle: a disk file is always ready, a device when its output status
// says so.
bool OutputReady(const ReportOutput& output);

// The report only moves down and right: CR LF pairs to the line, then blanks to the column.
void MoveTo(ReportOutput& output, uint16_t line, uint16_t column);
void WriteText(ReportOutput& output, const char* text, uint16_t length);
void WriteText(ReportOutput& output, const char* zeroTerminated);
// Text of the caller's own buffer, given to DOS as it lies once what is pending has gone: the
// bytes are not copied through the output's block.
void WriteBlock(ReportOutput& output, const char* text, uint16_t length);
void EndPage(ReportOutput& output);   // a form feed, back to line 1, column 1
// Bytes put together by the caller that leave the output at that line and column.
void PutLine(ReportOutput& output, const char* bytes, uint16_t length, uint16_t line, uint16_t column);

// Gives DOS what is still pending, gives back the heap block, then closes a created file or device. Returns the first
// error of the whole output, the close's included, 0 when every byte went out.
uint16_t CloseReportOutput(ReportOutput& output);
