// "/I": an export read back on another PC. The round trip gives the same reports, a second
// import adds nothing, overlaps and bad lines are refused and listed, the export's unpaired
// lines are skipped, a file that is no export changes nothing, a power cut at any step leaves
// the old files or the whole import, and one Undo takes it back. The lines' Description fields
// become the new periods' notes in Client.tbn, in the same change and the same Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "commands/change_messages.h"
#include "commands/undo_command.h"
#include "platform/kit/kit_start.h"
#include "records/change_recovery.h"
#include "records/change_record.h"
#include "records/change_undo.h"
#include "records/client_key.h"
#include "records/log_import.h"
#include "records/period_notes.h"
#include "report_test_support.h"
#include "reports/report_command.h"
#include "shell/command_line.h"
#include "tests/host/power_cut.h"
#include "tests/host/file_bytes.h"

namespace {
using report_test::Date;
using report_test::LogEvent;
using report_test::MessageWatcher;
using report_test::Time;
namespace fs = std::filesystem;

const std::string Header =
    "\"Client\",\"Start date\",\"Start time\",\"Stop date\",\"Stop time\",\"Hours\",\"Length\",\"Note\"\r\n";
const std::string HeaderWithDescription =
    "\"Client\",\"Start date\",\"Start time\",\"Stop date\",\"Stop time\",\"Hours\",\"Length\",\"Note\","
    "\"Description\"\r\n";
const char* const NotesPath = "C:\\CLIENT.TBN";
const char* const DataPaths[] = {NamesPath,          LogPath,           StatusPath,        "C:\\CLIENTC.DEL",
                                 "C:\\CLIENTD.DEL",  "C:\\NEWCLNT.TBC",  "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD",
                                 "C:\\OLDCLNT.TBC",  NotesPath,         "C:\\CLIENTN.DEL", "C:\\OLDCLNT.TBN"};

using Disk = std::vector<std::optional<Bytes>>;
Disk Snapshot() {
    Disk disk;
    for (const char* path : DataPaths)
        disk.push_back(HostFileExists(path) ? std::optional<Bytes>(HostReadFile(path)) : std::nullopt);
    return disk;
}
void Restore(const Disk& disk) {
    for (size_t f = 0; f < disk.size(); ++f) {
        fs::remove(HostPath(DataPaths[f]));
        if (disk[f]) HostWriteFile(DataPaths[f], *disk[f]);
    }
}

void WriteText(const char* path, const std::string& text) { HostWriteFile(path, Bytes(text.begin(), text.end())); }
std::string FileText(const char* path) {
    Bytes bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Key(const char* name) {
    ClientName text;
    text.Assign(name);
    ClientName key = ClientKey(text);
    return std::string(key.text, size_t(key.Length()));
}

LogRecord Event(const char* name, const char* label, DayNumber date, ClockTime time) {
    return LogEvent(Key(name).c_str(), label, date, time);
}

// A note as Client.tbn holds it: the client's key, the period's moments and the text.
Bytes NoteBytes(const char* client, DayNumber startDate, ClockTime startTime, DayNumber stopDate, ClockTime stopTime,
                const std::string& text) {
    NoteRecord note = {};
    note.period.client.Assign(Key(client).c_str());
    note.period.startDate = startDate;
    note.period.startTime = startTime;
    note.period.stopDate = stopDate;
    note.period.stopTime = stopTime;
    note.text.Assign(text.c_str());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&note);
    return Bytes(p, p + sizeof note);
}

// The note file's records, in any order.
std::vector<Bytes> NoteSet() {
    std::vector<Bytes> notes;
    if (!HostFileExists(NotesPath)) return notes;
    const Bytes file = HostReadFile(NotesPath);
    for (size_t at = 0; at + sizeof(NoteRecord) <= file.size(); at += sizeof(NoteRecord))
        notes.emplace_back(file.begin() + long(at), file.begin() + long(at + sizeof(NoteRecord)));
    std::sort(notes.begin(), notes.end());
    return notes;
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        HostSetClock(2026, 12, 22, 12, 0, 0);
        BuildFileNames();
    }
    // The exit code; output holds the lines this run wrote.
    int Run(const std::vector<std::string>& arguments) {
        HostSetArguments(arguments);
        size_t before = HostStandardOutput().size();
        int code = RunCommandLine();
        output = HostStandardOutput().substr(before);
        return code;
    }
    int Import(const char* file) { return Run({"/I", file}); }
    std::string output;
};

// The report of one client over every date, as the report dialog writes it to a file.
std::string Report(const char* client) {
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign(client);
    request.fromDate = Date(1990, 1, 1);
    request.toDate = Date(2026, 12, 22);
    request.outputFile.Assign("REPORT.TXT");
    MessageWatcher watcher;
    RunReport(request);
    return FileText("C:\\REPORT.TXT");
}

const char* const Clients[] = {"Acme", "Bob's \"Bikes\"", "Caf\x82 Noir"};

// Closed periods only: over midnight, back to back, the same moments for two clients, a
// period of no length, logged out of order.
void WriteClosedPeriods() {
    HostWriteFile(NamesPath, ClientBytes({"Acme", "Bob's \"Bikes\"", "Caf\x82 Noir"}));
    const DayNumber d1 = Date(2026, 3, 2), d2 = Date(2026, 3, 3);
    report_test::WriteTimeLog({
        Event("Acme", StartLabel, d1, Time(23, 30, 0)), Event("Acme", StopLabel, d2, Time(0, 15, 0)),
        Event("Bob's \"Bikes\"", StartLabel, d1, Time(9, 0, 0)), Event("Bob's \"Bikes\"", StopLabel, d1, Time(10, 0, 0)),
        Event("Bob's \"Bikes\"", StartLabel, d1, Time(10, 0, 0)), Event("Bob's \"Bikes\"", StopLabel, d1, Time(12, 30, 5)),
        Event("Caf\x82 Noir", StartLabel, d1, Time(9, 0, 0)), Event("Caf\x82 Noir", StopLabel, d1, Time(10, 0, 0)),
        Event("Caf\x82 Noir", StartLabel, d1, Time(14, 0, 0)), Event("Caf\x82 Noir", StopLabel, d1, Time(14, 0, 0)),
        Event("Acme", StartLabel, d1, Time(8, 0, 0)), Event("Acme", StopLabel, d1, Time(8, 45, 30)),
    });
}

// Notes on four of the six periods, as typed: quotes and a comma, code page 437 letters, a
// full 60 characters, blanks at either end.
void WriteNotesOfClosedPeriods() {
    const DayNumber d1 = Date(2026, 3, 2), d2 = Date(2026, 3, 3);
    HostWriteFile(NotesPath, NoteBytes("Acme", d1, Time(23, 30, 0), d2, Time(0, 15, 0), "Late call, \"urgent\"") +
                                 NoteBytes("Bob's \"Bikes\"", d1, Time(10, 0, 0), d1, Time(12, 30, 5),
                                           "Caf\x82 \x84" "bersicht") +
                                 NoteBytes("Caf\x82 Noir", d1, Time(14, 0, 0), d1, Time(14, 0, 0), std::string(60, 'w')) +
                                 NoteBytes("Acme", d1, Time(8, 0, 0), d1, Time(8, 45, 30), "  spaced out "));
}

TEST_F(ImportTest, TheRoundTripGivesEveryClientTheSameReportAndNotesAndASecondImportAddsNothing) {
    for (bool withNotes : {false, true}) {
        SCOPED_TRACE(withNotes ? "with notes" : "without notes");
        SetUp();
        WriteClosedPeriods();
        if (withNotes) WriteNotesOfClosedPeriods();
        const std::vector<Bytes> notes = NoteSet();
        std::vector<std::string> reports;
        for (const char* client : Clients) reports.push_back(Report(client));
        ASSERT_EQ(Run({"/E", "MARCH.CSV"}), 0);
        const Bytes exported = HostReadFile("C:\\MARCH.CSV");

        // Another PC, with no files of Chronex yet.
        SetUp();
        HostWriteFile("C:\\MARCH.CSV", exported);
        EXPECT_EQ(Import("MARCH.CSV"), 0);
        EXPECT_EQ(output, "6 periods added, 0 already here, 3 new clients\r\n");
        EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme", "Bob's \"Bikes\"", "Caf\x82 Noir"}));
        // The report prints each period's note under it.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Report(Clients[i]), reports[i]) << Clients[i];
        EXPECT_EQ(NoteSet(), notes);
        EXPECT_EQ(HostFileExists(NotesPath), withNotes) << "no notes, no note file";
        // The export of the new files is the export of the old ones.
        ASSERT_EQ(Run({"/E", "AGAIN.CSV"}), 0);
        EXPECT_EQ(HostReadFile("C:\\AGAIN.CSV"), exported);

        const Disk imported = Snapshot();
        EXPECT_EQ(Run({"/i", "march.csv"}), 0);
        EXPECT_EQ(output, "0 periods added, 6 already here\r\n");
        EXPECT_EQ(Snapshot(), imported) << "nothing is written, the Undo of the import stays";
    }
}

// Here: Acme's 09:00 to 10:00 on 03/02/26 and its period running since 11:00 today.
void WriteAcmeHere() {
    HostWriteFile(NamesPath, ClientBytes({"Acme"}));
    report_test::WriteTimeLog({Event("Acme", StartLabel, Date(2026, 3, 2), Time(9, 0, 0)),
                               Event("Acme", StopLabel, Date(2026, 3, 2), Time(10, 0, 0)),
                               Event("Acme", StartLabel, Date(2026, 12, 22), Time(11, 0, 0))});
    HostWriteFile(StatusPath, StatusBytes("Acme", Time(11, 0, 0), Date(2026, 12, 22), 1));
}

// Here: Acme's 09:00 to 10:00 on 03/02/26 with the note "Here", the running period's note, and
// a note of a client no longer in Client.tbp.
void WriteNotesHere() {
    const DayNumber d = Date(2026, 3, 2);
    HostWriteFile(NotesPath, NoteBytes("Acme", d, Time(9, 0, 0), d, Time(10, 0, 0), "Here") +
                                 NoteBytes("Gone Ltd", d, Time(9, 0, 0), d, Time(10, 0, 0), "Stale") +
                                 NoteBytes("Acme", Date(2026, 12, 22), Time(11, 0, 0), -1, -1, "Running"));
}

// A period already here keeps its note as it is here, whatever the line says; a new period
// takes the line's note after the notes here (a Description of blanks is none); a refused line
// brings none. One Undo takes the notes back with the log and the names.
TEST_F(ImportTest, NotesHereStayTheNewPeriodsNotesFollowAndUndoTakesThemBack) {
    WriteAcmeHere();
    WriteNotesHere();
    const Bytes names = HostReadFile(NamesPath), log = HostReadFile(LogPath), notes = HostReadFile(NotesPath);
    WriteText("C:\\IN.CSV", HeaderWithDescription +
                                 "\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"From the file\"\r\n"
                                 "\"Acme\",2026-03-03,09:00:00,2026-03-03,10:00:00,1.00,1:00:00,,\"New, \"\"quoted\"\"\"\r\n"
                                 "\"Beta\",2026-03-02,09:30:00,2026-03-02,10:30:00,1.00,1:00:00,,\"   \"\r\n"
                                 "\"Acme\",2026-12-22,11:30:00,2026-12-22,11:45:00,0.25,0:15:00,,\"Refused\"\r\n"
                                 "\"Beta\",2026-03-04,08:00:00,2026-03-04,09:00:00,1.00,1:00:00,,\"Beta\x84s\"\r\n"
                                 "\"Acme\",2026-03-05,08:00:00,,,,,\"Start time with no stop\",\"Unpaired\"\r\n");
    HostSetClock(2026, 12, 22, 12, 0, 0);
    EXPECT_EQ(Import("IN.CSV"), 1);
    EXPECT_EQ(output, "line 5: overlaps the running period since 12/22/26 11:00:00\r\n"
                      "3 periods added, 1 already here, 1 new client, 1 unpaired line skipped, 1 line refused\r\n");
    const DayNumber d = Date(2026, 3, 2);
    EXPECT_EQ(HostReadFile(NotesPath),
              NoteBytes("Acme", d, Time(9, 0, 0), d, Time(10, 0, 0), "Here") +
                  NoteBytes("Acme", Date(2026, 12, 22), Time(11, 0, 0), -1, -1, "Running") +
                  NoteBytes("Acme", Date(2026, 3, 3), Time(9, 0, 0), Date(2026, 3, 3), Time(10, 0, 0), "New, \"quoted\"") +
                  NoteBytes("Beta", Date(2026, 3, 4), Time(8, 0, 0), Date(2026, 3, 4), Time(9, 0, 0), "Beta\x84s"));
    EXPECT_EQ(HostReadFile("C:\\OLDCLNT.TBN"), notes);
    EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
    // The report shows the new note under its period.
    EXPECT_NE(Report("Beta").find("Beta\x84s"), std::string::npos);

    CurrentStatus = StatusRecord{};
    ReadStatusFile(CurrentStatus);
    RefreshClientCount();
    {
        MessageWatcher watcher;
        UndoWithMessages();
    }
    EXPECT_EQ(HostReadFile(NamesPath), names);
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_EQ(HostReadFile(NotesPath), notes);
    for (const char* gone : {"C:\\OLDCLNT.TBN", "C:\\OLDCLNT.TBC", "C:\\CLIENTN.DEL"})
        EXPECT_FALSE(HostFileExists(gone)) << gone;
}

TEST_F(ImportTest, UnpairedAndRunningLinesAreSkippedAndTheTotalsStayTheSame) {
    // Each client's report total counts the closed periods alone: the import brings those.
    HostWriteFile(NamesPath, ClientBytes({"Acme", "Beta"}));
    const DayNumber d = Date(2026, 12, 21), today = Date(2026, 12, 22);
    report_test::WriteTimeLog({
        Event("Acme", StopLabel, d, Time(7, 0, 0)),      // before any start: the export leaves it out
        Event("Acme", StartLabel, d, Time(8, 0, 0)), Event("Acme", StopLabel, d, Time(9, 0, 0)),
        Event("Acme", StartLabel, d, Time(10, 0, 0)),    // no stop
        Event("Acme", StartLabel, d, Time(11, 0, 0)), Event("Acme", StopLabel, d, Time(12, 0, 0)),
        Event("Acme", StopLabel, d, Time(13, 0, 0)),     // no start
        Event("Beta", StartLabel, d, Time(8, 0, 0)), Event("Beta", StopLabel, d, Time(8, 20, 0)),
        Event("Beta", StartLabel, today, Time(9, 0, 0)),   // running
    });
    HostWriteFile(StatusPath, StatusBytes("Beta", Time(9, 0, 0), today, 1));
    const uint32_t acme = report_test::ReportTotal(Report("Acme")), beta = report_test::ReportTotal(Report("Beta"));
    ASSERT_EQ(Run({"/E", "ALL.CSV"}), 0);
    const Bytes exported = HostReadFile("C:\\ALL.CSV");
    SetUp();
    HostWriteFile("C:\\ALL.CSV", exported);
    EXPECT_EQ(Import("ALL.CSV"), 0);
    EXPECT_EQ(output, "3 periods added, 0 already here, 2 new clients, 3 unpaired lines skipped\r\n");
    EXPECT_EQ(report_test::ReportTotal(Report("Acme")), acme);
    EXPECT_EQ(report_test::ReportTotal(Report("Beta")), beta);
    EXPECT_EQ(acme, 2u * 3600);

    // A file of nothing but such lines changes nothing at all.
    SetUp();
    WriteText("C:\\OPEN.CSV", Header + "\"Acme\",2026-12-21,10:00:00,,,,,\"Start time with no stop\"\r\n"
                                       "\"Acme\",,,2026-12-21,13:00:00,,,\"Stop time with no start\"\r\n"
                                       "\"Beta\",2026-12-22,09:00:00,,,,,\"Running\"\r\n\r\n");
    EXPECT_EQ(Import("OPEN.CSV"), 0);
    EXPECT_EQ(output, "0 periods added, 0 already here, 3 unpaired lines skipped\r\n");
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC"));
}

TEST_F(ImportTest, OverlapsAndBadLinesAreRefusedByTheirLinesAndTheRestIsAdded) {
    WriteAcmeHere();
    const Bytes log = HostReadFile(LogPath);
    WriteText("C:\\IN.CSV",
              Header +
              "\"Acme\",2026-03-02,09:30:00,2026-03-02,10:30:00,1.00,1:00:00,\r\n"      // 2: overlaps the one here
              "\"Acme\",2026-03-02,10:00:00,2026-03-02,11:00:00,1.00,1:00:00,\r\n"      // 3: begins as it ends
              "\" acme\",2026-03-02,10:30:00,2026-03-02,10:45:00,0.25,0:15:00,\r\n"     // 4: overlaps line 3
              "\"Acme\",2026-12-22,11:30:00,2026-12-22,11:45:00,0.25,0:15:00,\r\n"      // 5: within the running one
              "\"Acme\",2026-12-22,10:00:00,2026-12-22,11:00:00,1.00,1:00:00,\r\n"      // 6: ends as it begins
              "\"Beta\",2026-03-02,09:30:00,2026-03-02,10:30:00,1.00,1:00:00,\r\n"      // 7: another client
              "\"ACME\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n"      // 8: already here
              "\"Twenty-six characters long\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n"
              "\"Acme\",2026-02-30,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n"      // 10
              "\"Acme\",2026-03-01,09:00:00,2026-03-01,08:00:00,,,\r\n"                 // 11
              "\"Acme\",2026-03-01,9:00,2026-03-01,10:00:00,,,\r\n"                     // 12
              "\"\",2026-03-01,09:00:00,2026-03-01,10:00:00,,,\r\n"                     // 13
              "\"Acme\",2026-03-01\r\n"                                                 // 14
              "\"Acme\",2026-03-03,09:00:00,2026-03-03,10:00:00,1.00,1:00:00,,\"" + std::string(61, 'n') + "\"\r\n" +
              "\"" + std::string(400, 'x') + "\"\r\n" +                                  // 16
              "\"Beta\",2026-03-02,09:30:00,2026-03-02,10:30:00,1.00,1:00:00,\r\n");     // 17: as line 7
    EXPECT_EQ(Import("IN.CSV"), 1);
    EXPECT_EQ(output,
              "line 2: overlaps 03/02/26 09:00:00 - 10:00:00\r\n"
              "line 4: overlaps 03/02/26 10:00:00 - 11:00:00\r\n"
              "line 5: overlaps the running period since 12/22/26 11:00:00\r\n"
              "line 9: client name longer than 25 characters\r\n"
              "line 10: not a date (YYYY-MM-DD)\r\n"
              "line 11: stop before start\r\n"
              "line 12: not a time (hh:mm:ss)\r\n"
              "line 13: no client name\r\n"
              "line 14: not a line of the export\r\n"
              "line 15: description longer than 60 characters\r\n"
              "line 16: longer than any line of the export\r\n"
              "3 periods added, 2 already here, 1 new client, 11 lines refused\r\n");
    // After the log's records, lines 3, 6 and 7 as a start and a stop each, named by the key.
    EXPECT_EQ(HostReadFile(LogPath),
              log + report_test::Bytes({Event("Acme", StartLabel, Date(2026, 3, 2), Time(10, 0, 0)),
                                        Event("Acme", StopLabel, Date(2026, 3, 2), Time(11, 0, 0)),
                                        Event("Acme", StartLabel, Date(2026, 12, 22), Time(10, 0, 0)),
                                        Event("Acme", StopLabel, Date(2026, 12, 22), Time(11, 0, 0)),
                                        Event("Beta", StartLabel, Date(2026, 3, 2), Time(9, 30, 0)),
                                        Event("Beta", StopLabel, Date(2026, 3, 2), Time(10, 30, 0))}));
    EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme", "Beta"}));
    EXPECT_EQ(HostReadFile("C:\\OLDCLNT.TBD"), log);
}

TEST_F(ImportTest, APeriodOverMidnightNamesTheStopsDate) {
    HostWriteFile(NamesPath, ClientBytes({"Acme"}));
    report_test::WriteTimeLog({Event("Acme", StartLabel, Date(2026, 3, 2), Time(23, 0, 0)),
                               Event("Acme", StopLabel, Date(2026, 3, 3), Time(1, 0, 0))});
    WriteText("C:\\IN.CSV", Header + "\"Acme\",2026-03-03,00:30:00,2026-03-03,00:45:00,0.25,0:15:00,\r\n");
    EXPECT_EQ(Import("IN.CSV"), 1);
    EXPECT_EQ(output, "line 2: overlaps 03/02/26 23:00:00 - 03/03/26 01:00:00\r\n"
                      "0 periods added, 0 already here, 1 line refused\r\n");
    EXPECT_FALSE(HostFileExists("C:\\OLDCLNT.TBC")) << "nothing to add: no change";
}

// A file that is no export, or cannot be read, or does not fit, does nothing: exit 2, a line
// that says why (with the line number where there is one), every data file as it was.
TEST_F(ImportTest, AFileThatIsNoExportOrCannotBeReadChangesNothing) {
    std::string many = Header;
    for (int i = 0; i < 2000; ++i) many += "\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n";
    const struct Case {
        const char* name;
        std::optional<std::string> text;   // none: no such file
        std::string line;
        std::function<void()> before;
    } cases[] = {
        {"no file", std::nullopt, "Can't open IN.CSV, error: 2", nullptr},
        {"an empty file", "", "IN.CSV is not an export of Chronex: line 1 is not its header", nullptr},
        {"a report", "Client: Acme\r\n" + Header, "IN.CSV is not an export of Chronex: line 1 is not its header", nullptr},
        {"a header cut short", "\"Client\",\"Start date\"\r\n", "IN.CSV is not an export of Chronex: line 1 is not its header", nullptr},
        // Well into the reading of the file: the line number says how far it came.
        {"a read that fails", many, "Error reading IN.CSV at line ", [] { HostFailFileOperation(100, 5); }},
        {"more periods than the memory holds", many, "IN.CSV holds more periods or clients than the memory does: nothing imported",
         nullptr},
        {"a disk with no room", Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n",
         "Not enough room on the disk: nothing imported",
         [] { HostSetKernel(HostKernel::Real); HostSetFreeBytes(0); }},
        {"a work file that cannot be written", Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n",
         "Error writing Clientd.del or Clientc.del: nothing imported",
         // The recovery and the check for work files name it three times before its creation.
         [] { HostFailFileNamed("C:\\CLIENTC.DEL", 5, 4); }},
        // Client.tbn, made for the notes to come, goes again with them.
        {"notes that cannot be written",
         HeaderWithDescription + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"Note\"\r\n",
         "Nothing imported: can't write Clientn.del, error: 5",
         // The notes' recovery looks for it first.
         [] { HostFailFileNamed("C:\\CLIENTN.DEL", 5, 2); }},
        {"a work file in the way", Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n",
         "Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)",
         [] {
             HostSetKernel(HostKernel::Real);
             HostWriteFile("C:\\CLIENTD.DEL", Bytes(10, 'x'));
             HostMakeUndeletable("C:\\CLIENTD.DEL");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteAcmeHere();
        if (c.text) WriteText("C:\\IN.CSV", *c.text);
        if (c.before) c.before();
        const Disk before = Snapshot();
        EXPECT_EQ(Import("IN.CSV"), 2);
        EXPECT_EQ(output.substr(0, c.line.size()), c.line);
        EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
        EXPECT_EQ(output.find("\r\n"), output.size() - 2) << "one line";
        if (c.name == std::string("a read that fails")) {
            EXPECT_NE(output.find(", error: 5\r\n"), std::string::npos);
        }
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
    }
}

// With /Q no question is asked: a disk that holds the import only without the last change's
// Undo refuses it; without /Q the box asks and O&K goes on.
TEST_F(ImportTest, NoRoomForTheUndoRefusesQuietlyOrAsks) {
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "/Q" : "asked");
        SetUp();
        WriteAcmeHere();
        HostWriteFile("C:\\OLDCLNT.TBD", Bytes(200000, 'o'));
        HostWriteFile("C:\\OLDCLNT.TBP", Bytes(28, 'o'));
        WriteText("C:\\IN.CSV", Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n");
        HostSetKernel(HostKernel::Real);
        HostSetFreeBytes(0);
        const Disk before = Snapshot();
        if (quiet) {
            EXPECT_EQ(Run({"/I", "IN.CSV", "/Q"}), 2);
            EXPECT_EQ(output, "No room to keep the Undo of the last change: nothing imported\r\n");
            EXPECT_EQ(Snapshot(), before);
        } else {
            MessageWatcher watcher;
            EXPECT_EQ(Import("IN.CSV"), 0);
            EXPECT_EQ(watcher.Messages(),
                      std::vector<std::string>{"No room to keep the Undo of the last change. Go on without it?"});
            EXPECT_EQ(output, "1 period added, 0 already here, 1 new client\r\n");
            EXPECT_EQ(HostReadFile(NamesPath), ClientBytes({"Acme", "Beta"}));
        }
    }
}

// Undo asks for the import by its file and moment, and puts the files back byte for byte.
TEST_F(ImportTest, OneUndoTakesTheImportBackWhole) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "into no files" : "into files");
        SetUp();
        if (!empty) WriteAcmeHere();
        WriteText("C:\\MARCH.CSV", Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n"
                                            "\"Acme\",2026-03-04,09:00:00,2026-03-04,10:00:00,1.00,1:00:00,\r\n");
        const Bytes names = HostReadFile(NamesPath), log = HostReadFile(LogPath);
        HostSetClock(2026, 12, 31, 14, 5, 0);
        EXPECT_EQ(Run({"/I", "C:\\MARCH.CSV"}), 0);
        EXPECT_NE(HostReadFile(LogPath), log);
        CurrentStatus = StatusRecord{};
        ReadStatusFile(CurrentStatus);
        RefreshClientCount();
        MessageWatcher watcher;
        UndoWithMessages();
        EXPECT_EQ(watcher.Messages(), std::vector<std::string>{"Undo the import of MARCH.CSV made at 14:05 12/31/26?"});
        EXPECT_EQ(HostReadFile(NamesPath), names);
        EXPECT_EQ(HostReadFile(LogPath), log);
        for (const char* gone : {"C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD", "C:\\OLDCLNT.TBC", "C:\\CLIENTC.DEL",
                                 "C:\\CLIENTD.DEL", "C:\\NEWCLNT.TBC"})
            EXPECT_FALSE(HostFileExists(gone)) << gone;
    }
}

// A power cut at every file operation of the import, with notes and without: afterwards the
// next pop-up's recovery (the change's, then the notes') leaves either the files from before
// or the whole import, its notes with it, and a journal it finds is an import's, carried to
// its end; the import so finished is the one Undo takes back.
TEST_F(ImportTest, APowerCutAtAnyStepLeavesTheOldFilesOrTheWholeImport) {
    for (bool withNotes : {false, true}) {
        SCOPED_TRACE(withNotes ? "with notes" : "without notes");
        const std::string csv =
            withNotes ? HeaderWithDescription +
                            "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"Beta's first\"\r\n"
                            "\"Acme\",2026-03-04,09:00:00,2026-03-04,10:00:00,1.00,1:00:00,,\"Acme's\"\r\n"
                      : Header + "\"Beta\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,\r\n"
                                 "\"Acme\",2026-03-04,09:00:00,2026-03-04,10:00:00,1.00,1:00:00,\r\n";
        auto prepare = [this, &csv] {
            SetUp();
            HostSetKernel(HostKernel::Real);
            WriteAcmeHere();
            WriteNotesHere();
            HostWriteFile("C:\\OLDCLNT.TBP", ClientBytes({"Zed"}));
            HostWriteFile("C:\\OLDCLNT.TBD", Bytes(45, 'z'));
            HostWriteFile("C:\\OLDCLNT.TBN", Bytes(103, 'z'));
            WriteText("C:\\IN.CSV", csv);
        };
        prepare();
        const Bytes oldNames = HostReadFile(NamesPath), oldLog = HostReadFile(LogPath),
                    oldNotes = HostReadFile(NotesPath), status = HostReadFile(StatusPath);
        int start = HostFileOperationCount();
        ASSERT_EQ(Import("IN.CSV"), 0);
        const int operations = HostFileOperationCount() - start;
        const Bytes newNames = HostReadFile(NamesPath), newLog = HostReadFile(LogPath),
                    newNotes = HostReadFile(NotesPath);
        ASSERT_NE(newLog, oldLog);
        ASSERT_EQ(newNotes != oldNotes, withNotes);
        bool sawOld = false, sawNew = false, sawJournal = false;
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE("cut at operation " + std::to_string(n));
            prepare();
            try {
                PowerCut cut(n);
                Import("IN.CSV");
            } catch (const HostProgramExit&) {
            }
            const Disk cut = Snapshot();
            HostReset();
            HostSetKernel(HostKernel::Real);
            BuildFileNames();
            Restore(cut);
            KitStartUp();
            bool finished = false;
            {
                MessageWatcher watcher;
                RecoveryResult result = RecoverChangeWithMessages();
                finished = result == RecoveryResult::Finished;
                EXPECT_NE(result, RecoveryResult::Failed);
                if (result == RecoveryResult::Finished) {
                    EXPECT_EQ(watcher.Messages(),
                              std::vector<std::string>{"Interrupted import completed: the periods were imported"});
                    sawJournal = true;
                }
            }
            RecoverNotes();
            const Bytes names = HostReadFile(NamesPath), log = HostReadFile(LogPath), notes = HostReadFile(NotesPath);
            const bool old = names == oldNames && log == oldLog && notes == oldNotes,
                       whole = names == newNames && log == newLog && notes == newNotes;
            EXPECT_TRUE(old || whole) << names.size() << " bytes of names, " << log.size() << " of log, "
                                      << notes.size() << " of notes";
            sawOld = sawOld || old;
            sawNew = sawNew || whole;
            EXPECT_EQ(HostReadFile(StatusPath), status);
            for (const char* work : {"C:\\CLIENTC.DEL", "C:\\CLIENTD.DEL", "C:\\NEWCLNT.TBC", "C:\\CLIENTN.DEL"})
                EXPECT_FALSE(HostFileExists(work)) << work;
            EXPECT_EQ(RecoverInterruptedChange().result, RecoveryResult::NothingToDo);
            if (whole) {
                ChangeRecord change;
                EXPECT_EQ(UndoableChange(change), ChangeFault::None);
                EXPECT_EQ(change.kind, uint8_t(ChangeKind::Import));
                EXPECT_EQ(change.notesCovered, uint8_t(withNotes));
                EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
                EXPECT_EQ(HostReadFile(NamesPath), oldNames);
                EXPECT_EQ(HostReadFile(LogPath), oldLog);
                EXPECT_EQ(HostReadFile(NotesPath), oldNotes);
            }

            // The same cut, and then /I once more in place of a pop-up: it finishes the change
            // cut short first, and the import is whole either way.
            SCOPED_TRACE("imported again");
            HostReset();
            HostSetKernel(HostKernel::Real);
            BuildFileNames();
            Restore(cut);
            KitStartUp();
            WriteText("C:\\IN.CSV", csv);
            EXPECT_EQ(Import("IN.CSV"), 0);
            EXPECT_EQ(output.rfind("An interrupted change was completed first\r\n", 0) == 0, finished) << output;
            EXPECT_EQ(HostReadFile(NamesPath), newNames);
            EXPECT_EQ(HostReadFile(LogPath), newLog);
            EXPECT_EQ(HostReadFile(NotesPath), newNotes);
            EXPECT_FALSE(HostFileExists("C:\\CLIENTN.DEL"));
        }
        EXPECT_TRUE(sawOld && sawNew && sawJournal);
    }
}
}  // namespace
