// Telling whether a report's output name is one of Chronex's own files, by full DOS paths.
#include "reports/report_target.h"
#include <cstddef>
#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "records/data_files.h"
#include "reports/report_store.h"
#include "resident/kernel_link.h"

namespace {
char Capital(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (Capital(*a) != Capital(*b)) return false;
    return *a == *b;
}

// True when name resolves to the full path target.
bool ResolvesTo(const char* name, const char* target) {
    if (name[0] == 0) return false;
    char full[128];
    return TrueName(name, full) == DosError::None && SameName(full, target);
}

bool IsOwnFile(const char* target) {
    for (int f = 0; f < DataFileCount; ++f)
        if (ResolvesTo(DataFileName(DataFile(f)), target)) return true;
    if (ResolvesTo(SpillFileName, target)) return true;
    char swapName[SwapFileNameBytes];
    SwapFileName(BlockField(0), offsetof(ManagerBlock, swapFile1), swapName);
    if (ResolvesTo(swapName, target)) return true;
    SwapFileName(BlockField(0), offsetof(ManagerBlock, swapFile2), swapName);
    if (ResolvesTo(swapName, target)) return true;
    return ResolvesTo(ProgramFile(), target);
}
}  // namespace

bool IsChronexFile(const char* outputName, BaseFileName& file) {
    file.Clear();
    char target[128];
    if (TrueName(outputName, target) != DosError::None || !IsOwnFile(target)) return false;
    int start = 0;
    for (int i = 0; target[i] != 0; ++i)
        if (target[i] == '\\' || target[i] == ':' || target[i] == '/') start = i + 1;
    for (int i = start; target[i] != 0 && file.Length() < BaseFileName::capacity; ++i) file.Append(target[i]);
    return true;
}
