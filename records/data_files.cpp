// The table of data file names, built from the directory that holds the program file.
#include "records/data_files.h"
#include "platform/dos_system.h"

namespace {
constexpr const char* BaseNames[DataFileCount] = {
    "Client.tbp", "Client.tbr", "Client.tbd", "Clientd.del", "Clientc.del", "Oldclnt.tbp", "Oldclnt.tbd",
};

ProgramDirText programDir;
char fullNames[DataFileCount][FullFileNameCapacity + 1];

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
    char path[128];
    ProgramPath(path);
    programDir = ProgramDirOf(path);
    for (int f = 0; f < DataFileCount; ++f) {
        int n = 0;
        for (int i = 0; i < programDir.Length(); ++i) fullNames[f][n++] = programDir[i];
        for (const char* base = BaseNames[f]; *base != 0; ++base) fullNames[f][n++] = *base;
        fullNames[f][n] = 0;
    }
}

const ProgramDirText& ProgramDir() { return programDir; }

const char* DataFileName(DataFile file) { return fullNames[int(file)]; }

const char* DataFileBaseName(DataFile file) { return BaseNames[int(file)]; }

bool IsOrdinaryFile(const char* name) {
    uint16_t attributes = 0;
    if (FileGetAttributes(name, attributes) != DosError::None) return false;
    return (attributes & (FileAttribute::Directory | FileAttribute::VolumeLabel)) == 0;
}

uint16_t WriteRecord(FileHandle handle, const void* record, uint16_t bytes) {
    uint16_t written = 0;
    uint16_t error = FileWrite(handle, record, bytes, written);
    if (error == DosError::None && written != bytes) error = DosError::WriteFault;
    return error;
}
