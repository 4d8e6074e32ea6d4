// The record of a change of the data files: kept beside the backups as "Oldclnt.tbc" (which
// change made them, when, and what the data files held right after it, so that Undo can see
// that nothing has been written since), and written first as "Newclnt.tbc", the journal that
// tells the recovery what a change under way is doing.
#pragma once
#include <cstdint>
#include "records/data_files.h"
#include "records/data_records.h"
#include "platform/far_pointer.h"

enum class ChangeKind : uint8_t {
    None,
    Deletion,       // a client's records left both data files
    Modification,   // a client's periods in the log were changed
    Undo,           // the backups are going back
    Note,           // a period's note was written: "Oldclnt.tbn" alone is its backup
    Import,         // periods from another PC's export joined the log, and their new clients the names
};
// The last kind there is: a record of a larger number is no record of this program's.
constexpr ChangeKind LastChangeKind = ChangeKind::Import;

// A file's length and a checksum of its bytes.
struct FileFingerprint {
    uint32_t size;
    uint32_t sum;
};
inline bool operator==(const FileFingerprint& a, const FileFingerprint& b) {
    return a.size == b.size && a.sum == b.sum;
}

// How a fingerprint's checksum is summed, which a change record's layout names:
// - Fnv1a: the FNV-1a sum of the bytes, one at a time (records of layout 3 and earlier).
// - WordSums: the bytes as 32-bit words (little-endian, the last one filled up with zero
//   bytes), summed, and the running sums summed in turn; the checksum is the sum of sums
//   XORed with the sum rotated by 16 bits. Two additions a word, and the sums of a block can
//   be carried on from any fingerprint that stands at a word's end, so one pass over a block
//   serves two fingerprints that take it unchanged.
enum class FingerprintKind : uint8_t { Fnv1a, WordSums };
constexpr FingerprintKind PresentFingerprint = FingerprintKind::WordSums;

// A fingerprint being summed: bytes are added in pieces of any length.
struct FingerprintSum {
    FingerprintKind kind;
    uint32_t size;
    uint32_t sum;         // the FNV-1a sum, or the words' sum
    uint32_t sumOfSums;   // WordSums: the sum of the running sums
    uint32_t partial;     // WordSums: the bytes of a word begun, from its low byte up
    uint8_t partialBytes;
};
FingerprintSum BeginFingerprint(FingerprintKind kind);
void AddToFingerprint(FingerprintSum& fingerprint, const void* bytes, uint16_t count);
// The same for bytes in far memory (a heap block).
void AddFarToFingerprint(FingerprintSum& fingerprint, FarPtr bytes, uint16_t count);
FileFingerprint FinishFingerprint(const FingerprintSum& fingerprint);
// The fingerprint of bytes in memory, and of no bytes.
FileFingerprint FingerprintOfBytes(FingerprintKind kind, const void* bytes, uint16_t count);
inline FileFingerprint EmptyFingerprint(FingerprintKind kind) { return FingerprintOfBytes(kind, nullptr, 0); }

// The word sums of a block of whole words, summed from nothing: added to any number of
// fingerprints that stand at a word's end (AddWordSums returns false, changing nothing, for
// one that does not, or for an FNV-1a sum).
struct BlockWordSums {
    uint32_t sum, sumOfSums;
    uint16_t words;
};
BlockWordSums FarBlockWordSums(FarPtr bytes, uint16_t words);
bool AddWordSums(FingerprintSum& fingerprint, const BlockWordSums& block);

// A heap block for moving files in large pieces (a DOS call costs a few hundred instructions
// and a little for every byte): 32,760 bytes, 728 log records, or the most of that the heap
// has, but not less than 4 KB; a capacity of 0 when the heap has no room for one.
struct FileBlock {
    FarPtr buffer;
    uint16_t capacity;   // in bytes
};
FileBlock TakeFileBlock();
void GiveBackFileBlock(const FileBlock& block);
// Reads the whole file; the DOS error of a file that cannot be read through.
uint16_t FingerprintOf(DataFile file, FingerprintKind kind, FileFingerprint& fingerprint);

// The record opens with these bytes; an earlier version's record (EarlierChangeRecord) has none.
constexpr uint8_t ChangeSignature[8] = {'C', 'H', 'R', 'O', 'N', 'E', 'X', 0x1A};
// The layout names the fields and how the record's fingerprints are summed: 4 with word sums,
// the layout records are written in; 3 the same fields with FNV-1a sums, as the version before
// wrote them, still read and still undone.
constexpr uint8_t ChangeLayout = 4;
constexpr uint8_t Fnv1aChangeLayout = 3;
// Layout 2 ends after the status records with its check: it has no notes (FNV-1a too).
constexpr uint8_t NotesUnknownLayout = 2;
constexpr uint16_t NotesUnknownRecordSize = 160;

#pragma pack(push, 1)
struct ChangeRecord {
    uint8_t signature[8];            // ChangeSignature
    uint8_t layout;                  // ChangeLayout or Fnv1aChangeLayout
    uint8_t kind;                    // a ChangeKind
    uint8_t statusChanged;           // the change rewrites the status record
    uint8_t backupsKnown;            // namesBefore and logBefore are filled in
    ClientName clientName;           // the client changed, as the user picked it (an import: the file's name)
    ClockTime time;                  // when the change was made
    DayNumber date;
    FileFingerprint names;           // "Client.tbp" and "Client.tbd" as the change leaves them
    FileFingerprint log;
    FileFingerprint namesBefore;     // and as it found them: what the backups hold
    FileFingerprint logBefore;
    StatusRecord statusBefore;
    StatusRecord statusAfter;
    uint8_t notesCovered;            // "Oldclnt.tbn" holds "Client.tbn" as the change found it
    FileFingerprint notes;           // "Client.tbn" as the change leaves it
    uint32_t check;                  // FNV-1a of every byte before it, in every layout: a record cut short fails it
};
// "Oldclnt.tbc" as earlier versions wrote it: no signature, no fingerprints of the backups.
struct EarlierChangeRecord {
    uint8_t kind;
    uint8_t statusChanged;
    ClientName clientName;
    ClockTime time;
    DayNumber date;
    FileFingerprint names;
    FileFingerprint log;
    StatusRecord statusBefore;
    StatusRecord statusAfter;
};
#pragma pack(pop)
static_assert(sizeof(ChangeRecord) == 169, "change record size");
static_assert(offsetof(ChangeRecord, notesCovered) == NotesUnknownRecordSize - 4, "change record notes offset");
static_assert(offsetof(ChangeRecord, clientName) == 12, "change record name offset");
static_assert(offsetof(ChangeRecord, statusBefore) == 78, "change record status offset");
static_assert(sizeof(EarlierChangeRecord) == 130, "earlier change record size");

// How the record's fingerprints are summed; a record of layout 2 or an earlier version's is
// read as one of Fnv1aChangeLayout.
FingerprintKind FingerprintKindOf(const ChangeRecord& record);

// A record for a change of this kind, made now, in this version's layout, with the status as
// it is: the fingerprints (PresentFingerprint) and the status after are for the change to fill
// in.
ChangeRecord NewChangeRecord(ChangeKind kind, const ClientName& client);

// Removes the backups of the last change, "Oldclnt.tbd", "Oldclnt.tbp" and then
// "Oldclnt.tbc"; a file that is not there is fine. The DOS error of the first one that could
// not be removed, and which one it was.
uint16_t RemoveBackups(DataFile& failed);

// Copies a file byte for byte, a partial record at its end included, taking its fingerprint
// (PresentFingerprint).
// The DOS error of the first step that failed, and whether that was the source's opening.
uint16_t CopyWholeFile(DataFile from, DataFile to, FileFingerprint& copied, bool& sourceMissing);

// Creates the file with the record, its signature and check filled in, and the layout its
// fingerprints were summed for (a record of neither layout gets this version's); the first DOS
// error.
uint16_t WriteChangeRecord(DataFile file, const ChangeRecord& record);

enum class RecordRead : uint8_t {
    Whole,     // a record of this version, or an earlier one's (then backupsKnown is 0)
    Missing,   // no such file
    Damaged,   // too short, too long, or not a record: a write cut short, or no record at all
    Failed,    // the file cannot be opened or read: error says why
};
// Reads a change record, an earlier version's too (130 bytes, or layout 2 of 160 bytes: the
// notes not covered); earlier tells which it was.
RecordRead ReadChangeRecord(DataFile file, ChangeRecord& record, bool& earlier, uint16_t& error);
// True when "Oldclnt.tbc" holds a whole record: a change is on record.
bool ReadChangeRecord(ChangeRecord& record);

// The status a change puts in place: the client, its moment and whether it runs come from
// wanted; the hot key and the Reserved word stay as the status file holds them now.
StatusRecord StatusWithMomentOf(const StatusRecord& now, const StatusRecord& wanted);
