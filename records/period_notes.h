// What a period was for: the notes of "Client.tbn", one fixed record for each period that has
// one, kept apart from the three data files so that those keep their format.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "records/change_outcome.h"
#include "records/change_record.h"
#include "records/data_records.h"

constexpr int NoteCapacity = 60;
using NoteText = PString<NoteCapacity>;

#pragma pack(push, 1)
// The period a note belongs to: its client's key and its two moments. A period with no start
// has the start -1, -1 (it is known by its stop); the running period, and a start without a
// stop, have the stop -1, -1.
struct PeriodKey {
    ClientName client;   // the client key: trimmed, in capitals
    ClockTime startTime;
    DayNumber startDate;
    ClockTime stopTime;
    DayNumber stopDate;
};
// "Client.tbn": one record per note, in the order they were written.
struct NoteRecord {
    PeriodKey period;
    NoteText text;   // as typed; never empty in the file
};
#pragma pack(pop)
static_assert(sizeof(PeriodKey) == 42, "period key size");
static_assert(sizeof(NoteRecord) == 103, "note record size");
static_assert(offsetof(NoteRecord, period.startTime) == 26, "note start offset");
static_assert(offsetof(NoteRecord, period.stopTime) == 34, "note stop offset");
static_assert(offsetof(NoteRecord, text) == 42, "note text offset");

// The key of a period of client: start and stop are its records, null where it has none.
PeriodKey KeyOfPeriod(const ClientName& client, const LogRecord* start, const LogRecord* stop);
// The key of a running period: the client's start alone; a key of no client when none runs.
PeriodKey RunningKey(bool running, const ClientName& client, ClockTime startTime, DayNumber startDate);
inline PeriodKey RunningKeyOf(const StatusRecord& status) {
    return RunningKey(status.running != 0, status.clientName, status.eventTime, status.eventDate);
}
bool HasStop(const PeriodKey& key);
bool SameKey(const PeriodKey& a, const PeriodKey& b);
// Whether the note is the period's: the same key, or a note of the start alone (written while
// the period ran, and left so by a cut before its stop reached the notes) on a period with a
// stop, unless the running period has that start: then the note is the running period's.
bool NoteFits(const PeriodKey& note, const PeriodKey& period, const PeriodKey& running);

// A record read from the file is whole when its lengths are within their capacities and its
// text is not empty; anything after the last whole record (a write cut short) is damage.
bool IsWholeNote(const NoteRecord& note);

// The notes of one client in a heap block, in file order: what the report, the export and
// Modify look periods up in.
struct ClientNotes {
    FarPtr notes;   // nil when there are none
    uint16_t count;
    uint32_t bytes;
    PeriodKey running;   // the running period's key (RunningKeyOf), which NoteFits needs
};
enum class NotesRead : uint8_t {
    Whole,      // every record of the file was whole (a missing file holds no notes)
    Damaged,    // a record or the file's end was not whole: the records before it were read
    Failed,     // the file exists but cannot be opened or read, or the heap had no room
};
// Loads the notes of the client (any form of its name) into a new heap block; running is the
// key of the running period.
NotesRead LoadClientNotes(const ClientName& client, const PeriodKey& running, ClientNotes& notes);
void FreeClientNotes(ClientNotes& notes);
// The notes of clients asked for in the order of their keys (the export), read from the file
// a window of keys at a time: from the key asked for, every note of as many keys as a block of
// half the heap's largest free block (and at most mostBytes) holds, ordered by key and each
// client's in file order. One read of the file serves many clients, where LoadClientNotes
// reads it twice for each.
struct KeyedNotes {
    FarPtr notes;       // the window's notes; nil when there are none
    uint16_t count;
    uint32_t bytes;
    uint32_t mostBytes;
    bool loaded;
    ClientName from;    // the window holds every note of the keys from this one
    bool bounded;       // up to bound, not included; else to the last key
    ClientName bound;
    uint16_t next;      // the first note whose key was not yet passed
};
void BeginKeyedNotes(KeyedNotes& all, uint32_t mostBytes);
// Frees the window; the next key asked for reads a new one.
void FreeKeyedNotes(KeyedNotes& all);
// The notes of the client of key, as LoadClientNotes gives them up to a damaged record, lying
// in the window (not to be freed on their own); a key past the window reads the next one;
// running is the key of the running period.
// False when the file cannot be read, the heap has no room, or the key's notes alone do not
// fit the block: LoadClientNotes then serves this client.
bool KeyedNotesOf(KeyedNotes& all, const ClientName& key, const PeriodKey& running, ClientNotes& notes);

// The first note that fits the period; false when it has none. used (when not null) is a bit
// per note, up to 64 notes, of notes already given to an earlier period: where two periods
// have the same key the first gets the note.
bool FindNote(const ClientNotes& notes, const PeriodKey& period, NoteText& text, uint64_t* used = nullptr);

// How the notes change with a change of the data files. Every kind drops the notes of clients
// that no longer exist (not in "Client.tbp"). With checked, the client's notes as loaded and
// then checked against its periods (in file order), each of the client's notes takes the key
// its checked copy has, or goes where that copy's text is empty: so a change drops the notes
// of periods that are gone and gives a note of the start alone the stop its period has.
enum class NotesEditKind : uint8_t {
    SetNote,       // the period's note becomes text; an empty text removes it
    MovePeriod,    // the note of period moves to moved (none: it goes, with the period)
    RemoveClient,  // every note of period.client goes
    StopRunning,   // the note of the start alone takes the stop in moved
    AddNotes,      // the notes stay (but those of clients that no longer exist); new ones
                   // follow them (NotesRewrite)
};
struct NotesEdit {
    NotesEditKind kind;
    PeriodKey period;
    PeriodKey moved;
    bool hasMoved;
    NoteText text;
    const ClientNotes* checked;   // null: the client's other notes stay as they are
};

// The edit of a stop: the running period of before (its start at before's moment) takes the
// stop at after's moment.
NotesEdit StopRunningEdit(const StatusRecord& before, const StatusRecord& after);

// A rewrite of "Client.tbn" is crash-safe: the new notes are written whole to "Clientn.del"
// first, and only then does "Client.tbn" give way to it (removed, then the work file renamed).
// A cut before the removal leaves the old notes and a work file that the next pop-up removes;
// a cut after it leaves the whole new notes under the work name, which the next pop-up puts
// in place (RecoverNotes).
struct NotesPrepared {
    uint16_t error;       // the DOS error of the first step that failed, 0 when none did
    DataFile file;        // the file it failed on
    bool changed;         // a work file holds notes that differ from the file's
    FileFingerprint written;
};
// Writes the edited notes to "Clientn.del". Nothing is written (changed false) when the edit
// changes no note, so a log whose periods carry no notes never gets a note file.
NotesPrepared PrepareNotes(const NotesEdit& edit);
// The same for any number of new notes: BeginNotesRewrite writes the notes as the edit leaves
// them to "Clientn.del" and keeps it open (false, with prepared telling why, when that failed
// or there is nothing to rewrite: no note file, and adds false); AddNoteToRewrite puts one more
// after them; EndNotesRewrite closes it and gives what PrepareNotes gives.
struct NotesRewrite {
    FileHandle work;
    bool open;
    bool applied;             // the edit found its note
    uint16_t error;           // the first failed write
    FingerprintSum written;
    NotesPrepared prepared;
};
bool BeginNotesRewrite(const NotesEdit& edit, bool adds, NotesRewrite& rewrite);
void AddNoteToRewrite(NotesRewrite& rewrite, const PeriodKey& period, const NoteText& text);
NotesPrepared EndNotesRewrite(NotesRewrite& rewrite);

// What a deletion or a change of the log takes along (ChangeClientLog, DeleteClientNamed): the
// fingerprint of the prepared notes, null when they do not change, so that the change then
// leaves "Client.tbn" alone and takes the steps it takes without notes.
inline const FileFingerprint* NotesToMove(const NotesPrepared& prepared) {
    return prepared.changed ? &prepared.written : nullptr;
}
// After that change: the prepared notes removed when it was not made. (A change made, or cut
// short for the next pop-up to carry forward, has moved them or still needs them.)
void FinishNotesOfChange(ChangeResult result);

// Puts the prepared notes in place; with backup, "Client.tbn" is first copied to
// "Oldclnt.tbn", for Undo. The first DOS error, with file set to where it happened.
uint16_t CommitNotes(bool backup, DataFile& failed);
// Removes a prepared work file that is not wanted.
void DiscardNotes();

// At every pop-up entry: puts whole notes left under the work name in place, or removes a
// leftover work file beside "Client.tbn".
void RecoverNotes();

// When "Client.tbn" holds damage: rewrites it with its whole records and gives their count,
// so that the user is told once.
enum class NotesMend : uint8_t {
    Whole,      // no damage (or no file, or one that cannot be read)
    Mended,     // the damage is gone: kept whole records are left
    Unmended,   // kept whole records lie before damage that could not be written away
};
NotesMend MendNotesFile(uint16_t& kept);

// Writes a period's note as a change on record, so that Undo can take it back: the backups of
// the last change go, "Client.tbn" is copied to "Oldclnt.tbn", the new notes are put in place
// and the record names a note. The DOS error, with failed set to the file.
uint16_t WriteNote(const ClientName& client, const NotesEdit& edit, DataFile& failed);

// Undo's part: a change that covered the notes gets "Client.tbn" back from "Oldclnt.tbn",
// which then goes. Safe to take again after a cut: it acts only while the backup is there.
uint16_t RestoreNotesBackup(const ChangeRecord& change);
