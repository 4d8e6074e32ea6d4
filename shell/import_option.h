// "/I file": the periods of an export made on another PC joined to this PC's files.
#pragma once

// What the exit code of "/I" tells a batch file.
namespace ImportExit {
constexpr int Imported = 0;   // every line was imported, already here, or skipped
constexpr int SomeRefused = 1;   // the rest was imported, but lines were refused
constexpr int NothingDone = 2;   // not an export, unreadable, too big, or a failed write
}

// Reads the file named after "/I", imports its periods as one change (quiet: no question when
// the disk holds the change only without the last change's Undo, the import is refused then),
// writes a line for every refused line and a summary on standard output; returns the exit code.
int ImportFromCommandLine(bool quiet);
