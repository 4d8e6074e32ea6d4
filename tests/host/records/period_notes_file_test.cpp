// The note file "Client.tbn": damage read up to the last whole record and mended once, a
// power cut at every file operation of a note, of its Undo, of a stop that gives the running
// period's note its stop, and of an Undo of a change that covered the notes, each followed
// by the pop-up's recovery; and change records of earlier layouts that still take their
// change back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/change_recovery.h"
#include "records/change_undo.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/log_change.h"
#include "records/period_notes.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "tests/host/power_cut.h"

namespace {
using Bytes = std::vector<uint8_t>;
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

template <typename T>
Bytes BytesOf(const T& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

LogRecord Entry(const char* label, ClockTime time) {
    LogRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign("ACME");
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = Day;
    return record;
}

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

ClientName Acme() {
    ClientName name = {};
    name.Assign("Acme");
    return name;
}

PeriodKey Key(ClockTime start, ClockTime stop) {
    LogRecord from = Entry(StartLabel, start), to = Entry(StopLabel, stop);
    return KeyOfPeriod(Acme(), start < 0 ? nullptr : &from, stop < 0 ? nullptr : &to);
}

Bytes NoteBytes(ClockTime start, ClockTime stop, const char* text) {
    NoteRecord note = {};
    note.period = Key(start, stop);
    note.text.Assign(text);
    return BytesOf(note);
}

NotesEdit SetNote(ClockTime start, ClockTime stop, const char* text) {
    NotesEdit edit = {};
    edit.kind = NotesEditKind::SetNote;
    edit.period = Key(start, stop);
    edit.text.Assign(text);
    return edit;
}

using Disk = std::vector<std::optional<Bytes>>;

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
