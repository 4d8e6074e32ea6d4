// The notes file "Client.tbn": keys of periods, reading, lookup and crash-safe rewrites.
#include "records/period_notes.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "records/time_log.h"

namespace {
constexpr ClockTime NoTime = -1;
constexpr DayNumber NoDate = -1;

const char* Name(DataFile file) { return DataFileName(file); }

bool SameBytes(const void* a, const void* b, unsigned count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (unsigned i = 0; i < count; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// A key compares by its significant bytes: the name's length and characters, the moments.
PeriodKey Cleaned(const PeriodKey& key) {
    PeriodKey clean = {};
    clean.client.Assign(key.client);
    clean.startTime = key.startTime;
    clean.startDate = key.startDate;
    clean.stopTime = key.stopTime;
    clean.stopDate = key.stopDate;
    return clean;
}

NoteRecord NoteFor(const PeriodKey& key, const NoteText& text) {
    NoteRecord note = {};
    note.period = Cleaned(key);
    note.text.Assign(text);
    return note;
}

// Reads the next record; false at the end of the file, on a read error (error set) or when
// the record is not whole (damaged set).
bool ReadNote(FileHandle file, NoteRecord& note, bool& damaged, uint16_t& error) {
    uint16_t bytesRead = 0;
    error = FileRead(file, &note, sizeof note, bytesRead);
    if (error != DosError::None) return false;
    if (bytesRead == 0) return false;
    if (bytesRead != sizeof note || !IsWholeNote(note)) {
        damaged = true;
        return false;
    }
    return true;
}

// How far a rewrite has gone through the file: the edit applied yet, the client's notes met,
// and the last other client looked up in the client-name file, with its answer (the notes of
// one client mostly follow each other).
struct NotesPass {
    bool applied;
    uint16_t clientNotes;
    ClientName other;
    bool otherExists;
};

// Whether the client-name file lists a client with this key; a file that cannot be read
// counts as listing it, so that no note is dropped on a guess.
bool ClientExists(const ClientName& key, NotesPass& pass) {
    if (pass.other == key) return pass.otherExists;
    bool known = true;
    if (FindClientInFile(key, known) != DosError::None) known = true;
    pass.other.Assign(key);
    pass.otherExists = known;
    return known;
}

// The note as the edit leaves it: false when it goes.
bool EditedNote(const NotesEdit& edit, NoteRecord& note, NotesPass& pass) {
    if (edit.kind == NotesEditKind::AddNotes) return ClientExists(note.period.client, pass);
    if (!(note.period.client == edit.period.client)) return ClientExists(note.period.client, pass);
    if (edit.kind == NotesEditKind::RemoveClient) return false;
    const ClientNotes* checked = edit.checked;
    if (checked != nullptr && pass.clientNotes < checked->count) {
        NoteRecord known;
        FarCopyIn(&known, FarAdvance(checked->notes, uint32_t(pass.clientNotes) * sizeof known), sizeof known);
        ++pass.clientNotes;
        if (known.text.Length() == 0) return false;
        note.period = known.period;
    }
    bool& applied = pass.applied;
    if (applied) return true;
    switch (edit.kind) {
    case NotesEditKind::SetNote:
        if (!SameKey(note.period, edit.period)) return true;
        applied = true;
        if (edit.text.Length() == 0) return false;
        // Written afresh: no byte of the earlier text stays past the new one's length.
        note = NoteFor(note.period, edit.text);
        return true;
    case NotesEditKind::MovePeriod:
        if (!NoteFits(note.period, edit.period, RunningKeyOf(CurrentStatus))) return true;
        applied = true;
        if (!edit.hasMoved) return false;
        note.period = Cleaned(edit.moved);
        return true;
    case NotesEditKind::StopRunning:
        if (HasStop(note.period) || !SameKey(note.period, edit.period)) return true;
        applied = true;
        note.period = Cleaned(edit.moved);
        return true;
    case NotesEditKind::RemoveClient:
    case NotesEditKind::AddNotes:
        break;
    }
    return true;
}

uint16_t PutNote(FileHandle file, const NoteRecord& note, FingerprintSum& written) {
    uint16_t error = WriteRecord(file, &note, sizeof note);
    if (error == DosError::None) AddToFingerprint(written, &note, sizeof note);
    return error;
}

// Makes sure "Client.tbn" exists before a work file is written, so that a work file found
// without it is always a whole one.
uint16_t EnsureNotesFile() {
    if (IsOrdinaryFile(Name(DataFile::Notes))) return DosError::None;
    FileHandle file;
    uint16_t error = FileCreate(Name(DataFile::Notes), 0, file);
    if (error != DosError::None) return error;
    return FileClose(file);
}
}  // namespace

PeriodKey KeyOfPeriod(const ClientName& client, const LogRecord* start, const LogRecord* stop) {
    PeriodKey key = {};
    key.client.Assign(ClientKey(client));
    key.startTime = start != nullptr ? start->eventTime : NoTime;
    key.startDate = start != nullptr ? start->eventDate : NoDate;
    key.stopTime = stop != nullptr ? stop->eventTime : NoTime;
    key.stopDate = stop != nullptr ? stop->eventDate : NoDate;
    return key;
}

NotesEdit StopRunningEdit(const StatusRecord& before, const StatusRecord& after) {
    NotesEdit edit = {};
    edit.kind = NotesEditKind::StopRunning;
    edit.period = RunningKey(true, before.clientName, before.eventTime, before.eventDate);
    edit.moved = edit.period;
    edit.moved.stopTime = after.eventTime;
    edit.moved.stopDate = after.eventDate;
    edit.hasMoved = true;
    return edit;
}

PeriodKey RunningKey(bool running, const ClientName& client, ClockTime startTime, DayNumber startDate) {
    LogRecord start = {};
    start.eventTime = startTime;
    start.eventDate = startDate;
    PeriodKey key = KeyOfPeriod(client, &start, nullptr);
    if (!running) key.client.length = 0;
    return key;
}

bool HasStop(const PeriodKey& key) { return !(key.stopTime == NoTime && key.stopDate == NoDate); }

bool SameKey(const PeriodKey& a, const PeriodKey& b) {
    return a.client == b.client && a.startTime == b.startTime && a.startDate == b.startDate &&
           a.stopTime == b.stopTime && a.stopDate == b.stopDate;
}

bool NoteFits(const PeriodKey& note, const PeriodKey& period, const PeriodKey& running) {
    if (SameKey(note, period)) return true;
    bool noteHasStart = !(note.startTime == NoTime && note.startDate == NoDate);
    return noteHasStart && !HasStop(note) && HasStop(period) && note.client == period.client &&
           note.startTime == period.startTime && note.startDate == period.startDate && !SameKey(note, running);
}

bool IsWholeNote(const NoteRecord& note) {
    return note.period.client.length <= ClientNameCapacity && note.text.length <= NoteCapacity && note.text.length > 0;
}

NotesRead LoadClientNotes(const ClientName& client, const PeriodKey& running, ClientNotes& notes) {
    notes = ClientNotes{NilFar(), 0, 0, running};
    FileHandle file;
    uint16_t error = FileOpen(Name(DataFile::Notes), OpenMode::Read, file);
    if (error == DosError::FileNotFound || error == DosError::PathNotFound) return NotesRead::Whole;
    if (error != DosError::None) return NotesRead::Failed;
    ClientName key = ClientKey(client);
    // Two passes: the first counts the client's notes, the second fills a block that fits.
    NotesRead result = NotesRead::Whole;
    uint16_t count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t position = 0;
        if (pass == 1) {
            if (count == 0 || FileSeek(file, SeekFrom::Start, 0, position) != DosError::None) break;
            notes.bytes = uint32_t(count) * sizeof(NoteRecord);
            notes.notes = HeapAlloc(notes.bytes);
            if (IsNil(notes.notes)) {
                result = NotesRead::Failed;
                break;
            }
        }
        bool damaged = false;
        NoteRecord note;
        while (ReadNote(file, note, damaged, error)) {
            if (!(note.period.client == key)) continue;
            if (pass == 0) {
                if (count < 0xFFF0 / sizeof(NoteRecord)) ++count;
            } else if (notes.count < count) {
                FarCopyOut(FarAdvance(notes.notes, uint32_t(notes.count) * sizeof note), &note, sizeof note);
                ++notes.count;
            }
        }
        if (error != DosError::None) result = NotesRead::Failed;
        else if (damaged) result = NotesRead::Damaged;
    }
    FileClose(file);
    if (result == NotesRead::Failed) FreeClientNotes(notes);
    return result;
}

void FreeClientNotes(ClientNotes& notes) {
    if (!IsNil(notes.notes)) HeapFree(notes.notes, notes.bytes);
    notes.notes = NilFar();
    notes.count = 0;
    notes.bytes = 0;
}

namespace {
ClientName NoteClient(FarPtr notes, uint16_t index) {
    ClientName client;
    FarCopyIn(&client, FarAdvance(notes, uint32_t(index) * sizeof(NoteRecord)), sizeof client);
    return client;
}

uint16_t OrderAt(FarPtr order, uint16_t at) { return FarRead16(FarAdvance(order, uint32_t(at) * sizeof(uint16_t))); }
void SetOrderAt(FarPtr order, uint16_t at, uint16_t value) {
    FarWrite16(FarAdvance(order, uint32_t(at) * sizeof(uint16_t)), value);
}

// The notes' numbers in the order of their keys, by binary insertion after the equal keys
// already placed: each client's keep their file order.
void OrderNotesByKey(FarPtr notes, uint16_t count, FarPtr order) {
    for (uint16_t i = 0; i < count; ++i) {
        ClientName key = NoteClient(notes, i);
        uint16_t low = 0, high = i;
        while (low < high) {
            uint16_t middle = uint16_t((low + high) / 2);
            if (Compare(NoteClient(notes, OrderAt(order, middle)), key) > 0) high = middle;
            else low = uint16_t(middle + 1);
        }
        for (uint16_t k = i; k > low; --k) SetOrderAt(order, k, OrderAt(order, uint16_t(k - 1)));
        SetOrderAt(order, low, i);
    }
}

// The records moved where the order puts them, following each cycle of the order with one
// record held aside; a place done is marked by its own number.
void PutNotesInOrder(FarPtr notes, uint16_t count, FarPtr order) {
    auto at = [&](uint16_t index) { return FarAdvance(notes, uint32_t(index) * sizeof(NoteRecord)); };
    for (uint16_t start = 0; start < count; ++start) {
        if (OrderAt(order, start) == start) continue;
        NoteRecord held;
        FarCopyIn(&held, at(start), sizeof held);
        uint16_t place = start;
        for (;;) {
            uint16_t from = OrderAt(order, place);
            SetOrderAt(order, place, place);
            if (from == start) {
                FarCopyOut(at(place), &held, sizeof held);
                break;
            }
            FarCopy(at(place), at(from), sizeof(NoteRecord));
            place = from;
        }
    }
}
}  // namespace

void BeginKeyedNotes(KeyedNotes& all, uint32_t mostBytes) {
    all = KeyedNotes{};
    all.mostBytes = mostBytes;
}

void FreeKeyedNotes(KeyedNotes& all) {
    if (!IsNil(all.notes)) HeapFree(all.notes, all.bytes);
    all.notes = NilFar();
    all.count = 0;
    all.bytes = 0;
    all.loaded = false;
}

namespace {
ClientName LargestKey(const KeyedNotes& all) {
    ClientName largest = NoteClient(all.notes, 0);
    for (uint16_t i = 1; i < all.count; ++i) {
        ClientName key = NoteClient(all.notes, i);
        if (Compare(key, largest) > 0) largest = key;
    }
    return largest;
}

// The notes of the key leave the window, the others closing up in their order.
void DropKey(KeyedNotes& all, const ClientName& key) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < all.count; ++i) {
        if (NoteClient(all.notes, i) == key) continue;
        if (kept != i)
            FarCopy(FarAdvance(all.notes, uint32_t(kept) * sizeof(NoteRecord)),
                    FarAdvance(all.notes, uint32_t(i) * sizeof(NoteRecord)), sizeof(NoteRecord));
        ++kept;
    }
    all.count = kept;
}

// Every note of the keys from from on that the block holds: when it is full, the largest key
// held, or the key of the note read when that is larger, becomes the window's bound.
bool ReadWindow(KeyedNotes& all, const ClientName& from) {
    FreeKeyedNotes(all);
    all.from = from;
    all.bounded = false;
    all.next = 0;
    FileHandle file;
    uint16_t error = FileOpen(Name(DataFile::Notes), OpenMode::Read, file);
    if (error == DosError::FileNotFound || error == DosError::PathNotFound) {
        all.loaded = true;
        return true;
    }
    if (error != DosError::None) return false;
    uint32_t bytes = HeapLargestFree() / 2;
    if (bytes > all.mostBytes) bytes = all.mostBytes;
    if (bytes > 0xFFF0u) bytes = 0xFFF0u;
    // Each note takes its record and its number for the sort.
    uint16_t capacity = uint16_t(bytes / (sizeof(NoteRecord) + sizeof(uint16_t)));
    uint32_t orderBytes = uint32_t(capacity) * sizeof(uint16_t);
    FarPtr order = capacity == 0 ? NilFar() : HeapAlloc(orderBytes);
    if (!IsNil(order)) {
        all.bytes = uint32_t(capacity) * sizeof(NoteRecord);
        all.notes = HeapAlloc(all.bytes);
    }
    if (IsNil(all.notes)) {
        if (!IsNil(order)) HeapFree(order, orderBytes);
        all.bytes = 0;
        FileClose(file);
        return false;
    }
    bool damaged = false;
    NoteRecord note;
    while (ReadNote(file, note, damaged, error)) {
        const ClientName& key = note.period.client;
        if (Compare(key, from) < 0 || (all.bounded && Compare(key, all.bound) >= 0)) continue;
        if (all.count == capacity) {
            ClientName largest = LargestKey(all);
            all.bounded = true;
            if (Compare(key, largest) > 0) {
                all.bound = key;
                continue;
            }
            DropKey(all, largest);
            all.bound = largest;
            if (key == largest) continue;
        }
        FarCopyOut(FarAdvance(all.notes, uint32_t(all.count) * sizeof note), &note, sizeof note);
        ++all.count;
    }
    FileClose(file);
    if (error == DosError::None) {
        OrderNotesByKey(all.notes, all.count, order);
        PutNotesInOrder(all.notes, all.count, order);
    }
    HeapFree(order, orderBytes);
    if (error != DosError::None) {
        FreeKeyedNotes(all);
        return false;
    }
    all.loaded = true;
    return true;
}

bool InWindow(const KeyedNotes& all, const ClientName& key) {
    return all.loaded && Compare(key, all.from) >= 0 && (!all.bounded || Compare(key, all.bound) < 0);
}
}  // namespace

bool KeyedNotesOf(KeyedNotes& all, const ClientName& key, const PeriodKey& running, ClientNotes& notes) {
    notes = ClientNotes{NilFar(), 0, 0, running};
    if (!InWindow(all, key) && (!ReadWindow(all, key) || !InWindow(all, key))) return false;
    while (all.next < all.count && Compare(NoteClient(all.notes, all.next), key) < 0) ++all.next;
    uint16_t first = all.next;
    while (all.next < all.count && Compare(NoteClient(all.notes, all.next), key) == 0) ++all.next;
    if (all.next != first)
        notes = ClientNotes{FarAdvance(all.notes, uint32_t(first) * sizeof(NoteRecord)), uint16_t(all.next - first), 0,
                            running};
    return true;
}

bool FindNote(const ClientNotes& notes, const PeriodKey& period, NoteText& text, uint64_t* used) {
    PeriodKey key = Cleaned(period);
    for (uint16_t i = 0; i < notes.count; ++i) {
        NoteRecord note;
        FarCopyIn(&note, FarAdvance(notes.notes, uint32_t(i) * sizeof note), sizeof note);
        if (!NoteFits(note.period, key, notes.running)) continue;
        uint64_t bit = i < 64 ? uint64_t(1) << i : 0;
        if (used != nullptr && (*used & bit) != 0) continue;
        if (used != nullptr) *used |= bit;
        text.Clear();
        text.Assign(note.text);
        return true;
    }
    return false;
}

bool BeginNotesRewrite(const NotesEdit& edit, bool adds, NotesRewrite& rewrite) {
    rewrite = NotesRewrite{};
    rewrite.written = BeginFingerprint(PresentFingerprint);
    NotesPrepared& prepared = rewrite.prepared;
    prepared = NotesPrepared{DosError::None, DataFile::Notes, false, EmptyFingerprint(PresentFingerprint)};
    FileHandle source;
    uint16_t error = FileOpen(Name(DataFile::Notes), OpenMode::Read, source);
    bool sourceOpen = error == DosError::None;
    if (!sourceOpen && error != DosError::FileNotFound) {
        prepared.error = error;
        return false;
    }
    // Only a new note makes a note file where there is none.
    if (!sourceOpen && !adds) return false;
    error = FileCreate(Name(DataFile::NewNotes), 0, rewrite.work);
    if (error != DosError::None) {
        if (sourceOpen) FileClose(source);
        prepared.error = error;
        prepared.file = DataFile::NewNotes;
        return false;
    }
    rewrite.open = true;
    NotesPass pass = {};
    bool damaged = false;
    NoteRecord note;
    uint16_t readError = DosError::None;
    while (sourceOpen && rewrite.error == DosError::None && ReadNote(source, note, damaged, readError)) {
        NoteRecord before = note;
        bool kept = EditedNote(edit, note, pass);
        if (!kept || !SameBytes(&before, &note, sizeof note)) prepared.changed = true;
        if (kept) rewrite.error = PutNote(rewrite.work, note, rewrite.written);
    }
    if (damaged) prepared.changed = true;
    rewrite.applied = pass.applied;
    if (sourceOpen) FileClose(source);
    if (readError != DosError::None) {
        prepared.error = readError;
        prepared.file = DataFile::Notes;
        EndNotesRewrite(rewrite);
        return false;
    }
    return true;
}

void AddNoteToRewrite(NotesRewrite& rewrite, const PeriodKey& period, const NoteText& text) {
    if (!rewrite.open || rewrite.error != DosError::None) return;
    rewrite.error = PutNote(rewrite.work, NoteFor(period, text), rewrite.written);
    rewrite.prepared.changed = true;
}

NotesPrepared EndNotesRewrite(NotesRewrite& rewrite) {
    NotesPrepared& prepared = rewrite.prepared;
    if (rewrite.open) {
        rewrite.open = false;
        prepared.written = FinishFingerprint(rewrite.written);
        uint16_t closeError = FileClose(rewrite.work);
        if (prepared.error == DosError::None && (rewrite.error != DosError::None || closeError != DosError::None)) {
            prepared.error = rewrite.error != DosError::None ? rewrite.error : closeError;
            prepared.file = DataFile::NewNotes;
        }
    }
    if (prepared.error != DosError::None || !prepared.changed) {
        DiscardNotes();
        prepared.changed = false;
    }
    return prepared;
}

NotesPrepared PrepareNotes(const NotesEdit& edit) {
    bool adds = edit.kind == NotesEditKind::SetNote && edit.text.Length() > 0;
    NotesRewrite rewrite;
    if (!BeginNotesRewrite(edit, adds, rewrite)) return rewrite.prepared;
    if (adds && !rewrite.applied) AddNoteToRewrite(rewrite, edit.period, edit.text);
    return EndNotesRewrite(rewrite);
}

uint16_t CommitNotes(bool backup, DataFile& failed) {
    uint16_t error = EnsureNotesFile();
    if (error == DosError::None && backup) {
        FileFingerprint copied;
        bool missing = false;
        error = CopyWholeFile(DataFile::Notes, DataFile::OldNotes, copied, missing);
        if (error != DosError::None) FileDelete(Name(DataFile::OldNotes));
    }
    if (error != DosError::None) {
        failed = backup ? DataFile::OldNotes : DataFile::Notes;
        DiscardNotes();
        return error;
    }
    error = FileDelete(Name(DataFile::Notes));
    if (error != DosError::None) {
        failed = DataFile::Notes;
        DiscardNotes();
        return error;
    }
    // From here the work file is the notes: a failed rename leaves it to RecoverNotes.
    error = FileRename(Name(DataFile::NewNotes), Name(DataFile::Notes));
    if (error != DosError::None) failed = DataFile::NewNotes;
    return error;
}

void DiscardNotes() { FileDelete(Name(DataFile::NewNotes)); }

void FinishNotesOfChange(ChangeResult result) {
    if (result == ChangeResult::Unchanged) DiscardNotes();
}

void RecoverNotes() {
    if (IsOrdinaryFile(Name(DataFile::NewNotes))) {
        if (IsOrdinaryFile(Name(DataFile::Notes))) DiscardNotes();
        else FileRename(Name(DataFile::NewNotes), Name(DataFile::Notes));
    }
}

NotesMend MendNotesFile(uint16_t& kept) {
    kept = 0;
    FileHandle file;
    if (FileOpen(Name(DataFile::Notes), OpenMode::Read, file) != DosError::None) return NotesMend::Whole;
    bool damaged = false;
    uint16_t error = DosError::None;
    NoteRecord note;
    while (ReadNote(file, note, damaged, error)) ++kept;
    FileClose(file);
    if (!damaged || error != DosError::None) return NotesMend::Whole;
    // An edit of nothing rewrites the whole records: a note of no client key matches none.
    NotesEdit edit = {};
    edit.kind = NotesEditKind::MovePeriod;
    edit.period.client.length = 0;
    edit.period.startTime = edit.period.stopTime = NoTime;
    edit.period.startDate = edit.period.stopDate = NoDate;
    NotesPrepared prepared = PrepareNotes(edit);
    DataFile failed;
    bool mended = prepared.error == DosError::None && prepared.changed && CommitNotes(false, failed) == DosError::None;
    return mended ? NotesMend::Mended : NotesMend::Unmended;
}

uint16_t WriteNote(const ClientName& client, const NotesEdit& edit, DataFile& failed) {
    NotesPrepared prepared = PrepareNotes(edit);
    if (prepared.error != DosError::None) {
        failed = prepared.file;
        return prepared.error;
    }
    if (!prepared.changed) return DosError::None;
    // The record of the last change goes first: from here Undo takes nothing back until this
    // note's record is written.
    uint16_t error = RemoveBackups(failed);
    if (error != DosError::None) {
        DiscardNotes();
        return error;
    }
    error = CommitNotes(true, failed);
    if (error != DosError::None) return error;
    // The record comes last: a cut before it leaves the note written with nothing to undo.
    ChangeRecord change = NewChangeRecord(ChangeKind::Note, client);
    change.notesCovered = 1;
    change.notes = prepared.written;
    FingerprintOf(DataFile::ClientNames, PresentFingerprint, change.names);
    FingerprintOf(DataFile::TimeLog, PresentFingerprint, change.log);
    error = WriteChangeRecord(DataFile::LastChange, change);
    if (error != DosError::None) {
        FileDelete(Name(DataFile::LastChange));
        failed = DataFile::LastChange;
    }
    return error;
}

uint16_t RestoreNotesBackup(const ChangeRecord& change) {
    if (!change.notesCovered || !IsOrdinaryFile(Name(DataFile::OldNotes))) return DosError::None;
    FileFingerprint copied;
    bool missing = false;
    uint16_t error = EnsureNotesFile();
    if (error == DosError::None) error = CopyWholeFile(DataFile::OldNotes, DataFile::NewNotes, copied, missing);
    if (error != DosError::None) {
        DiscardNotes();
        return error;
    }
    error = FileDelete(Name(DataFile::Notes));
    if (error != DosError::None) {
        DiscardNotes();
        return error;
    }
    error = FileRename(Name(DataFile::NewNotes), Name(DataFile::Notes));
    if (error != DosError::None) return error;
    return FileDelete(Name(DataFile::OldNotes));
}
