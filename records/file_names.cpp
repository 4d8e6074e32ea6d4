// The data file names, built once at start-up from the directory that holds the program file:
// the copy stays where it was started, so its pop-ups use the same names.
#include "records/data_files.h"
#include "platform/dos_system.h"
#include "records/data_file_table.h"

namespace {
// The index of the last "\" or ":", -1 when there is none.
int LastSeparator(const char* path) {
    int last = -1;
    for (int i = 0; path[i] != 0; ++i)
        if (path[i] == '\\' || path[i] == ':') last = i;
    return last;
}
}  // namespace

ProgramDirText ProgramDirOf(const char* programPath) {
    int end = LastSeparator(programPath);   // the directory part is programPath[0 .. end)
    if (end >= 0 && programPath[end] == ':') {
        end += 1;                          // "C:NAME" keeps its "C:"
    } else if (end >= 1 && programPath[end - 1] == ':') {
        end += 1;                          // a root directory keeps "C:\"
    } else if (end < 0) {
        end = 0;
    }
    if (end > ProgramDirCapacity - 1) end = ProgramDirCapacity - 1;
    ProgramDirText dir;
    dir.Clear();
    for (int i = 0; i < end; ++i) dir.Append(programPath[i]);
    if (dir.Length() == 0 || dir[dir.Length() - 1] != '\\') dir.Append('\\');
    return dir;
}

void BuildFileNames() {
    ProgramPath(DataFileNames.programFile);
    const ProgramDirText& dir = DataFileNames.programDir = ProgramDirOf(DataFileNames.programFile);
    for (int f = 0; f < DataFileCount; ++f) {
        char* name = DataFileNames.fullNames[f];
        int n = 0;
        for (int i = 0; i < dir.Length(); ++i) name[n++] = dir[i];
        for (const char* base = DataFileBaseName(DataFile(f)); *base != 0; ++base) name[n++] = *base;
        name[n] = 0;
    }
}
