// Notes on periods as the user meets them: No&te in Modify's period list, the list's mark, a
// changed or deleted period taking its note along, End giving the running period's note its
// stop, Delete of a client and its Undo; each with the bytes of the three data files, which
// stay what the same steps give without notes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "commands/delete_command.h"
#include "commands/modify_command.h"
#include "commands/note_command.h"
#include "commands/stop_command.h"
#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "platform/runtime.h"
#include "records/period_notes.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "screen_test_support.h"
#include "tests/host/power_cut.h"
#include "records/change_recovery.h"
#include "tests/host/file_bytes.h"

namespace {
constexpr uint16_t AltA = 0x1E00, AltS = 0x1F00, AltU = 0x1600;
constexpr int32_t Hour = 3600;
constexpr int32_t Today = Dec22nd2026;
const char* const NotesPath = "C:\\CLIENT.TBN";

// A note as the file holds it; a time of -1 is a period without that end.
Bytes NoteBytes(const char* client, int32_t start, int32_t stop, const char* text, int32_t date = Today) {
    NoteRecord note = {};
    note.period.client.Assign(client);
    note.period.startTime = start;
    note.period.startDate = start < 0 ? -1 : date;
    note.period.stopTime = stop;
    note.period.stopDate = stop < 0 ? -1 : date;
    note.text.Assign(text);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&note);
    return Bytes(p, p + sizeof note);
}

std::string ScreenRow(int row) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += char(HostScreenChar(column, row - 1));
    return text;
}

class PeriodNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    // Acme: 09:00 to 10:00 today, and running since 11:00 when running.
    void EnterAcme(bool running) {
        log = LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today}});
        if (running) log = log + LogBytes({{"ACME", StartLabel, 11 * Hour, Today}});
        HostWriteFile(LogPath, log);
        EnterPopup(StatusBytes("Acme", running ? 11 * Hour : 10 * Hour, Today, running ? 1 : 0), {"Acme"});
        status = HostReadFile(StatusPath);
        names = HostReadFile(NamesPath);
    }

    std::vector<std::string> Run(UserScript& script, void (*command)()) {
        script.Start();
        command();
        HostSetKeyPollHook(nullptr);
        return script.Messages();
    }

    void ExpectDataFiles(const Bytes& expectedLog) {
        EXPECT_EQ(HostReadFile(LogPath), expectedLog);
        EXPECT_EQ(HostReadFile(NamesPath), names);
        EXPECT_EQ(HostReadFile(StatusPath), status);
    }

    Bytes log, status, names;
};

TEST_F(PeriodNotesTest, ANoteIsWrittenMarkedInTheListAndTakenBackByUndo) {
    EnterAcme(true);
    std::string heading, closedLine, runningLine;
    UserScript script;
    script.Key(keys::Enter);   // Acme; the list shows the running period first
    script.Key(keys::Down).Key(keys::AltT);
    script.Then([&] { heading = ScreenRow(4); });
    script.Type("Design review, \x84" "bersicht").Key(keys::Enter);
    script.Then([&] {
        runningLine = ScreenRow(8);
        closedLine = ScreenRow(9);
    });
    script.Key(keys::Escape);
    EXPECT_TRUE(Run(script, ModifyClientTime).empty());
    EXPECT_NE(heading.find("Note for the period 12/22/26 09:00:00 - 10:00:00"), std::string::npos) << heading;
    EXPECT_NE(closedLine.find("1:00:00   note"), std::string::npos) << closedLine;
    EXPECT_EQ(runningLine.find("note"), std::string::npos) << runningLine;
    const Bytes note = NoteBytes("ACME", 9 * Hour, 10 * Hour, "Design review, \x84" "bersicht");
    EXPECT_EQ(HostReadFile(NotesPath), note);
    ExpectDataFiles(log);

    // The running period takes a note too; an empty note removes the first one.
    UserScript more;
    more.Key(keys::Enter).Key(keys::AltT).Type("Call").Key(keys::Enter);
    more.Key(keys::Down).Key(keys::AltT).Key(keys::Backspace).Key(keys::Enter).Key(keys::Escape);
    EXPECT_TRUE(Run(more, ModifyClientTime).empty());
    EXPECT_EQ(HostReadFile(NotesPath), NoteBytes("ACME", 11 * Hour, -1, "Call"));

    // Undo takes back the last note only, and leaves no backup behind.
    UserScript undo;
    undo.Key(AltU);
    std::vector<std::string> messages = Run(undo, ModifyClientTime);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Undo the note of Acme made at 12:00 12/22/26?", 0), 0u) << messages[0];
    EXPECT_EQ(HostReadFile(NotesPath), note + NoteBytes("ACME", 11 * Hour, -1, "Call"));
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBN"));
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
    EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    ExpectDataFiles(log);
}

TEST_F(PeriodNotesTest, AChangedPeriodTakesItsNoteAndADeletedOneDropsIt) {
    EnterAcme(false);
    const Bytes note = NoteBytes("ACME", 9 * Hour, 10 * Hour, "Workshop");
    HostWriteFile(NotesPath, note);
    UserScript change;
    change.Key(keys::Enter).Key(keys::Enter).Key(AltS).Type("083000").Key(keys::Enter).Key(keys::Escape);
    EXPECT_TRUE(Run(change, ModifyClientTime).empty());
    const Bytes movedLog = LogBytes({{"ACME", StartLabel, 8 * Hour + 1800, Today}, {"ACME", StopLabel, 10 * Hour, Today}});
    EXPECT_EQ(HostReadFile(LogPath), movedLog);
    EXPECT_EQ(HostReadFile(NotesPath), NoteBytes("ACME", 8 * Hour + 1800, 10 * Hour, "Workshop"));
    EXPECT_EQ(HostReadFile("C:\\OLDCLNT.TBN"), note);

    // Undo puts the period and its note back together.
    UserScript undo;
    undo.Key(AltU);
    EXPECT_EQ(Run(undo, ModifyClientTime).size(), 1u);
    ExpectDataFiles(log);
    EXPECT_EQ(HostReadFile(NotesPath), note);

    UserScript remove;
    remove.Key(keys::Enter).Key(keys::AltD).Key(keys::Escape);
    EXPECT_EQ(Run(remove, ModifyClientTime).size(), 1u);   // the question, answered OK
    EXPECT_EQ(HostReadFile(LogPath), Bytes{});
    EXPECT_EQ(HostReadFile(NotesPath), Bytes{});
}

// The log and the status are exactly what End writes without notes; the note takes the stop.
TEST_F(PeriodNotesTest, EndGivesTheRunningPeriodsNoteItsStop) {
    Bytes withoutNotes[2];
    for (int withNotes = 0; withNotes < 2; ++withNotes) {
        SetUp();
        EnterAcme(true);
        if (withNotes) HostWriteFile(NotesPath, NoteBytes("ACME", 11 * Hour, -1, "Call"));
        UserScript script;
        script.Key(keys::Enter);
        EXPECT_TRUE(Run(script, StopClient).empty());
        if (!withNotes) {
            withoutNotes[0] = HostReadFile(LogPath);
            withoutNotes[1] = HostReadFile(StatusPath);
            EXPECT_FALSE(HostFileExists(NotesPath));
            continue;
        }
        EXPECT_EQ(HostReadFile(LogPath), withoutNotes[0]);
        EXPECT_EQ(HostReadFile(StatusPath), withoutNotes[1]);
        EXPECT_EQ(HostReadFile(NotesPath), NoteBytes("ACME", 11 * Hour, Noon, "Call"));
        EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    }
}

// A note of the start alone, left by a stop whose note could not be rewritten, still finds
// the closed period, unless the running period has that start (a period of no length, and
// the client started again in the same second); the first of two notes with the same key is
// the one shown.
TEST(PeriodNoteLookupTest, TheFirstFittingNoteInTheFileIsThePeriods) {
    HostReset();
    BuildFileNames();
    HostWriteFile(NotesPath, NoteBytes("ACME", 11 * Hour, -1, "Started") + NoteBytes("BETA", 9 * Hour, 10 * Hour, "Other") +
                                 NoteBytes("ACME", 9 * Hour, 10 * Hour, "First") +
                                 NoteBytes("ACME", 9 * Hour, 10 * Hour, "Second") +
                                 NoteBytes("ACME", -1, 8 * Hour, "No start"));
    ClientName acme = {};
    acme.Assign(" acme ");
    ClientNotes notes;
    ASSERT_EQ(LoadClientNotes(acme, RunningKey(false, acme, 0, 0), notes), NotesRead::Whole);
    EXPECT_EQ(notes.count, 4);
    LogRecord at9 = {}, at10 = {}, at11 = {}, at12 = {}, at8 = {};
    at9.eventTime = 9 * Hour;
    at10.eventTime = 10 * Hour;
    at11.eventTime = 11 * Hour;
    at12.eventTime = Noon;
    at8.eventTime = 8 * Hour;
    for (LogRecord* r : {&at9, &at10, &at11, &at12, &at8}) r->eventDate = Today;
    const struct {
        const char* what;
        PeriodKey key;
        const char* note;   // null: none
    } cases[] = {
        {"closed", KeyOfPeriod(acme, &at9, &at10), "First"},
        {"running", KeyOfPeriod(acme, &at11, nullptr), "Started"},
        {"closed after its note was written running", KeyOfPeriod(acme, &at11, &at12), "Started"},
        {"a stop alone", KeyOfPeriod(acme, nullptr, &at8), "No start"},
        {"another client's moments", KeyOfPeriod(acme, &at9, &at12), nullptr},
    };
    for (const auto& c : cases) {
        NoteText text = {};
        bool found = FindNote(notes, c.key, text);
        EXPECT_EQ(found, c.note != nullptr) << c.what;
        if (found && c.note) {
            EXPECT_TRUE(text.Equals(c.note)) << c.what;
        }
    }
    ClientNotes whileRunning;
    ASSERT_EQ(LoadClientNotes(acme, RunningKey(true, acme, 11 * Hour, Today), whileRunning), NotesRead::Whole);
    NoteText text;
    EXPECT_TRUE(FindNote(whileRunning, KeyOfPeriod(acme, &at11, nullptr), text));
    EXPECT_FALSE(FindNote(whileRunning, KeyOfPeriod(acme, &at11, &at11), text));
    EXPECT_TRUE(FindNote(whileRunning, KeyOfPeriod(acme, &at9, &at10), text));
    FreeClientNotes(whileRunning);
    // Two periods with the same key: the first gets the note, the second none.
    uint64_t used = 0;
    EXPECT_TRUE(FindNote(notes, KeyOfPeriod(acme, &at9, &at10), text, &used));
    EXPECT_TRUE(text.Equals("First"));
    EXPECT_TRUE(FindNote(notes, KeyOfPeriod(acme, &at9, &at10), text, &used));
    EXPECT_TRUE(text.Equals("Second"));
    EXPECT_FALSE(FindNote(notes, KeyOfPeriod(acme, &at9, &at10), text, &used));
    FreeClientNotes(notes);
}

// Notes read a window of keys at a time give each client asked for (in the order of the keys,
// some skipped) exactly the records LoadClientNotes reads for it, in file order: with a block
// for the whole file, and with blocks of a few notes, whose windows end where a key no longer
// fits; with damage, the records before it. A client whose notes alone overfill the block is
// left to LoadClientNotes.
TEST(PeriodNoteLookupTest, NotesReadByWindowsOfKeysGiveEachClientWhatItsOwnReadGives) {
    HostReset();
    BuildFileNames();
    const PeriodKey NotRunning = RunningKey(false, ClientName{}, 0, 0);
    const char* const clients[] = {"DELTA", "ACME", "BETA", "ACME CO", "ZED", "GONE", "AC"};
    Bytes file;
    for (int i = 0; i < 60; ++i)
        file = file + NoteBytes(clients[i * 5 % 7], (i % 9) * Hour, i % 4 == 0 ? -1 : (i % 9 + 1) * Hour,
                                ("note " + std::to_string(i)).c_str());
    auto blockBytes = [](const ClientNotes& notes) {
        std::string bytes(size_t(notes.count) * sizeof(NoteRecord), '\0');
        if (notes.count != 0) FarCopyIn(bytes.data(), notes.notes, uint16_t(bytes.size()));
        return bytes;
    };
    // "AC" < "ACME" < "ACME CO" < "BETA" < ...; "GONE" is never asked for, "CAT" has none.
    const char* const asked[] = {"AC", "ACME", "ACME CO", "BETA", "CAT", "DELTA", "ZED"};
    const struct {
        const char* what;
        Bytes file;
        uint32_t mostBytes;
    } cases[] = {
        {"the whole file in one block", file, 0xFFF0},
        {"blocks of twelve notes", file, 12 * (sizeof(NoteRecord) + 2)},
        {"blocks of nine notes", file, 9 * (sizeof(NoteRecord) + 2) + 50},
        {"damage after 40 notes", Bytes(file.begin(), file.begin() + 40 * sizeof(NoteRecord)) + Bytes(7, 'x') + file,
         15 * (sizeof(NoteRecord) + 2)},
    };
    uint32_t freeBefore = HeapLargestFree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostWriteFile(NotesPath, c.file);
        KeyedNotes all;
        BeginKeyedNotes(all, c.mostBytes);
        for (const char* client : asked) {
            SCOPED_TRACE(client);
            ClientName key = {};
            key.Assign(client);
            ClientNotes own;
            LoadClientNotes(key, NotRunning, own);
            ClientNotes keyed;
            ASSERT_TRUE(KeyedNotesOf(all, key, NotRunning, keyed));
            EXPECT_EQ(keyed.count, own.count);
            EXPECT_EQ(blockBytes(keyed), blockBytes(own));
            FreeClientNotes(own);
        }
        FreeKeyedNotes(all);
        EXPECT_EQ(HeapLargestFree(), freeBefore);
    }
    // ACME has nine notes: a block of eight cannot hold them, and the clients after it are
    // served again by the next window.
    HostWriteFile(NotesPath, file);
    KeyedNotes all;
    BeginKeyedNotes(all, 8 * (sizeof(NoteRecord) + 2));
    ClientName acme = {}, beta = {};
    acme.Assign("ACME");
    beta.Assign("BETA");
    ClientNotes keyed, own;
    EXPECT_FALSE(KeyedNotesOf(all, acme, NotRunning, keyed));
    ASSERT_TRUE(KeyedNotesOf(all, beta, NotRunning, keyed));
    LoadClientNotes(beta, NotRunning, own);
    EXPECT_EQ(blockBytes(keyed), blockBytes(own));
    FreeClientNotes(own);
    FreeKeyedNotes(all);
    // Without a file every client has none.
    std::filesystem::remove(HostPath(NotesPath));
    BeginKeyedNotes(all, 0xFFF0);
    ASSERT_TRUE(KeyedNotesOf(all, acme, NotRunning, keyed));
    EXPECT_EQ(keyed.count, 0);
    FreeKeyedNotes(all);
    EXPECT_EQ(HeapLargestFree(), freeBefore);
}

TEST_F(PeriodNotesTest, DeletingAClientRemovesItsNotesAndItsUndoBringsThemBack) {
    log = LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today},
                    {"BETA", StartLabel, 10 * Hour, Today}, {"BETA", StopLabel, 11 * Hour, Today}});
    HostWriteFile(LogPath, log);
    EnterPopup(StatusBytes("Beta", 11 * Hour, Today, 0), {"Acme", "Beta"});
    status = HostReadFile(StatusPath);
    names = HostReadFile(NamesPath);
    const Bytes notes = NoteBytes("ACME", 9 * Hour, 10 * Hour, "Acme's") + NoteBytes("BETA", 10 * Hour, 11 * Hour, "Beta's") +
                        NoteBytes("GONE", 1, 2, "Of a client deleted long ago");
    HostWriteFile(NotesPath, notes);
    UserScript script;
    script.Key(keys::Enter);   // Acme, the first name
    Run(script, DeleteClient);
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"BETA", StartLabel, 10 * Hour, Today}, {"BETA", StopLabel, 11 * Hour, Today}}));
    // The notes of clients that are gone leave with the change.
    EXPECT_EQ(HostReadFile(NotesPath), NoteBytes("BETA", 10 * Hour, 11 * Hour, "Beta's"));

    UserScript undo;
    undo.Key(AltU);
    EXPECT_EQ(Run(undo, ModifyClientTime).size(), 1u);
    ExpectDataFiles(log);
    EXPECT_EQ(HostReadFile(NotesPath), notes);
}
}  // namespace

namespace {
// The pop-up's entry tells of a damaged note file once, and puts whole notes left under the
// work name in place.
TEST_F(PeriodNotesTest, ThePopUpTellsOfDamagedNotesOnceAndFinishesACutRewrite) {
    EnterAcme(false);
    const Bytes whole = NoteBytes("ACME", 9 * Hour, 10 * Hour, "One") + NoteBytes("ACME", -1, 8 * Hour, "Two");
    HostWriteFile(NotesPath, whole + Bytes(7, 'x'));
    for (const std::vector<std::string>& expected :
         {std::vector<std::string>{"Client.tbn was damaged: 2 notes kept"}, std::vector<std::string>{}}) {
        UserScript script;
        EXPECT_EQ(Run(script, CheckNotesAtEntry), expected);
        EXPECT_EQ(HostReadFile(NotesPath), whole);
    }
    std::filesystem::rename(HostPath(NotesPath), HostPath("C:\\CLIENTN.DEL"));
    UserScript script;
    EXPECT_TRUE(Run(script, CheckNotesAtEntry).empty());
    EXPECT_EQ(HostReadFile(NotesPath), whole);
    EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    ExpectDataFiles(log);

    // Damage that cannot be written away (a note file that cannot be replaced) is told once too.
    HostWriteFile(NotesPath, whole + Bytes(7, 'x'));
    HostMakeUndeletable(NotesPath);
    for (const std::vector<std::string>& expected :
         {std::vector<std::string>{"Client.tbn was damaged: 2 notes kept"}, std::vector<std::string>{}}) {
        UserScript again;
        EXPECT_EQ(Run(again, CheckNotesAtEntry), expected);
        EXPECT_EQ(HostReadFile(NotesPath), whole + Bytes(7, 'x'));
        EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    }
}
}  // namespace

namespace {
// A note file that cannot be written leaves the period, the log and the notes as they were,
// with a message naming the file.
TEST_F(PeriodNotesTest, NotesThatCannotBeWrittenChangeNothingAndSaySo) {
    const Bytes note = NoteBytes("ACME", 9 * Hour, 10 * Hour, "Workshop");
    const struct {
        const char* what;
        std::function<void(UserScript&)> play;
        std::string message;
    } cases[] = {
        {"a note written", [](UserScript& s) { s.Key(keys::Enter).Key(keys::AltT).Type("Other").Key(keys::Enter); },
         "Note not written: can't write Clientn.del, error: 5"},
        {"a period moved", [](UserScript& s) { s.Key(keys::Enter).Key(keys::Enter).Key(AltS).Type("083000").Key(keys::Enter); },
         "Not changed: can't write Clientn.del, error: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterAcme(false);
        HostWriteFile(NotesPath, note);
        HostFailFileNamed("C:\\CLIENTN.DEL", DosError::AccessDenied);
        UserScript script;
        c.play(script);
        script.Key(keys::Escape);
        EXPECT_EQ(Run(script, ModifyClientTime), std::vector<std::string>{c.message});
        ExpectDataFiles(log);
        EXPECT_EQ(HostReadFile(NotesPath), note);
        EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
        EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
    }
}
}  // namespace

namespace {
// Acme's periods 09:00 to 10:00 and 11:00 to 12:00; the notes hold one of the second period's
// start alone (left so by a cut before its stop reached them), one of a client deleted where
// notes are unknown and eleven of periods that are gone. A note written, a period moved or added
// drops all the stale ones and gives the note of the start alone its stop; the three data
// files are what the same steps give without notes.
TEST_F(PeriodNotesTest, AChangeDropsTheNotesOfGoneClientsAndPeriodsAndGivesALeftStartItsStop) {
    const struct {
        const char* what;
        std::function<void(UserScript&)> play;   // from the list, with the 11:00 period selected
        Bytes log;                                // empty: as it was
        Bytes notes;
    } cases[] = {
        {"a note written",
         [](UserScript& s) { s.Key(keys::Down).Key(keys::AltT).Key(keys::Backspace).Type("Review").Key(keys::Enter); },
         {},
         NoteBytes("ACME", 11 * Hour, Noon, "Call") + NoteBytes("ACME", 9 * Hour, 10 * Hour, "Review")},
        {"a period moved",
         [](UserScript& s) { s.Key(keys::Down).Key(keys::Enter).Key(AltS).Type("083000").Key(keys::Enter); },
         LogBytes({{"ACME", StartLabel, 8 * Hour + 1800, Today}, {"ACME", StopLabel, 10 * Hour, Today},
                   {"ACME", StartLabel, 11 * Hour, Today}, {"ACME", StopLabel, Noon, Today}}),
         NoteBytes("ACME", 11 * Hour, Noon, "Call") + NoteBytes("ACME", 8 * Hour + 1800, 10 * Hour, "Workshop")},
        {"a period added", [](UserScript& s) { s.Key(AltA).Key(keys::Enter); },
         LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today},
                   {"ACME", StartLabel, 11 * Hour, Today}, {"ACME", StopLabel, Noon, Today},
                   {"ACME", StartLabel, Noon, Today}, {"ACME", StopLabel, 13 * Hour, Today}}),
         NoteBytes("ACME", 11 * Hour, Noon, "Call") + NoteBytes("ACME", 9 * Hour, 10 * Hour, "Workshop")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        log = LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today},
                        {"ACME", StartLabel, 11 * Hour, Today}, {"ACME", StopLabel, Noon, Today}});
        HostWriteFile(LogPath, log);
        EnterPopup(StatusBytes("Acme", Noon, Today, 0), {"Acme"});
        status = HostReadFile(StatusPath);
        names = HostReadFile(NamesPath);
        Bytes notes = NoteBytes("ACME", 11 * Hour, -1, "Call") + NoteBytes("GONE", 9 * Hour, 10 * Hour, "Deleted");
        for (int k = 0; k < 11; ++k) notes = notes + NoteBytes("ACME", 13 * Hour + k * 60, 13 * Hour + k * 60 + 30, "Gone");
        notes = notes + NoteBytes("ACME", 9 * Hour, 10 * Hour, "Workshop");
        HostWriteFile(NotesPath, notes);
        std::string closedLine;
        UserScript script;
        script.Key(keys::Enter);
        script.Then([&] { closedLine = ScreenRow(8); });
        c.play(script);
        script.Key(keys::Escape);
        EXPECT_TRUE(Run(script, ModifyClientTime).empty());
        EXPECT_NE(closedLine.find("1:00:00   note"), std::string::npos) << closedLine;
        ExpectDataFiles(c.log.empty() ? log : c.log);
        const Bytes now = HostReadFile(NotesPath);
        EXPECT_EQ(now, c.notes) << std::string(now.begin(), now.end());
        // Undo brings every note back as it was.
        UserScript undo;
        undo.Key(AltU);
        EXPECT_EQ(Run(undo, ModifyClientTime).size(), 1u);
        ExpectDataFiles(log);
        EXPECT_EQ(HostReadFile(NotesPath), notes);
    }
}

// End cut at each of its file operations, then the pop-up's recovery: the note of the running
// period is the period's whether or not its stop reached the log or the notes, and the next
// change (a note of the other period) leaves it keyed by the period as the log has it.
TEST_F(PeriodNotesTest, AStopCutAnywhereKeepsTheNoteOnItsPeriodAndTheNextChangeKeysItByTheLog) {
    const Bytes runningNote = NoteBytes("ACME", 11 * Hour, -1, "Call");
    // OK, and Cancel where the stop could not be written.
    const auto end = [&] {
        UserScript script;
        script.Key(keys::Enter).Key(keys::Escape);
        Run(script, StopClient);
    };
    SetUp();
    EnterAcme(true);
    HostWriteFile(NotesPath, runningNote);
    const int before = HostFileOperationCount();
    end();
    const int operations = HostFileOperationCount() - before;
    const Bytes stoppedLog = HostReadFile(LogPath);
    ASSERT_GT(operations, 2);
    for (int n = 1; n <= operations + 1; ++n) {
        SCOPED_TRACE("cut at operation " + std::to_string(n));
        SetUp();
        EnterAcme(true);
        HostWriteFile(NotesPath, runningNote);
        {
            PowerCut cut(n);
            end();
        }
        RecoverInterruptedChange();
        CheckNotesAtEntry();
        CurrentStatus = StatusRecord{};
        ReadStatusFile(CurrentStatus);
        const bool stopped = HostReadFile(LogPath) == stoppedLog;
        ASSERT_TRUE(stopped || HostReadFile(LogPath) == log);
        std::string line;
        UserScript script;
        script.Key(keys::Enter);
        script.Then([&] { line = ScreenRow(8); });
        script.Key(keys::Down).Key(keys::AltT).Type("Workshop").Key(keys::Enter).Key(keys::Escape);
        Run(script, ModifyClientTime);
        EXPECT_NE(line.find("note"), std::string::npos) << line;
        EXPECT_EQ(HostReadFile(NotesPath),
                  NoteBytes("ACME", 11 * Hour, stopped ? Noon : -1, "Call") + NoteBytes("ACME", 9 * Hour, 10 * Hour, "Workshop"));
        EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    }
}
}  // namespace
