// Reading back one line of Chronex's own export, as another PC wrote it, for the import.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "records/period_notes.h"

// The longest line the import reads: a full name and note with every character a doubled quote.
constexpr int ExportLineCapacity = 320;

// A period's note, as "Client.tbn" holds it.
using PeriodNote = NoteText;

enum class ExportLineKind : uint8_t {
    Header,     // the export's first line
    Period,     // a closed period: a start and its stop
    Unpaired,   // a start or stop without a partner, or the running period: nothing to import
    Blank,      // an empty line, as an editor may leave at the end
};

enum class ExportLineFault : uint8_t {
    None,
    NotAnExportLine,    // not the eight or nine fields of the export (the field count is wrong)
    NameTooLong,        // the client's name has more than 25 characters
    NoName,             // the client's name is empty
    BadDate,            // a date that is not YYYY-MM-DD or names no day
    BadTime,            // a time that is not hh:mm:ss or names no time of day
    StopBeforeStart,
    NoteTooLong,        // the description has more than 60 characters
};

struct ExportLine {
    ExportLineKind kind;
    ExportLineFault fault;
    ClientName client;   // as spelled in the file
    DayNumber startDate, stopDate;
    ClockTime startTime, stopTime;
    PeriodNote note;     // the Description field, empty when the file has none
};

// One line without its CR LF. The header is the export's header line with or without its
// Description field; firstLine says whether it may stand here.
ExportLine ReadExportLine(const char* text, int length, bool firstLine);
