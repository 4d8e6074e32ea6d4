// How far the long piece of work under way is (a report, a summary or an export over a long
// log), for the progress line: the steps of its phase (records read, sort steps, entries
// printed) against their number, and whether Esc has stopped it. One such work runs at a time.
// Its loops step it by plain calls, so that start-up code can take part without making a
// function pointer; work that was never begun steps without a line and is never cancelled.
#pragma once
#include <cstdint>

// Work over a log of logRecords records: the line shows from ProgressFromRecords on
// (records/log_change.h), as Modify's does. Nothing is drawn yet.
void BeginWork(uint32_t logRecords);

// A new phase of total steps under its name ("Sorting"); its first step draws the line.
void BeginPhase(const char* what, uint32_t total);

// Counts steps of the phase: at its first step, and after every ProgressEveryRecords more, the
// line is drawn and Esc looked for. False once the work is cancelled.
bool StepWork(uint16_t steps);

bool WorkCancelled();

// Puts back the row under the line, when it was shown; the work is over and no longer
// cancelled.
void EndWork();
