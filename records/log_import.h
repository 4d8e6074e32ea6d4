// Periods from another PC joining the time log, and their new clients the client names: one
// change of both data files, with its journal and its Undo.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "records/change_outcome.h"
#include "records/data_records.h"
#include "records/change_record.h"

// A period to add, as the import keeps it in a heap block: its client (an index into the
// import's clients) and its two moments.
#pragma pack(push, 1)
struct ImportedPeriod {
    uint16_t client;
    DayNumber startDate;
    ClockTime startTime;
    DayNumber stopDate;
    ClockTime stopTime;
};
// A client the import names, spelled as the file spells it; isNew when "Client.tbp" lacks it
// and a period to add is its: it joins the names.
struct ImportClient {
    ClientName name;
    uint8_t isNew;
};
#pragma pack(pop)
static_assert(sizeof(ImportedPeriod) == 18, "an imported period is a client index and four moments");
static_assert(sizeof(ImportClient) == 27, "an import client is a name and a flag");

// What to add: periods 0 to periodCount - 1 and clients 0 to clientCount - 1, each in a heap
// block; the file's base name goes into the change record, for Undo to name. With withNotes,
// "Clientn.del" holds the notes here and the new periods' notes after them.
struct LogImport {
    FarPtr periods;
    uint32_t periodCount;
    FarPtr clients;
    uint16_t clientCount;
    ClientName fileName;
    bool withNotes;
    FileFingerprint notes;        // what "Clientn.del" holds
    FileFingerprint notesFound;   // "Client.tbn" as its notes were read
};
ImportedPeriod ImportedPeriodAt(const LogImport& import, uint32_t index);
ImportClient ImportClientAt(const LogImport& import, uint16_t index);

// Writes "Clientd.del" (the log's whole records, then a start and a stop for every period, in
// order, named with the client's key) and "Clientc.del" (the names' whole records, then one
// for every new client), reads both back, removes the last change's backups and commits the
// change: "Client.tbp" and "Client.tbd" become the backups, the work files take their places
// (change_steps.cpp), and the journal the record of the change. The notes in "Clientn.del"
// (withNotes) move in with them in the same journal, "Client.tbn" becoming
// "Oldclnt.tbn", so that the one Undo takes them back too. A missing data file is created
// empty first, so that Undo can put it back. Until the journal, the last change keeps its
// backups and its Undo.
//
// Made, Unchanged with the fault (NoRoomForUndo when the disk has room only once the last
// change's backups go, and withoutUndo is false), or Interrupted as any change. When Unchanged,
// the notes' work file is left for the caller to try again with or to discard (DiscardNotes).
ChangeOutcome ImportIntoLog(const LogImport& import, bool withoutUndo = false);
