// Where a report may go: never over one of Chronex's own files.
#pragma once
#include "platform/pstring.h"

// A file's name without its directory, as DOS spells it: "CLIENT.TBD".
using BaseFileName = PString<12>;

// True when the output name, as DOS resolves it to a full path, is one of Chronex's files: the
// data files, the work files and backups of a deletion, the report's spill file in the current
// directory, the swap files of the resident copy and the program file. Case, relative paths
// and ".." make no difference. file is then that file's base name; otherwise it is empty. A
// name DOS cannot resolve names none of them (DOS could not create it either).
bool IsChronexFile(const char* outputName, BaseFileName& file);
