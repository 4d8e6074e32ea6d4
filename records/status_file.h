// The status file "Client.tbr" and the one status record the program holds in memory.
#pragma once
#include "platform/dos_file.h"
#include "records/data_records.h"

// Read at every pop-up, changed by the commands, always written whole. Its Reserved word is
// never set by the program: it is 0 until a status file has been read into this record and
// afterwards holds the value last read, so pass CurrentStatus to ReadStatusFile.
extern StatusRecord CurrentStatus;

constexpr const char* NoClientName = "None";   // compared exactly, case and all

// Reads the single record of "Client.tbr". False, with the record left as it was, when the
// file cannot be opened or is shorter than one record; such a file counts as missing. A name
// whose length byte exceeds its capacity is cut to the capacity. A read or close error ends
// the program through the I/O error stop.
bool ReadStatusFile(StatusRecord& record);

// The record a new status file gets: the default hot key, "None", now, not running. The
// Reserved word is left as it is.
void SetDefaultStatus(StatusRecord& record);

// The steps of rewriting the status file, for a caller that must report each on its own:
// create anew (an existing file is truncated), write the record, and the caller closes.
uint16_t CreateStatusFile(FileHandle& handle);
uint16_t WriteStatusRecord(FileHandle handle, const StatusRecord& record);

// Creates "Client.tbr" anew, writes the record and closes the file; the first DOS error, 0
// when all went well. A file that was created is closed even when the write failed.
uint16_t WriteStatus(const StatusRecord& record);
