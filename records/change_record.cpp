// The change record, in this version's layout and an earlier one's, and the fingerprints of the
// data files it holds.
#include "records/change_record.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "records/date_time.h"
#include "records/status_file.h"

namespace {
constexpr uint32_t FnvBasis = 2166136261u, FnvPrime = 16777619u;

[[gnu::always_inline]] inline void AddWord(FingerprintSum& fingerprint, uint32_t word) {
    fingerprint.sum += word;
    fingerprint.sumOfSums += fingerprint.sum;
}

void AddByte(FingerprintSum& fingerprint, uint8_t byte) {
    fingerprint.partial |= uint32_t(byte) << (8 * fingerprint.partialBytes);
    if (++fingerprint.partialBytes < 4) return;
    AddWord(fingerprint, fingerprint.partial);
    fingerprint.partial = 0;
    fingerprint.partialBytes = 0;
}
}  // namespace

FingerprintSum BeginFingerprint(FingerprintKind kind) {
    FingerprintSum fingerprint = {};
    fingerprint.kind = kind;
    if (kind == FingerprintKind::Fnv1a) fingerprint.sum = FnvBasis;
    return fingerprint;
}

void AddToFingerprint(FingerprintSum& fingerprint, const void* bytes, uint16_t count) {
    const uint8_t* byte = static_cast<const uint8_t*>(bytes);
    fingerprint.size += count;
    uint16_t i = 0;
    if (fingerprint.kind == FingerprintKind::Fnv1a) {
        uint32_t sum = fingerprint.sum;
        for (; i < count; ++i) sum = (sum ^ byte[i]) * FnvPrime;
        fingerprint.sum = sum;
        return;
    }
    for (; i < count && fingerprint.partialBytes != 0; ++i) AddByte(fingerprint, byte[i]);
    for (; uint16_t(count - i) >= 4; i = uint16_t(i + 4)) {
        uint32_t word;
        __builtin_memcpy(&word, byte + i, sizeof word);
        AddWord(fingerprint, word);
    }
    for (; i < count; ++i) AddByte(fingerprint, byte[i]);
}

void AddFarToFingerprint(FingerprintSum& fingerprint, FarPtr bytes, uint16_t count) {
    if (fingerprint.kind == FingerprintKind::Fnv1a) {
        fingerprint.sum = FarFnv1a(fingerprint.sum, bytes, count);
        fingerprint.size += count;
        return;
    }
    fingerprint.size += count;
    uint16_t i = 0;
    for (; i < count && fingerprint.partialBytes != 0; ++i)
        AddByte(fingerprint, FarRead8(FarPtr{uint16_t(bytes.offset + i), bytes.segment}));
    uint16_t words = uint16_t((count - i) / 4);
    FarWordSums(fingerprint.sum, fingerprint.sumOfSums, FarPtr{uint16_t(bytes.offset + i), bytes.segment}, words);
    for (i = uint16_t(i + words * 4); i < count; ++i)
        AddByte(fingerprint, FarRead8(FarPtr{uint16_t(bytes.offset + i), bytes.segment}));
}

FileFingerprint FinishFingerprint(const FingerprintSum& fingerprint) {
    if (fingerprint.kind == FingerprintKind::Fnv1a) return FileFingerprint{fingerprint.size, fingerprint.sum};
    FingerprintSum whole = fingerprint;
    if (whole.partialBytes != 0) AddWord(whole, whole.partial);
    uint32_t rotated = whole.sum << 16 | whole.sum >> 16;
    return FileFingerprint{whole.size, whole.sumOfSums ^ rotated};
}

FileFingerprint FingerprintOfBytes(FingerprintKind kind, const void* bytes, uint16_t count) {
    FingerprintSum fingerprint = BeginFingerprint(kind);
    AddToFingerprint(fingerprint, bytes, count);
    return FinishFingerprint(fingerprint);
}

BlockWordSums FarBlockWordSums(FarPtr bytes, uint16_t words) {
    BlockWordSums block = {0, 0, words};
    FarWordSums(block.sum, block.sumOfSums, bytes, words);
    return block;
}

// Each running sum of the block is the fingerprint's sum before it plus the block's own.
bool AddWordSums(FingerprintSum& fingerprint, const BlockWordSums& block) {
    if (fingerprint.kind != FingerprintKind::WordSums || fingerprint.partialBytes != 0) return false;
    fingerprint.sumOfSums += uint32_t(block.words) * fingerprint.sum + block.sumOfSums;
    fingerprint.sum += block.sum;
    fingerprint.size += uint32_t(block.words) * 4;
    return true;
}

FingerprintKind FingerprintKindOf(const ChangeRecord& record) {
    return record.layout == Fnv1aChangeLayout ? FingerprintKind::Fnv1a : FingerprintKind::WordSums;
}

FileBlock TakeFileBlock() {
    constexpr uint16_t Largest = 728 * sizeof(LogRecord), Smallest = 4096;
    uint32_t room = HeapLargestFree();
    uint16_t bytes = room >= Largest ? Largest : uint16_t(room / sizeof(LogRecord) * sizeof(LogRecord));
    FarPtr buffer = bytes >= Smallest ? HeapAlloc(bytes) : NilFar();
    if (IsNil(buffer)) return FileBlock{NilFar(), 0};
    return FileBlock{buffer, bytes};
}

void GiveBackFileBlock(const FileBlock& block) {
    if (block.capacity != 0) HeapFree(block.buffer, block.capacity);
}

namespace {
// Reads an open file to its end into the fingerprint, writing each piece to copy as well when
// it is not null: through a heap block, or a small buffer when the heap has no room for one.
// The DOS error of the first read or write that failed.
uint16_t ReadThrough(FileHandle source, const FileHandle* copy, FingerprintKind kind, FileFingerprint& fingerprint) {
    FingerprintSum sum = BeginFingerprint(kind);
    uint8_t small[256];
    FileBlock block = TakeFileBlock();
    FarPtr buffer = block.capacity != 0 ? block.buffer : FarAddressOf(small);
    uint16_t capacity = block.capacity != 0 ? block.capacity : uint16_t(sizeof small);
    uint16_t error = DosError::None;
    for (;;) {
        uint16_t bytesRead = 0, written = 0;
        error = FileReadFar(source, buffer, capacity, bytesRead);
        if (error == DosError::None && bytesRead != 0 && copy != nullptr) {
            error = FileWriteFar(*copy, buffer, bytesRead, written);
            if (error == DosError::None && written != bytesRead) error = DosError::WriteFault;
        }
        if (error != DosError::None || bytesRead == 0) break;
        AddFarToFingerprint(sum, buffer, bytesRead);
    }
    GiveBackFileBlock(block);
    fingerprint = FinishFingerprint(sum);
    return error;
}

// The check of a record: the sum of its bytes up to the check itself.
uint32_t CheckOfBytes(const void* bytes, uint16_t count) {
    return FingerprintOfBytes(FingerprintKind::Fnv1a, bytes, count).sum;
}

bool KnownLayout(uint8_t layout) { return layout == ChangeLayout || layout == Fnv1aChangeLayout; }
uint32_t CheckOf(const ChangeRecord& record) { return CheckOfBytes(&record, uint16_t(offsetof(ChangeRecord, check))); }

bool Signed(const ChangeRecord& record) {
    for (unsigned i = 0; i < sizeof ChangeSignature; ++i)
        if (record.signature[i] != ChangeSignature[i]) return false;
    return KnownLayout(record.layout) && record.check == CheckOf(record);
}

bool KnownKind(uint8_t kind) { return kind >= uint8_t(ChangeKind::Deletion) && kind <= uint8_t(LastChangeKind); }

// A record of layout 2: this layout's fields up to the notes, its check right after them.
bool ReadNotesUnknown(const uint8_t* bytes, ChangeRecord& record) {
    constexpr uint16_t checkAt = NotesUnknownRecordSize - 4;
    uint32_t check = 0;
    for (int i = 3; i >= 0; --i) check = (check << 8) | bytes[checkAt + i];
    ChangeRecord read = {};
    for (unsigned i = 0; i < checkAt; ++i) reinterpret_cast<uint8_t*>(&read)[i] = bytes[i];
    for (unsigned i = 0; i < sizeof ChangeSignature; ++i)
        if (read.signature[i] != ChangeSignature[i]) return false;
    if (read.layout != NotesUnknownLayout || check != CheckOfBytes(bytes, checkAt) || !KnownKind(read.kind))
        return false;
    // Its fingerprints are FNV-1a sums, as in the layout that added the notes.
    read.layout = Fnv1aChangeLayout;
    read.notesCovered = 0;
    read.notes = EmptyFingerprint(FingerprintKind::Fnv1a);
    record = read;
    return true;
}

ChangeRecord FromEarlier(const EarlierChangeRecord& earlier) {
    ChangeRecord record = {};
    record.layout = Fnv1aChangeLayout;
    record.kind = earlier.kind;
    record.statusChanged = earlier.statusChanged;
    record.clientName = earlier.clientName;
    record.time = earlier.time;
    record.date = earlier.date;
    record.names = earlier.names;
    record.log = earlier.log;
    record.statusBefore = earlier.statusBefore;
    record.statusAfter = earlier.statusAfter;
    return record;
}
}  // namespace

uint16_t FingerprintOf(DataFile file, FingerprintKind kind, FileFingerprint& fingerprint) {
    fingerprint = EmptyFingerprint(kind);
    FileHandle handle;
    uint16_t error = FileOpen(DataFileName(file), OpenMode::Read, handle);
    if (error != DosError::None) return error;
    error = ReadThrough(handle, nullptr, kind, fingerprint);
    uint16_t closeError = FileClose(handle);
    return error != DosError::None ? error : closeError;
}

ChangeRecord NewChangeRecord(ChangeKind kind, const ClientName& client) {
    ChangeRecord record = {};
    record.layout = ChangeLayout;
    record.kind = uint8_t(kind);
    record.clientName = client;
    record.time = CurrentTime();
    record.date = Today();
    record.statusBefore = CurrentStatus;
    record.statusAfter = CurrentStatus;
    return record;
}

uint16_t WriteChangeRecord(DataFile file, const ChangeRecord& record) {
    ChangeRecord sealed = record;
    for (unsigned i = 0; i < sizeof ChangeSignature; ++i) sealed.signature[i] = ChangeSignature[i];
    if (!KnownLayout(sealed.layout)) sealed.layout = ChangeLayout;
    sealed.check = CheckOf(sealed);
    FileHandle handle;
    uint16_t error = FileCreate(DataFileName(file), 0, handle);
    if (error != DosError::None) return error;
    error = WriteRecord(handle, &sealed, sizeof sealed);
    uint16_t closeError = FileClose(handle);
    return error != DosError::None ? error : closeError;
}

RecordRead ReadChangeRecord(DataFile file, ChangeRecord& record, bool& earlier, uint16_t& error) {
    earlier = false;
    FileHandle handle;
    error = FileOpen(DataFileName(file), OpenMode::Read, handle);
    if (error == DosError::FileNotFound || error == DosError::PathNotFound) {
        error = DosError::None;
        return RecordRead::Missing;
    }
    if (error != DosError::None) return RecordRead::Failed;
    // One byte more than a record, to tell a whole file from a longer one.
    uint8_t bytes[sizeof(ChangeRecord) + 1];
    uint16_t bytesRead = 0, total = 0;
    do {
        error = FileRead(handle, bytes + total, uint16_t(sizeof bytes - total), bytesRead);
        total = uint16_t(total + bytesRead);
    } while (error == DosError::None && bytesRead != 0 && total < sizeof bytes);
    uint16_t closeError = FileClose(handle);
    if (error == DosError::None) error = closeError;
    if (error != DosError::None) return RecordRead::Failed;
    if (total == sizeof(EarlierChangeRecord)) {
        EarlierChangeRecord read;
        for (unsigned i = 0; i < sizeof read; ++i) reinterpret_cast<uint8_t*>(&read)[i] = bytes[i];
        // Earlier versions knew no import.
        if (read.kind < uint8_t(ChangeKind::Deletion) || read.kind > uint8_t(ChangeKind::Undo)) return RecordRead::Damaged;
        record = FromEarlier(read);
        earlier = true;
        return RecordRead::Whole;
    }
    if (total == NotesUnknownRecordSize) return ReadNotesUnknown(bytes, record) ? RecordRead::Whole : RecordRead::Damaged;
    if (total != sizeof(ChangeRecord)) return RecordRead::Damaged;
    ChangeRecord read;
    for (unsigned i = 0; i < sizeof read; ++i) reinterpret_cast<uint8_t*>(&read)[i] = bytes[i];
    if (!Signed(read) || !KnownKind(read.kind)) return RecordRead::Damaged;
    record = read;
    return RecordRead::Whole;
}

bool ReadChangeRecord(ChangeRecord& record) {
    bool earlier = false;
    uint16_t error = DosError::None;
    return ReadChangeRecord(DataFile::LastChange, record, earlier, error) == RecordRead::Whole;
}

StatusRecord StatusWithMomentOf(const StatusRecord& now, const StatusRecord& wanted) {
    StatusRecord status = now;
    status.clientName = wanted.clientName;
    status.eventTime = wanted.eventTime;
    status.eventDate = wanted.eventDate;
    status.running = wanted.running;
    return status;
}

uint16_t RemoveBackups(DataFile& failed) {
    constexpr DataFile Backups[] = {DataFile::OldTimeLog, DataFile::OldClientNames, DataFile::LastChange};
    for (DataFile backup : Backups) {
        uint16_t error = FileDelete(DataFileName(backup));
        if (error != DosError::None && error != DosError::FileNotFound) {
            failed = backup;
            return error;
        }
    }
    return DosError::None;
}

uint16_t CopyWholeFile(DataFile from, DataFile to, FileFingerprint& copied, bool& sourceMissing) {
    copied = EmptyFingerprint(PresentFingerprint);
    FileHandle source, copy;
    uint16_t error = FileOpen(DataFileName(from), OpenMode::Read, source);
    sourceMissing = error != DosError::None;
    if (sourceMissing) return error;
    error = FileCreate(DataFileName(to), 0, copy);
    if (error != DosError::None) {
        FileClose(source);
        return error;
    }
    error = ReadThrough(source, &copy, PresentFingerprint, copied);
    uint16_t copyClose = FileClose(copy), sourceClose = FileClose(source);
    if (error == DosError::None) error = copyClose;
    return error != DosError::None ? error : sourceClose;
}
