// Every client's periods between two dates as comma-separated values, for a spreadsheet.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "records/period_notes.h"
#include "reports/period_pairing.h"
#include "reports/report_output.h"

// The phase of writing a client's lines, on the progress line.
constexpr char WritingWork[] = "Writing the export";

// The first line of the file.
constexpr const char* CsvHeader =
    "\"Client\",\"Start date\",\"Start time\",\"Stop date\",\"Stop time\",\"Hours\",\"Length\",\"Note\",\"Description\"\r\n";

// One line of a period, CR LF at its end: the client in quotes (a quote inside doubled), dates
// as YYYY-MM-DD, times as hh:mm:ss; an interval's length in hours with two decimals and as
// h:mm:ss; a period that bills nothing leaves the side it lacks and both lengths empty and
// says in its note what it is; the last field is the period's note from "Client.tbn", quoted
// as the name is, empty where it has none.
//
// A name and a note of nothing but quotes, with the longest lengths, take 268 characters.
constexpr uint16_t CsvLineCapacity = 272;
struct CsvLine {
    char text[CsvLineCapacity];
    int length;
    int Length() const { return length; }
    void Clear() { length = 0; }
    void Append(char c) {
        if (length < int(sizeof text)) text[length++] = c;
    }
    void Append(const char* zeroTerminated) {
        while (*zeroTerminated) Append(*zeroTerminated++);
    }
    template <int Capacity>
    void Append(const PString<Capacity>& other) {
        for (int i = 0; i < other.Length(); ++i) Append(other.text[i]);
    }
    void AppendDecimal(int32_t value) {
        PString<11> digits;
        digits.Clear();
        digits.AppendDecimal(value);
        Append(digits);
    }
};
CsvLine CsvPeriodLine(const ClientName& client, const PairedPeriod& period, const NoteText* description = nullptr);

// The same lines for one client after another, built whole in a buffer: the pieces that stay
// from line to line, the name in quotes and the last date put into text, made once.
struct CsvClientText {
    char quoted[2 * ClientNameCapacity + 2];
    uint8_t quotedLength;
    bool hasDate;
    DayNumber date;
    char dateText[10];   // YYYY-MM-DD
};
void BeginCsvClient(CsvClientText& client, const ClientName& name);
// Puts the line at text, which has room for CsvLineCapacity characters, and gives its length;
// description is the period's note, or null for none.
uint16_t BuildCsvLine(CsvClientText& client, const PairedPeriod& period, const NoteText* description, char* text);
// The export gathers its lines in a buffer of this many bytes before the output takes them.
constexpr uint16_t CsvGatherBytes = 8192;

enum class ExportFailure : uint8_t {
    None,
    LogUnreadable,   // the time log cannot be opened or read through; error says why
    NoMemory,        // not even the client names fit the heap
    StoreFailed,     // the entry store could not be created or its medium failed; error says how
    StoreFull,       // one client has more entries in the range than the store holds
    OutputFailed,    // the file could not be created or written; error is the DOS error
    Cancelled,       // Esc on the progress line stopped it
};

struct ExportOutcome {
    ExportFailure failure;
    uint16_t error;
    uint32_t periods;          // the lines written after the header
    uint32_t damagedRecords;   // records left out for a date or time no clock gives
};

// Writes the file: the header, then for every client (client_roster.h: one for each key, in
// the order of the keys, under its first spelling in "Client.tbp" or, for a client only the
// log holds, in the log's capitals) the periods dated from fromDate to toDate, collected,
// sorted and paired as the report does it; the period "Client.tbr" says is running is marked
// "Running", every other start without its stop "Start time with no stop". An existing file is
// replaced; after a failure the file is deleted, so that no half is left looking whole. A
// missing time log holds no periods. Over a long log the progress line shows the reading and
// sorting of each batch of clients and the writing of their lines, and Esc there cancels the
// export. A name ending in .ICS gets
// an iCalendar file instead (calendar_export.h): the same walk, one event for each closed
// period, and periods counts the events.
ExportOutcome ExportPeriods(const char* fileName, DayNumber fromDate, DayNumber toDate);
