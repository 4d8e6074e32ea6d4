// The note file "Client.tbn": damage read up to the last whole record and mended once, a
// power cut at every file operation of a note, of its Undo, of a stop that gives the running
// period's note its stop, and of an Undo of a change that covered the notes, each followed
// by the pop-up's recovery; and change records of earlier layouts that still take their
// change back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/change_recovery.h"
#include "records/change_undo.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/log_change.h"
#include "records/period_notes.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "tests/host/power_cut.h"
#include "tests/host/file_bytes.h"

namespace {
namespace fs = std::filesystem;

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const NotesPath = "C:\\CLIENT.TBN";
const char* const NotesWorkPath = "C:\\CLIENTN.DEL";
const char* const AllPaths[] = {NamesPath,         LogPath,          StatusPath,        NotesPath,
                                NotesWorkPath,     "C:\\OLDCLNT.TBN", "C:\\OLDCLNT.TBC", "C:\\NEWCLNT.TBC",
                                "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD", "C:\\CLIENTC.DEL", "C:\\CLIENTD.DEL"};
constexpr DayNumber Day = 155000;

LogRecord EntryOf(const char* client, const char* label, ClockTime time) {
    LogRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(client);
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = Day;
    return record;
}

LogRecord Entry(const char* label, ClockTime time) { return EntryOf("ACME", label, time); }

Bytes NameRecord(const char* name) {
    ClientRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.entryFlag = 1;
    return BytesOf(record);
}

StatusRecord Status(uint8_t running, ClockTime time) {
    StatusRecord status;
    std::memset(&status, ' ', sizeof status);
    status.hotKey = 0x0B15;
    status.clientName.Assign("Acme");
    status.eventTime = time;
    status.eventDate = Day;
    status.running = running;
    status.reserved = 0x1234;
    return status;
}

ClientName NameOf(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}
ClientName Acme() { return NameOf("Acme"); }

PeriodKey KeyOf(const char* client, ClockTime start, ClockTime stop) {
    LogRecord from = Entry(StartLabel, start), to = Entry(StopLabel, stop);
    return KeyOfPeriod(NameOf(client), start < 0 ? nullptr : &from, stop < 0 ? nullptr : &to);
}
PeriodKey Key(ClockTime start, ClockTime stop) { return KeyOf("Acme", start, stop); }

Bytes NoteBytesOf(const char* client, ClockTime start, ClockTime stop, const char* text) {
    NoteRecord note = {};
    note.period = KeyOf(client, start, stop);
    note.text.Assign(text);
    return BytesOf(note);
}
Bytes NoteBytes(ClockTime start, ClockTime stop, const char* text) { return NoteBytesOf("Acme", start, stop, text); }

NotesEdit SetNote(ClockTime start, ClockTime stop, const char* text) {
    NotesEdit edit = {};
    edit.kind = NotesEditKind::SetNote;
    edit.period = Key(start, stop);
    edit.text.Assign(text);
    return edit;
}

using Disk = std::vector<std::optional<Bytes>>;
// Where a file's bytes lie in a Disk.
size_t PlaceOf(const std::string& path) {
    return size_t(std::find(std::begin(AllPaths), std::end(AllPaths), path) - std::begin(AllPaths));
}

class NotesFileTest : public ::testing::Test {
protected:
    void SetUp() override { Reboot(); }

    void Reboot() {
        HostReset();
        BuildFileNames();
        CurrentStatus = StatusRecord{};
        ClientCount = 0;
    }

    // Acme: 09:00 to 10:00, and running since 11:00 when running.
    void WriteAcme(bool running, const Bytes& notes) {
        log = BytesOf(Entry(StartLabel, 9 * 3600)) + BytesOf(Entry(StopLabel, 10 * 3600));
        if (running) log = log + BytesOf(Entry(StartLabel, 11 * 3600));
        status = Status(running, running ? 11 * 3600 : 10 * 3600);
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, log);
        HostWriteFile(StatusPath, BytesOf(status));
        HostWriteFile(NotesPath, notes);
        LoadMemory();
    }

    void LoadMemory() {
        CurrentStatus = StatusRecord{};
        ReadStatusFile(CurrentStatus);
        RefreshClientCount();
    }

    static Disk Snapshot() {
        Disk disk;
        for (const char* path : AllPaths)
            disk.push_back(HostFileExists(path) ? std::optional<Bytes>(HostReadFile(path)) : std::nullopt);
        return disk;
    }

    void Restore(const Disk& disk) {
        Reboot();
        for (size_t f = 0; f < disk.size(); ++f) {
            fs::remove(HostPath(AllPaths[f]));
            if (disk[f]) HostWriteFile(AllPaths[f], *disk[f]);
        }
    }

    // The pop-up's entry: the change's recovery, then the notes'.
    void PopUp() {
        RecoverInterruptedChange();
        RecoverNotes();
        LoadMemory();
        FinishStopOfNote(CurrentStatus);
    }

    // Runs step once to count its file operations, then cuts it at each of them (and once
    // after the last), the recovery itself cut at each of its own; check sees every result.
    template <typename Step, typename Check>
    void CutEverywhere(const Disk& start, Step step, Check check) {
        Restore(start);
        LoadMemory();
        int before = HostFileOperationCount();
        step();
        const int operations = HostFileOperationCount() - before;
        ASSERT_GT(operations, 0);
        for (int n = 1; n <= operations + 1; ++n) {
            SCOPED_TRACE("cut at operation " + std::to_string(n));
            Restore(start);
            LoadMemory();
            {
                PowerCut cut(n);
                step();
            }
            Disk afterCut = Snapshot();
            Restore(afterCut);
            int recoveryStart = HostFileOperationCount();
            PopUp();
            const int recoveryOperations = HostFileOperationCount() - recoveryStart;
            check();
            for (int m = 1; m <= recoveryOperations; ++m) {
                SCOPED_TRACE("recovery cut at operation " + std::to_string(m));
                Restore(afterCut);
                // The status as the pop-up would load it, read without creating anything.
                StatusRecord onDisk = {};
                Bytes statusBytes = HostFileExists(StatusPath) ? HostReadFile(StatusPath) : Bytes{};
                if (statusBytes.size() >= sizeof onDisk) std::memcpy(&onDisk, statusBytes.data(), sizeof onDisk);
                {
                    PowerCut cut(m);
                    RecoverInterruptedChange();
                    RecoverNotes();
                    FinishStopOfNote(onDisk);
                }
                PopUp();
                check();
            }
        }
    }

    void ExpectNotes(const std::vector<Bytes>& either) {
        Bytes now = HostFileExists(NotesPath) ? HostReadFile(NotesPath) : Bytes{};
        bool found = false;
        for (const Bytes& b : either) found = found || now == b;
        EXPECT_TRUE(found) << now.size() << " bytes of notes";
        EXPECT_FALSE(HostFileExists(NotesWorkPath));
    }

    // Acme and Beta: Acme 09:00 to 10:00 and running since 11:00, Beta 10:00 to 11:00.
    void WriteAcmeAndBeta(const Bytes& notes) {
        names = NameRecord("Acme") + NameRecord("Beta");
        WriteAcme(true, notes);
        log = BytesOf(Entry(StartLabel, 9 * 3600)) + BytesOf(Entry(StopLabel, 10 * 3600)) +
              BytesOf(EntryOf("BETA", StartLabel, 10 * 3600)) + BytesOf(EntryOf("BETA", StopLabel, 11 * 3600)) +
              BytesOf(Entry(StartLabel, 11 * 3600));
        HostWriteFile(LogPath, log);
    }

    // The three data files and the notes on one side of a change.
    struct Side {
        Bytes names, log, status, notes;
    };
    static Side Now() {
        return {HostReadFile(NamesPath), HostReadFile(LogPath), HostReadFile(StatusPath),
                HostFileExists(NotesPath) ? HostReadFile(NotesPath) : Bytes{}};
    }
    static void ExpectSide(const Side& now, const Side& side) {
        EXPECT_EQ(now.names, side.names);
        EXPECT_EQ(now.log, side.log);
        EXPECT_EQ(now.status, side.status);
        EXPECT_EQ(now.notes, side.notes);
    }

    // After a cut and the recovery: the old log with the old notes, or the new log with the new
    // notes, and no notes' work file. Then Undo takes a change that was made back, its notes
    // with it, and finds nothing to take back of one that was not.
    static void ExpectOneSideThenUndo(const Side& old, const Side& changed) {
        const Side now = Now();
        const bool made = now.log == changed.log;
        ASSERT_TRUE(made || now.log == old.log) << now.log.size() << " bytes of log";
        SCOPED_TRACE(made ? "the change made" : "the change not made");
        ExpectSide(now, made ? changed : old);
        EXPECT_FALSE(HostFileExists(NotesWorkPath));
        EXPECT_EQ(UndoLastChange().result, made ? ChangeResult::Made : ChangeResult::Unchanged);
        ExpectSide(Now(), old);
        EXPECT_FALSE(HostFileExists(NotesWorkPath));
        EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
    }

    // A change of the log with its notes, as Modify makes it.
    static void ChangeWithNotes(const LogEdit& edit, const NotesEdit& notesEdit, bool moveStatus,
                                const StatusRecord& after) {
        NotesPrepared notes = PrepareNotes(notesEdit);
        if (notes.error != DosError::None) return;
        FinishNotesOfChange(ChangeClientLog(Acme(), edit, moveStatus, after, nullptr, false, NotesToMove(notes)).result);
    }
    // A client deleted with its notes, as Delete does it.
    static void DeleteWithNotes(const char* client) {
        NotesEdit edit = {};
        edit.kind = NotesEditKind::RemoveClient;
        edit.period.client = KeyOf(client, -1, -1).client;
        NotesPrepared notes = PrepareNotes(edit);
        if (notes.error != DosError::None) return;
        FinishNotesOfChange(DeleteClientNamed(NameOf(client), false, NotesToMove(notes)).result);
    }

    Bytes names = NameRecord("Acme");
    Bytes log;
    StatusRecord status;
};

TEST_F(NotesFileTest, ADamagedFileIsReadUpToItsLastWholeRecordAndMendedOnce) {
    NoteRecord tooLong = {};
    tooLong.period = Key(12 * 3600, -1);
    tooLong.text.length = NoteCapacity + 1;
    const Bytes whole = NoteBytes(9 * 3600, 10 * 3600, "One") + NoteBytes(-1, 8 * 3600, "Two");
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a record cut short", whole + Bytes(50, 'x')},
        {"a record with a length past its capacity", whole + BytesOf(tooLong) + NoteBytes(13 * 3600, -1, "Lost")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        WriteAcme(false, c.file);
        ClientNotes notes;
        EXPECT_EQ(LoadClientNotes(Acme(), RunningKeyOf(CurrentStatus), notes), NotesRead::Damaged);
        EXPECT_EQ(notes.count, 2);
        FreeClientNotes(notes);
        uint16_t kept = 0;
        EXPECT_EQ(MendNotesFile(kept), NotesMend::Mended);
        EXPECT_EQ(kept, 2);
        EXPECT_EQ(HostReadFile(NotesPath), whole);
        EXPECT_EQ(MendNotesFile(kept), NotesMend::Whole) << "told once";
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(NamesPath), names);
    }
}

// A note and its Undo, cut anywhere: the notes are those before or those after, and the
// three data files are never touched.
TEST_F(NotesFileTest, APowerCutAtAnyOperationOfANoteOrItsUndoLeavesWholeNotes) {
    const Bytes old = NoteBytes(9 * 3600, 10 * 3600, "Old");
    const Bytes added = old + NoteBytes(11 * 3600, -1, "New");
    WriteAcme(true, old);
    const Disk start = Snapshot();
    CutEverywhere(
        start,
        [] {
            DataFile failed;
            WriteNote(Acme(), SetNote(11 * 3600, -1, "New"), failed);
        },
        [&] {
            ExpectNotes({old, added});
            EXPECT_EQ(HostReadFile(LogPath), log);
            EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
            EXPECT_EQ(HostReadFile(NamesPath), names);
            // Undo is offered only for the note that was written.
            ChangeRecord change;
            if (UndoableChange(change) == ChangeFault::None) {
                EXPECT_EQ(HostReadFile(NotesPath), added);
                EXPECT_EQ(change.kind, uint8_t(ChangeKind::Note));
            }
        });

    Restore(start);
    LoadMemory();
    DataFile failed;
    ASSERT_EQ(WriteNote(Acme(), SetNote(11 * 3600, -1, "New"), failed), 0);
    ASSERT_EQ(HostReadFile(NotesPath), added);
    CutEverywhere(Snapshot(), [] { UndoLastChange(); },
                  [&] {
                      ExpectNotes({old, added});
                      EXPECT_EQ(HostReadFile(LogPath), log);
                  });
    Restore(start);
    LoadMemory();
    ASSERT_EQ(WriteNote(Acme(), SetNote(11 * 3600, -1, "New"), failed), 0);
    EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
    EXPECT_EQ(HostReadFile(NotesPath), old);
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBN"));
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
}

// A stop cut anywhere: the log and the status as End writes them without notes, and after the
// pop-up's entry the note keyed by the period as the log has it: by its start alone while the
// log has no stop, else with its stop.
TEST_F(NotesFileTest, APowerCutAtAnyOperationOfAStopKeepsTheNoteOnItsPeriod) {
    const Bytes running = NoteBytes(11 * 3600, -1, "Call");
    WriteAcme(true, running);
    const Disk start = Snapshot();
    StatusRecord stopped = status;
    stopped.running = 0;
    stopped.eventTime = 12 * 3600;
    const Bytes stoppedLog = log + BytesOf(LogRecordFor(stopped, StopLabel));
    CutEverywhere(
        start, [&] { ChangeStatus(status, stopped, StopLabel); },
        [&] {
            Bytes nowLog = HostReadFile(LogPath);
            ASSERT_TRUE(nowLog == log || nowLog == stoppedLog);
            ExpectNotes({nowLog == log ? running : NoteBytes(11 * 3600, 12 * 3600, "Call")});
            ClientNotes notes;
            ASSERT_EQ(LoadClientNotes(Acme(), RunningKeyOf(CurrentStatus), notes), NotesRead::Whole);
            NoteText text;
            EXPECT_TRUE(FindNote(notes, nowLog == log ? Key(11 * 3600, -1) : Key(11 * 3600, 12 * 3600), text));
            FreeClientNotes(notes);
        });
    Restore(start);
    LoadMemory();
    EXPECT_EQ(ChangeStatus(status, stopped, StopLabel), StatusChange::Done);
    EXPECT_EQ(HostReadFile(NotesPath), NoteBytes(11 * 3600, 12 * 3600, "Call"));
}

// A period moved in Modify, its note with it, cut at every operation of the change and of the
// recovery: the old log and notes or the new log with the moved note, never the moved period
// beside a note under its old key; then Undo takes back what was made. A stale "Oldclnt.tbn"
// (no record covers it) lies about and never comes back as the notes.
TEST_F(NotesFileTest, APowerCutAtAnyOperationOfAMoveInModifyLeavesTheNoteWithItsPeriod) {
    const Bytes workshop = NoteBytes(9 * 3600, 10 * 3600, "Workshop"), call = NoteBytes(11 * 3600, -1, "Call");
    StatusRecord movedStart = Status(1, 10 * 3600 + 1800);
    const struct {
        const char* what;
        LogRecordChange change;
        PeriodKey from, to;
        bool moveStatus;
        Bytes notesAfter;
    } cases[] = {
        {"a stopped period's start moved", {true, true, Entry(StartLabel, 9 * 3600), Entry(StartLabel, 8 * 3600)},
         Key(9 * 3600, 10 * 3600), Key(8 * 3600, 10 * 3600), false, NoteBytes(8 * 3600, 10 * 3600, "Workshop") + call},
        {"the running period's start moved, the status with it",
         {true, true, Entry(StartLabel, 11 * 3600), Entry(StartLabel, 10 * 3600 + 1800)}, Key(11 * 3600, -1),
         Key(10 * 3600 + 1800, -1), true, workshop + NoteBytes(10 * 3600 + 1800, -1, "Call")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        WriteAcme(true, workshop + call);
        HostWriteFile("C:\\OLDCLNT.TBN", NoteBytes(7 * 3600, 8 * 3600, "Stale"));
        const Disk start = Snapshot();
        const Side old = Now();
        LogEdit edit = {1, {c.change}};
        NotesEdit notesEdit = {};
        notesEdit.kind = NotesEditKind::MovePeriod;
        notesEdit.period = c.from;
        notesEdit.moved = c.to;
        notesEdit.hasMoved = true;
        const StatusRecord after = c.moveStatus ? movedStart : status;
        auto step = [&] { ChangeWithNotes(edit, notesEdit, c.moveStatus, after); };
        step();
        const Side changed = Now();
        Bytes movedLog = log;
        const Bytes replaced = BytesOf(c.change.replacement), found = BytesOf(c.change.old);
        auto at = std::search(movedLog.begin(), movedLog.end(), found.begin(), found.end());
        ASSERT_NE(at, movedLog.end());
        std::copy(replaced.begin(), replaced.end(), at);
        ExpectSide(changed, {names, movedLog, BytesOf(after), c.notesAfter});
        CutEverywhere(start, step, [&] { ExpectOneSideThenUndo(old, changed); });
    }
}

// A client deleted with its notes, cut at every operation of the deletion and of the
// recovery: the old names, log and notes, or the new ones without any note of it; then Undo.
// The current client's deletion resets the status in the same renames.
TEST_F(NotesFileTest, APowerCutAtAnyOperationOfADeletionLeavesTheClientWithItsNotesOrNeither) {
    const Bytes acme = NoteBytes(9 * 3600, 10 * 3600, "Workshop"), call = NoteBytes(11 * 3600, -1, "Call");
    const Bytes beta = NoteBytesOf("Beta", 10 * 3600, 11 * 3600, "Audit");
    const struct {
        const char* client;
        const char* namesLeft;
        Bytes notesLeft;
        bool current;
    } cases[] = {{"Acme", "Beta", beta, true}, {"Beta", "Acme", acme + call, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        Reboot();
        WriteAcmeAndBeta(acme + beta + call);
        const Disk start = Snapshot();
        const Side old = Now();
        auto step = [&] { DeleteWithNotes(c.client); };
        step();
        const Side changed = Now();
        EXPECT_EQ(changed.names, NameRecord(c.namesLeft));
        EXPECT_EQ(changed.log.size(), (c.current ? 2 : 3) * sizeof(LogRecord));
        EXPECT_EQ(changed.notes, c.notesLeft);
        EXPECT_EQ(changed.status == old.status, !c.current);
        CutEverywhere(start, step, [&] { ExpectOneSideThenUndo(old, changed); });
    }
}

// A Modify or a Delete that leaves the notes as they are takes the steps it takes without
// notes: every file as the same change leaves it on a disk without "Client.tbn" (the record
// covering no notes, a leftover "Oldclnt.tbn" untouched), "Client.tbn" keeping its bytes, and a
// disk without it still without it, its Undo included.
TEST_F(NotesFileTest, AChangeThatLeavesTheNotesAloneTakesItsStepsWithoutThem) {
    const Bytes notes = NoteBytes(11 * 3600, -1, "Call");
    const Bytes leftover = NoteBytes(7 * 3600, 8 * 3600, "Stale");
    const struct {
        const char* what;
        std::function<void()> step;
    } cases[] = {
        {"a period without a note moved",
         [] {
             NotesEdit notesEdit = {};
             notesEdit.kind = NotesEditKind::MovePeriod;
             notesEdit.period = Key(9 * 3600, 10 * 3600);
             notesEdit.moved = Key(8 * 3600, 10 * 3600);
             notesEdit.hasMoved = true;
             LogEdit edit = {1, {{true, true, Entry(StartLabel, 9 * 3600), Entry(StartLabel, 8 * 3600)}}};
             ChangeWithNotes(edit, notesEdit, false, CurrentStatus);
         }},
        {"a client without notes deleted", [] { DeleteWithNotes("Beta"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Disk> after, undone;
        for (bool withNotes : {true, false}) {
            Reboot();
            WriteAcmeAndBeta(notes);
            if (!withNotes) fs::remove(HostPath(NotesPath));
            HostWriteFile("C:\\OLDCLNT.TBN", leftover);
            LoadMemory();
            c.step();
            ChangeRecord change;
            ASSERT_TRUE(ReadChangeRecord(change));
            EXPECT_EQ(change.notesCovered, 0);
            after.push_back(Snapshot());
            ASSERT_EQ(UndoLastChange().result, ChangeResult::Made);
            undone.push_back(Snapshot());
            EXPECT_EQ(HostFileExists(NotesPath), withNotes);
            EXPECT_FALSE(HostFileExists(NotesWorkPath));
        }
        const size_t notesAt = PlaceOf(NotesPath);
        EXPECT_EQ(after[0][notesAt], notes);
        EXPECT_EQ(undone[0][notesAt], notes);
        EXPECT_FALSE(after[1][notesAt]);
        for (std::vector<Disk>* disks : {&after, &undone}) {
            (*disks)[0][notesAt] = std::nullopt;
            EXPECT_EQ((*disks)[0], (*disks)[1]);
        }
        EXPECT_EQ(after[0][PlaceOf("C:\\OLDCLNT.TBN")], leftover);
    }
}

// A change of the log whose notes went along, taken back by an Undo that is cut anywhere: the
// log and its notes go back together or not at all.
TEST_F(NotesFileTest, APowerCutAtAnyOperationOfAnUndoBringsTheNotesBackWithTheLog) {
    const Bytes before = NoteBytes(9 * 3600, 10 * 3600, "Workshop");
    const Bytes after = NoteBytes(8 * 3600, 10 * 3600, "Workshop");
    WriteAcme(false, before);
    LogEdit edit = {1, {{true, true, Entry(StartLabel, 9 * 3600), Entry(StartLabel, 8 * 3600)}}};
    NotesEdit notesEdit = {};
    notesEdit.kind = NotesEditKind::MovePeriod;
    notesEdit.period = Key(9 * 3600, 10 * 3600);
    notesEdit.moved = Key(8 * 3600, 10 * 3600);
    notesEdit.hasMoved = true;
    NotesPrepared prepared = PrepareNotes(notesEdit);
    ASSERT_TRUE(prepared.changed);
    ASSERT_EQ(ChangeClientLog(Acme(), edit, false, CurrentStatus, nullptr, false, &prepared.written).result,
              ChangeResult::Made);
    const Bytes changedLog = HostReadFile(LogPath);
    ASSERT_EQ(HostReadFile(NotesPath), after);
    CutEverywhere(Snapshot(), [] { UndoLastChange(); },
                  [&] {
                      Bytes nowLog = HostReadFile(LogPath);
                      ASSERT_TRUE(nowLog == log || nowLog == changedLog);
                      ExpectNotes({nowLog == log ? before : after});
                  });
}

// Records written before the notes existed (130 bytes, and layout 2 of 160) take their change
// back and leave the notes alone.
TEST_F(NotesFileTest, ChangeRecordsOfEarlierLayoutsStillUndoTheirChange) {
    const Bytes notes = NoteBytes(9 * 3600, 10 * 3600, "Kept");
    for (uint16_t size : {uint16_t(130), NotesUnknownRecordSize}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        Reboot();
        WriteAcme(false, notes);
        LogEdit edit = {1, {{true, true, Entry(StopLabel, 10 * 3600), Entry(StopLabel, 10 * 3600 + 60)}}};
        ASSERT_EQ(ChangeClientLog(Acme(), edit, false, CurrentStatus).result, ChangeResult::Made);
        ChangeRecord change;
        ASSERT_TRUE(ReadChangeRecord(change));
        // Records of those layouts hold FNV-1a sums.
        ASSERT_EQ(FingerprintOf(DataFile::ClientNames, FingerprintKind::Fnv1a, change.names), 0);
        ASSERT_EQ(FingerprintOf(DataFile::TimeLog, FingerprintKind::Fnv1a, change.log), 0);
        ASSERT_EQ(FingerprintOf(DataFile::OldClientNames, FingerprintKind::Fnv1a, change.namesBefore), 0);
        ASSERT_EQ(FingerprintOf(DataFile::OldTimeLog, FingerprintKind::Fnv1a, change.logBefore), 0);
        Bytes record;
        if (size == 130) {
            EarlierChangeRecord earlier = {};
            earlier.kind = change.kind;
            earlier.statusChanged = change.statusChanged;
            earlier.clientName = change.clientName;
            earlier.time = change.time;
            earlier.date = change.date;
            earlier.names = change.names;
            earlier.log = change.log;
            earlier.statusBefore = change.statusBefore;
            earlier.statusAfter = change.statusAfter;
            record = BytesOf(earlier);
        } else {
            // Layout 2: this layout's bytes up to the notes, then its check of them.
            Bytes bytes = BytesOf(change);
            record.assign(bytes.begin(), bytes.begin() + offsetof(ChangeRecord, notesCovered));
            record[offsetof(ChangeRecord, layout)] = NotesUnknownLayout;
            FileFingerprint sum = FingerprintOfBytes(FingerprintKind::Fnv1a, record.data(), uint16_t(record.size()));
            for (int i = 0; i < 4; ++i) record.push_back(uint8_t(sum.sum >> (8 * i)));
        }
        ASSERT_EQ(record.size(), size);
        HostWriteFile("C:\\OLDCLNT.TBC", record);
        HostWriteFile("C:\\OLDCLNT.TBN", Bytes{});   // a leftover, no part of the change
        ASSERT_EQ(UndoableChange(change), ChangeFault::None);
        EXPECT_EQ(change.notesCovered, 0);
        EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(NotesPath), notes);
    }
}
}  // namespace
