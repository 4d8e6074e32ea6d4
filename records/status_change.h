// A start or stop of a client's time: the status file and the time log changed together, so
// that they never disagree about whether the client's time is running.
#pragma once
#include "records/data_records.h"

enum class StatusChange : uint8_t {
    Done,              // the status file holds the new record and the log ends with its event
    StatusNotWritten,  // the status file could not be written; the old record is put back
    LogNotWritten,     // the log could not be written; the old record is back in the status file
    StatusNotPutBack,  // the log could not be written and the old record could not be put
                       // back: the status file holds the new record without its log record
};

// Writes after to the status file, then appends the event's log record (after's name in
// capitals, the label, after's moment). The status file comes first because its old record
// can be put back whole, where a log record once written would stay. Nothing is shown and
// CurrentStatus is not touched: the command reports and keeps the record that the file holds.
// A stop of a running period with a note then gives the note its stop. Until it has it, the
// note of the start alone still finds the period (NoteFits), and FinishStopOfNote gives it
// the stop at the next pop-up's entry, so a note file that cannot be rewritten keeps no stop
// from being written.
StatusChange ChangeStatus(const StatusRecord& before, const StatusRecord& after, const char* label);

// At a pop-up's entry: a stop cut before its note took the stop leaves the note of the start
// alone. While the log still ends with that period (a start of the status file's client, then
// the stop the status file holds), the note takes the stop now, before any other change.
void FinishStopOfNote(const StatusRecord& status);

// Writes record to the status file again unless the file still holds it, as after a write
// that failed before it changed anything. True when the file holds it afterwards.
bool PutBackStatus(const StatusRecord& record);
