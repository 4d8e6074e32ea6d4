// The status file "Client.tbr" and the one status record the program holds in memory.
#pragma once
#include "platform/dos_file.h"
#include "records/data_records.h"

// Read at every pop-up, changed by the commands, always written whole. Its Reserved word is
// never set by the program: it is 0 until a status file has been read into this record and
// afterwards holds the value last read, so pass CurrentStatus to ReadStatusFile.
extern StatusRecord CurrentStatus;

constexpr const char* NoClientName = "None";   // compared exactly, case and all

// What reading "Client.tbr" found.
enum class StatusFileState : uint8_t {
    Whole,       // at least one record: the first one was read
    Short,       // shorter than one record: the fields it holds whole were read
    Missing,     // there is no such file
    NotOpened,   // it exists (or its directory does not) but cannot be opened: error says why
    NotRead,     // it was opened but a read or its close failed: error says why
};
struct StatusFileRead {
    StatusFileState state;
    uint16_t error;   // the DOS error of NotOpened and NotRead, else 0
};

// Reads "Client.tbr" over record without ever ending the program. Whole: record holds the
// file's first record. Short: the fields the file holds whole (the hot key, the name, the
// moment as time and date together, the Running byte) are read over record, which keeps its
// other fields. In every other state record is left as it was. A name whose length byte
// exceeds its capacity is cut to the capacity.
StatusFileRead ReadStatusFields(StatusRecord& record);

// Reads the single record of "Client.tbr". False, with the record left as it was, when the
// file cannot be opened or is shorter than one record; such a file counts as missing. A read
// or close error ends the program through the I/O error stop.
bool ReadStatusFile(StatusRecord& record);

// The record a new status file gets: the given hot key (the one in force), "None", now, not
// running. The Reserved word is left as it is.
void SetDefaultStatus(StatusRecord& record, HotKey hotKey);

// Rewrites "Client.tbr" with the record and closes it; the first DOS error, 0 when all went
// well. A file that was opened is closed even when a step failed.
uint16_t WriteStatus(const StatusRecord& record);

// The steps of WriteStatus, for callers that report each on its own: open for the rewrite,
// write the record, and the caller closes. The 39 bytes go in place over the old ones, so the
// old record stays until the new one is written and a full disk cannot refuse the write; then
// anything after them is cut. Only a missing file is created: an existing one that cannot be
// opened is left as it is.
uint16_t CreateStatusFile(FileHandle& handle);
uint16_t WriteStatusRecord(FileHandle handle, const StatusRecord& record);
