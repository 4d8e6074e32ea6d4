// The change record, in this version's layout and an earlier one's, and the fingerprints of the
// data files it holds.
#include "records/change_record.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "records/date_time.h"
#include "records/status_file.h"

void AddToFingerprint(FileFingerprint& fingerprint, const void* bytes, uint16_t count) {
    constexpr uint32_t Prime = 16777619u;
    const uint8_t* byte = static_cast<const uint8_t*>(bytes);
    uint32_t sum = fingerprint.sum;
    // Four bytes a turn, the sum kept in a register: the log's rewrite sums its bytes three
    // times (as read, as written, and as the disk gives them back).
    uint16_t i = 0;
    for (; uint16_t(count - i) >= 4; i = uint16_t(i + 4)) {
        sum = (sum ^ byte[i]) * Prime;
        sum = (sum ^ byte[i + 1]) * Prime;
        sum = (sum ^ byte[i + 2]) * Prime;
        sum = (sum ^ byte[i + 3]) * Prime;
    }
    for (; i < count; ++i) sum = (sum ^ byte[i]) * Prime;
    fingerprint.sum = sum;
    fingerprint.size += count;
}

void AddFarToFingerprint(FileFingerprint& fingerprint, FarPtr bytes, uint16_t count) {
    fingerprint.sum = FarFnv1a(fingerprint.sum, bytes, count);
    fingerprint.size += count;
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
uint16_t ReadThrough(FileHandle source, const FileHandle* copy, FileFingerprint& fingerprint) {
    fingerprint = EmptyFingerprint;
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
        AddFarToFingerprint(fingerprint, buffer, bytesRead);
    }
    GiveBackFileBlock(block);
    return error;
}

// The check of a record: the sum of its bytes up to the check itself.
uint32_t CheckOfBytes(const void* bytes, uint16_t count) {
    FileFingerprint sum = EmptyFingerprint;
    AddToFingerprint(sum, bytes, count);
    return sum.sum;
}
uint32_t CheckOf(const ChangeRecord& record) { return CheckOfBytes(&record, uint16_t(offsetof(ChangeRecord, check))); }

bool Signed(const ChangeRecord& record) {
    for (unsigned i = 0; i < sizeof ChangeSignature; ++i)
        if (record.signature[i] != ChangeSignature[i]) return false;
    return record.layout == ChangeLayout && record.check == CheckOf(record);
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
    read.notesCovered = 0;
    read.notes = EmptyFingerprint;
    record = read;
    return true;
}

ChangeRecord FromEarlier(const EarlierChangeRecord& earlier) {
    ChangeRecord record = {};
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

uint16_t FingerprintOf(DataFile file, FileFingerprint& fingerprint) {
    fingerprint = EmptyFingerprint;
    FileHandle handle;
    uint16_t error = FileOpen(DataFileName(file), OpenMode::Read, handle);
    if (error != DosError::None) return error;
    error = ReadThrough(handle, nullptr, fingerprint);
    uint16_t closeError = FileClose(handle);
    return error != DosError::None ? error : closeError;
}

ChangeRecord NewChangeRecord(ChangeKind kind, const ClientName& client) {
    ChangeRecord record = {};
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
    sealed.layout = ChangeLayout;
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
    copied = EmptyFingerprint;
    FileHandle source, copy;
    uint16_t error = FileOpen(DataFileName(from), OpenMode::Read, source);
    sourceMissing = error != DosError::None;
    if (sourceMissing) return error;
    error = FileCreate(DataFileName(to), 0, copy);
    if (error != DosError::None) {
        FileClose(source);
        return error;
    }
    error = ReadThrough(source, &copy, copied);
    uint16_t copyClose = FileClose(copy), sourceClose = FileClose(source);
    if (error == DosError::None) error = copyClose;
    return error != DosError::None ? error : sourceClose;
}
