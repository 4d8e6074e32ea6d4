// The record kept beside the backups: which change made them, when, and what the data files
// held right after it, so that the recovery can tell the changes apart and Undo can see that
// nothing has been written since.
#pragma once
#include <cstdint>
#include "records/data_files.h"
#include "records/data_records.h"

enum class ChangeKind : uint8_t {
    None,
    Deletion,       // a client's records left both data files
    Modification,   // a client's periods in the log were changed
    Undo,           // the backups are going back; set before the first rename of an Undo
    Note,           // a period's note was written: only "Oldclnt.tbn" is its backup
};

// A file's length and an FNV-1a checksum of its bytes.
struct FileFingerprint {
    uint32_t size;
    uint32_t sum;
};
constexpr FileFingerprint EmptyFingerprint = {0, 2166136261u};
void AddToFingerprint(FileFingerprint& fingerprint, const void* bytes, uint16_t count);
inline bool operator==(const FileFingerprint& a, const FileFingerprint& b) {
    return a.size == b.size && a.sum == b.sum;
}
// Reads the whole file; the DOS error of a file that cannot be read through.
uint16_t FingerprintOf(DataFile file, FileFingerprint& fingerprint);

#pragma pack(push, 1)
// "Oldclnt.tbc": exactly one record.
struct ChangeRecord {
    uint8_t kind;             // a ChangeKind
    uint8_t statusChanged;    // the change rewrote the status record
    ClientName clientName;    // the client changed, as the user picked it
    ClockTime time;           // when the change was made
    DayNumber date;
    FileFingerprint names;    // "Client.tbp" and "Client.tbd" as the change left them
    FileFingerprint log;
    StatusRecord statusBefore;
    StatusRecord statusAfter;
    // The notes: an earlier record ends before these and reads with notesCovered 0.
    uint8_t notesCovered;     // "Oldclnt.tbn" holds "Client.tbn" as it was before the change
    FileFingerprint notes;    // "Client.tbn" as the change left it
};
#pragma pack(pop)
static_assert(sizeof(ChangeRecord) == 139, "change record size");
constexpr uint16_t EarlierChangeRecordSize = 130;   // a record written before notes existed
static_assert(offsetof(ChangeRecord, notesCovered) == EarlierChangeRecordSize, "change record notes offset");

// Removes the backups of the last change, "Oldclnt.tbd", "Oldclnt.tbp" and then
// "Oldclnt.tbc" ("Oldclnt.tbn" counts only while a record says it covers the notes, and is
// written afresh before one does); a file that is not there is fine. The DOS error of the first one that could
// not be removed, and which one it was.
uint16_t RemoveBackups(DataFile& failed);
// Writes the change record after RemoveBackups; one that cannot be written whole is removed
// again, since a change left unrecorded would be taken for a deletion. The DOS error, with
// failed set to the record's file.
uint16_t PutChangeRecord(const ChangeRecord& record, DataFile& failed);

// Copies a file byte for byte, a partial record at its end included, taking its fingerprint.
// The DOS error of the first step that failed, and whether that was the source's opening.
uint16_t CopyWholeFile(DataFile from, DataFile to, FileFingerprint& copied, bool& sourceMissing);

// Creates "Oldclnt.tbc" with the record; the first DOS error.
uint16_t WriteChangeRecord(const ChangeRecord& record);
// False when the file is missing, short or cannot be read: no change is on record. A record of
// the earlier 130 bytes reads with the notes not covered.
bool ReadChangeRecord(ChangeRecord& record);

// The status a change puts in place: the client, its moment and whether it runs come from
// wanted; the hot key and the Reserved word stay as the status file holds them now.
StatusRecord StatusWithMomentOf(const StatusRecord& now, const StatusRecord& wanted);
