// "/E file [from [to]]": every client's periods as a CSV file, from the DOS prompt.
#pragma once

// What the exit code of "/E" tells a batch file.
namespace ExportExit {
constexpr int Written = 0;
constexpr int Failed = 2;   // a bad date or file name, or the file could not be written whole
}

// Reads the arguments after "/E" (the file, then dates as mm/dd/yy, by default every date),
// writes the file and a line on standard output saying what came of it; returns the exit code.
int ExportFromCommandLine();
