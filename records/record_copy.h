// A data file copied record by record to a work file, with records of its own after them: the
// import's new log and names.
#pragma once
#include <cstdint>
#include "records/change_record.h"
#include "records/data_files.h"

enum class RecordCopyFault : uint8_t { None, Source, Copy };

// A data file's copy under way.
struct WorkCopy {
    FileHandle copy;
    FingerprintSum written;
    bool failed;   // a write failed: nothing more is written
};

// Creates the work file and copies the whole records of the data file into it, taking the
// fingerprint of all the data file holds (a partial record at its end included: the backup
// keeps it) and of what was written. After a fault nothing is left open.
RecordCopyFault BeginCopy(DataFile from, DataFile to, uint16_t recordSize, WorkCopy& work, FileFingerprint& read);
// One record more after them.
void PutRecord(WorkCopy& work, const void* record, uint16_t bytes);
// Closes the work file and reads it back: a disk that takes more than it keeps is found here.
bool EndCopy(DataFile to, WorkCopy& work);

// A data file that is not there is made empty, as Start would make it; the DOS error.
uint16_t CreateIfMissing(DataFile file);
