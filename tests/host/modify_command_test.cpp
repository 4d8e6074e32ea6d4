// M(odify): the refusals of a stop before its
// start and of overlapping periods, the running period's rules, an unpaired record given its
// partner, and Undo's refusals; each with the log bytes it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "commands/change_messages.h"
#include "commands/modify_command.h"
#include "message_recorder.h"
#include "records/change_record.h"
#include "commands/period_list.h"
#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "reports/report_store.h"
#include "tests/host/file_bytes.h"

namespace {
constexpr uint16_t AltA = 0x1E00, AltS = 0x1F00, AltU = 0x1600;
constexpr int32_t Hour = 3600;
constexpr int32_t Today = Dec22nd2026;

LogRecord Record(const char* label, int32_t time, int32_t date = Today) {
    LogRecord record = {};
    record.clientName.Assign("ACME");
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = date;
    return record;
}

TEST(PeriodListTest, PeriodsOverlapWhenEachStartsBeforeTheOtherEnds) {
    PairedPeriod closed = {PairedKind::Interval, 1, 2, Record(StartLabel, 9 * Hour), Record(StopLabel, 10 * Hour)};
    PairedPeriod running = {PairedKind::Running, 3, 3, Record(StartLabel, 13 * Hour), LogRecord{}};
    PairedPeriod unpaired = {PairedKind::StopWithoutStart, 4, 4, LogRecord{}, Record(StopLabel, 9 * Hour + 1800)};
    const struct {
        const char* what;
        int32_t start, stop;   // stop -1: running on
        const PairedPeriod& other;
        bool overlaps;
    } cases[] = {
        {"inside", 9 * Hour + 600, 9 * Hour + 1200, closed, true},
        {"around", 8 * Hour, 11 * Hour, closed, true},
        {"over its start", 8 * Hour, 9 * Hour + 1, closed, true},
        {"touching its start", 8 * Hour, 9 * Hour, closed, false},
        {"touching its end", 10 * Hour, 11 * Hour, closed, false},
        {"after it", 11 * Hour, 12 * Hour, closed, false},
        {"running from inside it", 9 * Hour + 1, -1, closed, true},
        {"running from its end", 10 * Hour, -1, closed, false},
        {"past the running start", 12 * Hour, 13 * Hour + 1, running, true},
        {"up to the running start", 12 * Hour, 13 * Hour, running, false},
        {"over an unpaired record", 9 * Hour, 10 * Hour, unpaired, false},
    };
    for (const auto& c : cases) {
        LogRecord stop = Record(StopLabel, c.stop);
        EXPECT_EQ(Overlaps(Record(StartLabel, c.start), c.stop < 0 ? nullptr : &stop, c.other), c.overlaps) << c.what;
    }
}

class ModifyCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        KitStartUp();
        BuildFileNames();
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    // Acme: 09:00 to 10:00 today, and running since 11:00 when running.
    void EnterAcme(bool running, const Bytes& extra = {}) {
        log = LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today}});
        if (running) log = log + LogBytes({{"ACME", StartLabel, 11 * Hour, Today}});
        log = log + extra;
        HostWriteFile(LogPath, log);
        EnterPopup(StatusBytes("Acme", running ? 11 * Hour : 10 * Hour, Today, running ? 1 : 0), {"Acme"});
    }

    // M, then the script; the keys end with Escape from the period list.
    std::vector<std::string> Modify(UserScript& script) {
        script.Start();
        ModifyClientTime();
        HostSetKeyPollHook(nullptr);
        return script.Messages();
    }

    Bytes log;
};

// The refusals keep the dialog for another try and write nothing.
TEST_F(ModifyCommandTest, AStopBeforeItsStartAnOverlapOrAFutureRunningStartIsRefused) {
    const struct {
        const char* what;
        bool running;
        std::function<void(UserScript&)> play;   // from the period list, ending in the dialog
        std::string message;
    } cases[] = {
        {"a stop before its start", false,
         [](UserScript& s) { s.Key(keys::Enter).Key(keys::AltT).Type("083000").Key(keys::Enter); },
         "The stop must come after the start: the period is not changed"},
        {"an added period whose stop comes before its start", false,
         [](UserScript& s) { s.Key(AltA).Key(keys::AltT).Type("093000").Key(keys::Enter); },
         "The stop must come after the start: the period is not added"},
        {"an added period over another", false,
         [](UserScript& s) {
             s.Key(AltA).Key(AltS).Type("093000").Key(keys::Tab).Type("122226").Key(keys::Tab).Type("113000")
                 .Key(keys::Tab).Type("122226").Key(keys::Enter);
         },
         "Overlaps the period 12/22/26 09:00:00 - 12/22/26 10:00:00"},
        {"an added period past the running start", true,
         [](UserScript& s) {
             s.Key(AltA).Key(AltS).Type("103000").Key(keys::Tab).Type("122226").Key(keys::Tab).Type("113000")
                 .Key(keys::Tab).Type("122226").Key(keys::Enter);
         },
         "Overlaps the running period from 12/22/26 11:00:00"},
        {"the running start moved into a period", true,
         [](UserScript& s) { s.Key(keys::Enter).Key(AltS).Type("093000").Key(keys::Enter); },
         "Overlaps the period 12/22/26 09:00:00 - 12/22/26 10:00:00"},
        {"the running start moved past the current time", true,
         [](UserScript& s) { s.Key(keys::Enter).Key(AltS).Type("130000").Key(keys::Enter); },
         "The running period cannot start after the current time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EnterAcme(c.running);
        Bytes status = HostReadFile(StatusPath);
        UserScript script;
        script.Key(keys::Enter);   // Acme
        c.play(script);
        script.Key(keys::Escape).Key(keys::Escape);   // the dialog, then the list
        EXPECT_EQ(Modify(script), std::vector<std::string>{c.message});
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(StatusPath), status);
        EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
    }
}

TEST_F(ModifyCommandTest, TheRunningPeriodCannotBeDeleted) {
    EnterAcme(true);
    UserScript script;
    script.Key(keys::Enter).Key(keys::AltD).Key(keys::Escape);
    EXPECT_EQ(Modify(script), std::vector<std::string>{"The running period can't be deleted: end it first, use E(nd)"});
    EXPECT_EQ(HostReadFile(LogPath), log);
}

TEST_F(ModifyCommandTest, MovingTheRunningStartMovesTheStatusRecordToo) {
    EnterAcme(true);
    UserScript script;
    script.Key(keys::Enter).Key(keys::Enter).Key(AltS).Type("103000").Key(keys::Enter).Key(keys::Escape);
    EXPECT_TRUE(Modify(script).empty());
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", StartLabel, 9 * Hour, Today},
                                               {"ACME", StopLabel, 10 * Hour, Today},
                                               {"ACME", StartLabel, 10 * Hour + 1800, Today}}));
    EXPECT_EQ(HostReadFile(StatusPath), StatusBytes("Acme", 10 * Hour + 1800, Today, 1));
    EXPECT_EQ(RecordBytes(CurrentStatus), HostReadFile(StatusPath));
}

// A stop the report lists as "Stop time with no start" gets its start after the last record.
TEST_F(ModifyCommandTest, AnUnpairedStopIsGivenItsStart) {
    EnterAcme(false, LogBytes({{"ACME", StopLabel, 11 * Hour, Today}}));
    UserScript script;
    script.Key(keys::Enter).Key(keys::Enter).Key(AltS).Type("103000").Key(keys::Enter).Key(keys::Escape);
    EXPECT_TRUE(Modify(script).empty());
    EXPECT_EQ(HostReadFile(LogPath), log + LogBytes({{"ACME", StartLabel, 10 * Hour + 1800, Today}}));
}

// The log's first record of the client is a Stop: the report leaves it out, Modify lists it
// under the newest period and can delete it.
TEST_F(ModifyCommandTest, AStopBeforeEveryStartIsListedAndCanBeDeleted) {
    const Bytes stray = LogBytes({{"ACME", StopLabel, 8 * Hour, Today}});
    const Bytes periods = LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today}});
    HostWriteFile(LogPath, stray + periods);
    EnterPopup(StatusBytes("Acme", 10 * Hour, Today, 0), {"Acme"});
    UserScript script;
    script.Key(keys::Enter).Key(keys::Down).Key(keys::AltD).Key(keys::Escape);
    EXPECT_EQ(Modify(script), std::vector<std::string>{"Delete the record Stop time 12/22/26 08:00:00?"});
    EXPECT_EQ(HostReadFile(LogPath), periods);
}

TEST_F(ModifyCommandTest, DeletingAPeriodAsksFirstAndRemovesBothRecords) {
    EnterAcme(false);
    UserScript script;
    // The confirmation is answered with Enter like every box.
    script.Key(keys::Enter).Key(keys::AltD).Key(keys::Escape);
    EXPECT_EQ(Modify(script), std::vector<std::string>{"Delete the period 12/22/26 09:00:00 - 12/22/26 10:00:00?"});
    EXPECT_EQ(HostReadFile(LogPath), Bytes{});
    EXPECT_EQ(HostReadFile("C:\\OLDCLNT.TBD"), log);
}

// Acme's three periods of today, newest first in the list: 14:00-15:00, 11:00-12:00, 09:00-10:00.
Bytes ThreePeriods() {
    return LogBytes({{"ACME", StartLabel, 9 * Hour, Today}, {"ACME", StopLabel, 10 * Hour, Today},
                     {"ACME", StartLabel, 11 * Hour, Today}, {"ACME", StopLabel, 12 * Hour, Today},
                     {"ACME", StartLabel, 14 * Hour, Today}, {"ACME", StopLabel, 15 * Hour, Today}});
}

// The moments a period's dialog shows: start time, start date, stop time, stop date.
std::string DialogMoments(const ScreenCopy& s) {
    return s.Text(7, 19, 26) + " " + s.Text(7, 49, 56) + " - " + s.Text(11, 19, 26) + " " + s.Text(11, 49, 56);
}

// A question answered no, or a dialog cancelled, leaves the list on the period the user chose,
// so the next Change or Delete takes that period and not the newest.
TEST_F(ModifyCommandTest, ACancelledQuestionOrDialogKeepsTheSelectedPeriod) {
    const std::string second = "11:00:00 12/22/26 - 12:00:00 12/22/26";
    const struct {
        const char* what;
        std::function<void(UserScript&)> cancel;   // from the list with the second period selected
        std::vector<std::string> messages;
    } cases[] = {
        {"Delete answered with Escape", [](UserScript& s) { s.Answers({keys::Escape}).Key(keys::AltD); },
         {"Delete the period 12/22/26 11:00:00 - 12/22/26 12:00:00?"}},
        // Tab moves the focus to Cancel and leaves the box up, read once more; Enter presses Cancel.
        {"Delete answered with Cancel", [](UserScript& s) { s.Answers({keys::Tab, keys::Enter}).Key(keys::AltD); },
         {"Delete the period 12/22/26 11:00:00 - 12/22/26 12:00:00?",
          "Delete the period 12/22/26 11:00:00 - 12/22/26 12:00:00?"}},
        {"Change cancelled", [](UserScript& s) { s.Key(keys::AltC).Key(keys::Escape); }, {}},
        {"Add cancelled", [](UserScript& s) { s.Key(AltA).Key(keys::Escape); }, {}},
        {"a Change that changes nothing", [](UserScript& s) { s.Key(keys::AltC).Key(keys::Enter); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        log = ThreePeriods();
        HostWriteFile(LogPath, log);
        EnterPopup(StatusBytes("Acme", 15 * Hour, Today, 0), {"Acme"});
        ScreenCopy list, dialog;
        UserScript script;
        script.Key(keys::Enter).Key(keys::Down);
        c.cancel(script);
        script.Snapshot(list).Key(keys::AltC).Snapshot(dialog).Key(keys::Escape).Key(keys::Escape);
        EXPECT_EQ(Modify(script), c.messages);
        EXPECT_EQ(DialogMoments(dialog), second) << "Change opens the period still selected";
        EXPECT_NE(list.Attr(14, 9), list.Attr(14, 8)) << "the second line is the current one";
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
    }
}

// Add proposes the hour after the selected period: from its stop, or from its start where it has
// none; with nothing selected, the hour from now (12:00:00).
TEST_F(ModifyCommandTest, AddProposesTheHourAfterTheSelectedPeriod) {
    const struct {
        const char* what;
        Bytes log;
        bool running;
        std::vector<uint16_t> select;
        std::string proposed;
    } cases[] = {
        {"the newest period", ThreePeriods(), false, {}, "15:00:00 12/22/26 - 16:00:00 12/22/26"},
        {"an older period", ThreePeriods(), false, {keys::Down, keys::Down}, "10:00:00 12/22/26 - 11:00:00 12/22/26"},
        {"a period that ends late in the evening",
         LogBytes({{"ACME", StartLabel, 22 * Hour, Today - 1}, {"ACME", StopLabel, 23 * Hour + 1800, Today - 1}}), false,
         {}, "23:30:00 12/21/26 - 00:30:00 12/22/26"},
        {"the running period", ThreePeriods() + LogBytes({{"ACME", StartLabel, 11 * Hour, Today + 1}}), true, {},
         "11:00:00 12/23/26 - 12:00:00 12/23/26"},
        {"a stop with no start", LogBytes({{"ACME", StopLabel, 8 * Hour, Today - 2}}), false, {},
         "08:00:00 12/20/26 - 09:00:00 12/20/26"},
        {"no period at all", Bytes{}, false, {}, "12:00:00 12/22/26 - 13:00:00 12/22/26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostWriteFile(LogPath, c.log);
        EnterPopup(StatusBytes("Acme", 15 * Hour, Today, c.running ? 1 : 0), {"Acme"});
        ScreenCopy dialog;
        UserScript script;
        script.Key(keys::Enter);
        for (uint16_t key : c.select) script.Key(key);
        script.Key(AltA).Snapshot(dialog).Key(keys::Escape).Key(keys::Escape);
        EXPECT_TRUE(Modify(script).empty());
        EXPECT_EQ(DialogMoments(dialog), c.proposed);
        EXPECT_EQ(HostReadFile(LogPath), c.log);
    }
    // Accepted as proposed, the hour is added after the selected period.
    SetUp();
    HostWriteFile(LogPath, ThreePeriods());
    EnterPopup(StatusBytes("Acme", 15 * Hour, Today, 0), {"Acme"});
    UserScript script;
    script.Key(keys::Enter).Key(keys::Down).Key(keys::Down).Key(AltA).Key(keys::Enter).Key(keys::Escape);
    EXPECT_TRUE(Modify(script).empty());
    EXPECT_EQ(HostReadFile(LogPath), ThreePeriods() + LogBytes({{"ACME", StartLabel, 10 * Hour, Today},
                                                                {"ACME", StopLabel, 11 * Hour, Today}}));
}

TEST_F(ModifyCommandTest, UndoSaysWhenThereIsNothingToUndo) {
    EnterAcme(false);
    UserScript none;
    none.Key(AltU);
    EXPECT_EQ(Modify(none), std::vector<std::string>{"Nothing to undo"});

    UserScript remove;
    remove.Key(keys::Enter).Key(keys::AltD).Key(keys::Escape);
    Modify(remove);
    // A Start since the change: putting the old log back would lose it.
    HostWriteFile(LogPath, LogBytes({{"ACME", StartLabel, Noon, Today}}));
    UserScript changed;
    changed.Key(AltU);
    EXPECT_EQ(Modify(changed), std::vector<std::string>{"Nothing to undo: the files have changed since"});
    EXPECT_EQ(HostReadFile(LogPath), LogBytes({{"ACME", StartLabel, Noon, Today}}));
}
}  // namespace

namespace {
// Rewriting a long log shows how far it is on the last row; Esc there stops the change with
// the log as it was, and the row comes back.
TEST_F(ModifyCommandTest, ALongRewriteShowsItsProgressAndEscCancelsIt) {
    std::vector<LogEntry> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back({i % 2 ? "BETA" : "ZED", i % 2 ? StopLabel : StartLabel, i, 150000});
    EnterAcme(false, LogBytes(entries));
    ScreenCopy before, during, after;
    UserScript script;
    script.Key(keys::Enter).Key(keys::Enter).Key(keys::AltT).Type("103000").Snapshot(before).Key(keys::Enter);
    script.Key(0x3B00);   // F1, dropped by the progress line, which then draws itself
    script.Snapshot(during).Key(keys::Escape);
    script.Snapshot(after).Key(keys::Escape);   // the period list again
    EXPECT_EQ(Modify(script), std::vector<std::string>{"Change cancelled: the log is as it was"});
    EXPECT_EQ(during.Text(25, 1, 40), "Rewriting Client.tbd: 17%   Esc cancels ");
    EXPECT_EQ(during.Attr(1, 25), 0x70);
    EXPECT_EQ(after.Text(25, 1, 80), before.Text(25, 1, 80));
    EXPECT_EQ(after.Attr(1, 25), before.Attr(1, 25));
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_FALSE(HostFileExists("C:\\CLIENTD.DEL"));
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
}
}  // namespace

namespace {
// 450 periods: a page holds 200, Older and Newer move a page at a time, and the ends say so.
TEST_F(ModifyCommandTest, OlderAndNewerPageThroughAnyNumberOfPeriods) {
    std::vector<LogEntry> entries;
    for (int i = 0; i < 450; ++i) {
        entries.push_back({"ACME", StartLabel, 9 * Hour, Today - 449 + i});
        entries.push_back({"ACME", StopLabel, 10 * Hour, Today - 449 + i});
    }
    HostWriteFile(LogPath, LogBytes(entries));
    EnterPopup(StatusBytes("Acme", 10 * Hour, Today, 0), {"Acme"});
    constexpr uint16_t AltO = 0x1800, AltN = 0x3100;
    ScreenCopy pages[5];
    UserScript script;
    script.Key(keys::Enter).Snapshot(pages[0]).Key(AltO).Snapshot(pages[1]).Key(AltO).Snapshot(pages[2]);
    script.Key(AltO).Snapshot(pages[3]).Key(AltN).Snapshot(pages[4]).Key(keys::Escape);
    EXPECT_EQ(Modify(script), std::vector<std::string>{"No older periods"});
    // The list's first line: screen row 8, from column 14.
    const int32_t firstDays[] = {Today, Today - 200, Today - 400, Today - 400, Today - 200};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pages[page].Text(8, 14, 21), std::string(DateToText(DatePicture, firstDays[page]).text, 8));
    }
}
}  // namespace

namespace {
// The recovery names the change that was cut short: a modification past its point of no
// return, and an Undo after its first rename. Both are carried to their end.
TEST_F(ModifyCommandTest, TheRecoveryNamesACutModificationOrUndo) {
    namespace fs = std::filesystem;
    auto move = [](const char* from, const char* to) { fs::rename(HostPath(from), HostPath(to)); };
    EnterAcme(false);
    UserScript change;
    change.Key(keys::Enter).Key(keys::Enter).Key(keys::AltT).Type("103000").Key(keys::Enter).Key(keys::Escape);
    Modify(change);
    const Bytes changed = HostReadFile(LogPath);
    ASSERT_NE(changed, log);

    // Cut between the renames of the change: the new log still under its work name, the
    // change record still the journal.
    move(LogPath, "C:\\CLIENTD.DEL");
    move("C:\\OLDCLNT.TBC", "C:\\NEWCLNT.TBC");
    MessageRecorder messages;
    messages.Install();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Interrupted change completed: the time was changed"});
    EXPECT_EQ(HostReadFile(LogPath), changed);

    // Cut after the first rename of an Undo of that change.
    ChangeRecord record;
    ASSERT_TRUE(ReadChangeRecord(record));
    record.kind = uint8_t(ChangeKind::Undo);
    ASSERT_EQ(WriteChangeRecord(DataFile::NewChange, record), 0);
    move(NamesPath, "C:\\CLIENTC.DEL");
    messages.Install();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Interrupted undo completed: the last change was undone"});
    HostSetKeyPollHook(nullptr);
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme"}));
    for (const char* gone : {"C:\\CLIENTC.DEL", "C:\\CLIENTD.DEL", "C:\\OLDCLNT.TBD", "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBC",
                             "C:\\NEWCLNT.TBC"})
        EXPECT_FALSE(HostFileExists(gone)) << gone;
}
}  // namespace

namespace {
// The confirmation names the change and when it was made; Escape keeps it, Enter takes it back.
TEST_F(ModifyCommandTest, UndoAsksWithTheChangeAndItsMomentThenPutsTheFilesBack) {
    EnterAcme(false);
    HostWriteFile(NamesPath, ClientBytes({"Acme", "Beta Ltd"}));
    const Bytes names = HostReadFile(NamesPath);
    RefreshClientCount();
    HostSetClock(2026, 12, 23, 15, 40, 0);
    ClientName beta = {};
    beta.Assign("Beta Ltd");
    ASSERT_EQ(DeleteClientWithMessages(beta), ChangeResult::Made);
    ASSERT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme"}));
    // Escape answers no: the deletion stands and can still be undone.
    UserScript no;
    no.Answers({keys::Escape}).Key(AltU);
    EXPECT_EQ(Modify(no), std::vector<std::string>{"Undo the deletion of Beta Ltd made at 15:40 12/23/26?"});
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme"}));
    EXPECT_TRUE(HostFileExists("C:\\OLDCLNT.TBC"));
    UserScript script;
    script.Key(AltU);
    EXPECT_EQ(Modify(script), std::vector<std::string>{"Undo the deletion of Beta Ltd made at 15:40 12/23/26?"});
    EXPECT_EQ(HostReadFile(NamesPath), names);
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_EQ(ClientCount, 2);
}
}  // namespace

namespace {
// A work file that cannot be removed stops Modify (and Delete and Undo) before anything is
// asked; a Start beside it goes on.
TEST_F(ModifyCommandTest, AWorkFileInTheWayStopsModifyButNotAStart) {
    HostSetKernel(HostKernel::Real);
    EnterAcme(false);
    HostWriteFile("C:\\CLIENTD.DEL", Bytes(45, 'x'));
    ASSERT_EQ(FileSetAttributes("C:\\CLIENTD.DEL", FileAttribute::ReadOnly), 0);
    UserScript script;
    EXPECT_EQ(Modify(script),
              std::vector<std::string>{"Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)"});
    EXPECT_EQ(HostReadFile(LogPath), log);

    StatusRecord started = CurrentStatus;
    started.running = 1;
    started.eventTime = 12 * Hour;
    EXPECT_EQ(ChangeStatus(CurrentStatus, started, StartLabel), StatusChange::Done);
    EXPECT_EQ(HostReadFile(LogPath).size(), log.size() + sizeof(LogRecord));
}
}  // namespace
