// Where the data files live, their full names, and the record-sized writes they all use.
#pragma once
#include <cstdint>
#include "platform/dos_file.h"
#include "platform/pstring.h"

// The directory part of a DOS path: drive, colon, a backslash and a path of up to 63
// characters, with the closing backslash that the base names are put after.
constexpr int ProgramDirCapacity = 67;
using ProgramDirText = PString<ProgramDirCapacity>;
// The longest base name is 8.3, so a full name fits DOS's limit of 80 bytes with its zero.
constexpr int FullFileNameCapacity = ProgramDirCapacity + 12;

enum class DataFile : uint8_t {
    ClientNames,     // "Client.tbp"
    Status,          // "Client.tbr"
    TimeLog,         // "Client.tbd"
    NewTimeLog,      // "Clientd.del": the log a change puts in place, or the one an Undo takes away
    NewClientNames,  // "Clientc.del": the same for the client names (Modify: the names' backup to be)
    OldClientNames,  // "Oldclnt.tbp", as it was before the last deletion, modification or import
    OldTimeLog,      // "Oldclnt.tbd", as it was before the last deletion, modification or import
    LastChange,      // "Oldclnt.tbc": which change the backups are from (change_record.h)
    NewChange,       // "Newclnt.tbc": the record of the change under way, its journal
    Notes,           // "Client.tbn": the periods' notes (period_notes.h)
    NewNotes,        // "Clientn.del", while the notes are rewritten
    OldNotes,        // "Oldclnt.tbn", as they were before the last change
};
constexpr int DataFileCount = 12;

// The directory of the program file, ending in "\": the path up to its last "\" or ":", the
// root "\" of the current drive when there is none. A directory too long for a DOS path is
// cut, always leaving room for the closing "\".
ProgramDirText ProgramDirOf(const char* programPath);

// Builds the table of full names from the program's own path, once at start-up. Before the
// first call every name is empty.
void BuildFileNames();
const ProgramDirText& ProgramDir();
const char* ProgramFile();                     // the program's own path, as BuildFileNames read it
const char* DataFileName(DataFile file);       // zero-terminated full name
const char* DataFileBaseName(DataFile file);   // as the program spells it, "Client.tbp"

// True when the name is an existing file, not a directory or volume label.
bool IsOrdinaryFile(const char* name);

// Writes a whole record. DOS reports a full disk only by writing fewer bytes, so a short
// write is returned as a write fault.
uint16_t WriteRecord(FileHandle handle, const void* record, uint16_t bytes);
