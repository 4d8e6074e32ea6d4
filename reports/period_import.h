// Reading another PC's export for the import: its lines read and refused or kept, and each
// kept period checked against the periods this PC holds (already here, or overlapping one).
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "records/data_records.h"
#include "records/log_import.h"
#include "reports/export_line.h"

enum class ImportFailure : uint8_t {
    None,
    OpenFile,      // the file cannot be opened (error)
    ReadFile,      // the file could not be read through (error, at line)
    NotAnExport,   // line 1 is not the export's header
    TooBig,        // the file's periods (or its clients, more than 2,048) do not fit the memory
    ReadLog,       // the time log cannot be opened or read (error)
    ReadNames,     // "Client.tbp" cannot be read through (error)
    StoreFailed,   // the entry store could not be created or its medium failed (error)
    StoreFull,     // one client here has more entries than the store holds
};

// What a refused line or an overlap says.
struct ImportRefusal {
    uint32_t line;
    ExportLineFault fault;     // None for an overlap or a line too long
    bool tooLong;              // longer than any line of the export
    // The period the line overlaps: one of this PC's, the running one (its stop now), or an
    // earlier line's.
    bool running;
    DayNumber startDate, stopDate;
    ClockTime startTime, stopTime;
};

// The counts the summary gives.
struct ImportCounts {
    uint32_t added;         // periods the log takes
    uint32_t alreadyHere;   // periods the log holds already (or an earlier line of the file)
    uint32_t unpaired;      // the export's unpaired and running lines
    uint32_t refused;       // lines refused, for what they hold or for an overlap
    uint16_t newClients;    // clients "Client.tbp" takes
};

// One import while it runs: the file, its periods and clients in heap blocks.
struct PeriodImport {
    FileHandle file;
    bool fileOpen;
    char buffer[512];
    uint16_t bufferUsed, bufferAt;
    bool atEnd;
    uint32_t line;              // the number of the last line read
    char text[ExportLineCapacity];
    int textLength;
    bool textTooLong;
    // Candidates: the file's closed periods, each with its line and what the checks found of
    // it, in one heap block; PeriodsToAdd leaves the periods to add at its front, as
    // ImportedPeriods for the log's writer.
    FarPtr candidates;
    uint32_t candidateCount;
    uint32_t capacity;          // candidates the block holds
    LogImport import;           // the clients; the periods once PeriodsToAdd has them
    uint16_t clientCapacity;    // clients
    uint16_t lastClient;        // the client of the last candidate
    bool refusalsBegun;         // NextRefusal has begun its reading of the file
    uint32_t nextCandidate;     // the candidate of the next closed period it reads
    bool madeNotesFile;         // PrepareImportNotes made an empty "Client.tbn"
    ImportCounts counts;
    ImportFailure failure;
    uint16_t error;
};

// Opens the file, reads it through once to see that line 1 is the export's header and to count
// its lines, and takes the heap blocks for them. False with the failure (and nothing held).
bool OpenImport(PeriodImport& run, const char* fileName);

// Reads the lines after the header, keeping each closed period as a candidate and counting the
// unpaired lines. False when the file could not be read through (failure ReadFile).
bool ReadCandidates(PeriodImport& run);

// Checks every candidate against the log (running is what the status file says runs, up to
// now) and against the other candidates: the same client, start and stop as one there is
// already here; one overlapping a period there, or a candidate of its client that begins
// before it and is added (in an export, one of an earlier line), is refused. Learns which
// clients "Client.tbp" lacks. False with the failure.
bool CheckImport(PeriodImport& run);

// The lines refused, in the order of the file, from a last reading of it: for what they hold,
// or for an overlap. False after the last, or when the file could not be read (failure
// ReadFile).
bool NextRefusal(PeriodImport& run, ImportRefusal& refusal);

// The notes of the periods to add, from the lines' Description fields, written after the notes
// here to "Clientn.del" for the import to move in (the import's withNotes; nothing is written
// when no period to add has one). False when the file could not be read again (failure
// ReadFile) or the notes not written (notes.error and notes.file).
bool PrepareImportNotes(PeriodImport& run, NotesPrepared& notes);
// For an import not made: the notes' work file goes, and so does a "Client.tbn" that
// PrepareImportNotes made and that is still empty.
void DropImportNotes(PeriodImport& run);

// The candidates left, for the log: the periods to add, moved to the front of their block,
// and fileName (its base name, for Undo to name). Fills in the counts.
const LogImport& PeriodsToAdd(PeriodImport& run, const ClientName& fileName);

// Closes the file and gives back the blocks; a second call does nothing.
void CloseImport(PeriodImport& run);
