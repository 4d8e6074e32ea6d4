// What a change and a recovery return: the result, the fault, the file and the DOS error that
// the commands and the pop-up turn into their messages. The files each leaves behind are
// checked, with the messages, in deletion_test.cpp and change_recovery_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/change_record.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/change_recovery.h"
#include "records/status_file.h"
#include "tests/host/file_bytes.h"

namespace {
// The names, log and status files are the live data. CLIENTC.DEL and CLIENTD.DEL are the new names
// and log a change builds before any rename, the OLDCLNT files are the backups, and NEWCLNT.TBC is
// the journal. Faults are aimed by these paths, so they must match the names BuildFileNames
// produces or an injected fault would never be hit.
const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const NewNamesPath = "C:\\CLIENTC.DEL";
const char* const NewLogPath = "C:\\CLIENTD.DEL";
const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
const char* const OldLogPath = "C:\\OLDCLNT.TBD";
const char* const JournalPath = "C:\\NEWCLNT.TBC";
// The one DOS error that the tests inject, so an outcome that passes on the DOS error must carry
// exactly this value.
constexpr uint16_t Denied = DosError::AccessDenied;

// Writes a length byte and then exactly capacity characters padded with spaces, so the field's
// size does not depend on the text: "Acme" with capacity 25 gives 4, the four letters and 21
// spaces, 26 bytes. The text must fit the capacity, since the length byte is taken from the whole
// string.
void PutString(Bytes& bytes, const std::string& s, size_t capacity) {
    bytes.push_back(uint8_t(s.size()));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : ' ');
}

// Low byte first, whatever the machine running the tests: 3600 (0x0E10) in four bytes becomes 10
// 0E 00 00.
void PutLittleEndian(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Each client takes 28 bytes: a 26-byte name field and a two-byte 1.
Bytes Names(const std::vector<std::string>& names) {
    Bytes bytes;
    for (const std::string& name : names) {
        PutString(bytes, name, 25);
        PutLittleEndian(bytes, 1, 2);
    }
    return bytes;
}

// One start entry per client, 26 + 11 + 4 + 4 = 45 bytes. The callers pass names in capitals here
// but in mixed case to Names, and deleting "Acme" is still expected to drop the "ACME" entry.
Bytes Log(const std::vector<std::string>& clients) {
    Bytes bytes;
    for (const std::string& client : clients) {
        PutString(bytes, client, 25);
        PutString(bytes, "Start time", 10);
        PutLittleEndian(bytes, 3600, 4);
        PutLittleEndian(bytes, 155000, 4);
    }
    return bytes;
}

// A status of 39 bytes, with the byte after the date set to 1. Only the client's name varies,
// because it decides whether a deletion has to reset the status.
Bytes Status(const std::string& name) {
    Bytes bytes;
    PutLittleEndian(bytes, 0x0B15, 2);
    PutString(bytes, name, 25);
    PutLittleEndian(bytes, 3600, 4);
    PutLittleEndian(bytes, 155000, 4);
    bytes.push_back(1);
    PutLittleEndian(bytes, 0, 2);
    return bytes;
}

// The name is zeroed before Assign, so that bytes Assign may leave alone are not indeterminate.
ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}

// The cases of one test share a process, so the host's state and the globals would otherwise carry
// over from the case before. CurrentStatus is not cleared here; WriteTwoClients does that before
// it reads the status file.
void StartFresh() {
    HostReset();
    BuildFileNames();
    ClientCount = 0;
}

// Acme and Beta, with the backups of an earlier deletion; current is the status's client.
void WriteTwoClients(const char* current) {
    HostWriteFile(NamesPath, Names({"Acme", "Beta"}));
    HostWriteFile(LogPath, Log({"ACME", "BETA"}));
    HostWriteFile(StatusPath, Status(current));
    HostWriteFile(OldNamesPath, Names({"Zed"}));
    HostWriteFile(OldLogPath, Log({"ZED"}));
    // The deletion also works from memory, so memory has to agree with the files just written: the
    // status is read back from its file, and the count of 2 matches the two names above. A failed
    // ASSERT leaves only this helper, not the test that called it.
    CurrentStatus = StatusRecord{};
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
    ClientCount = 2;
}

// Each fault aimed at the file it concerns: the nth call that names it fails, or the file
// cannot be renamed at all.
struct Fault {
    const char* path;
    int nth;              // 0: every delete and rename of the file fails
};

// Each row sets up the same files, aims its faults, deletes a client and compares the outcome
// field by field. The file is compared only when an error is expected, and the stray's file and
// error only when a stray is expected, so DataFile::TimeLog in a row with error 0 is just a
// filler.
TEST(ChangeOutcomeTest, ADeletionNamesWhatFailedWhichFileAndTheDosError) {
    struct Case {
        const char* what;
        const char* current;
        std::vector<Fault> faults;
        const char* deleted;
        // Filled by position in the rows: result, fault, status fault, file, DOS error, stray.
        ChangeOutcome outcome;
    };
    // The nth numbers follow the order in which the deletion touches each file, so a further look
    // at or opening of a file there shifts them. The rows for an unreadable log, an uncreated work
    // file and unreadable names expect error 0 although Denied is injected: those faults carry no
    // DOS error. In the last row the renames are put back, hence Unchanged, but the new log can be
    // neither moved nor deleted and is reported as a stray.
    const Case cases[] = {
        {"nothing fails", "Beta", {}, "Acme",
         {ChangeResult::Made, ChangeFault::None, StatusFault::None, DataFile::TimeLog, 0, NoStrayFile}},
        {"a blank choice", "Beta", {}, " \t ",
         {ChangeResult::Unchanged, ChangeFault::None, StatusFault::None, DataFile::TimeLog, 0, NoStrayFile}},
        {"the log cannot be found", "Beta", {{LogPath, 1}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::ReadLog, StatusFault::None, DataFile::TimeLog, 0, NoStrayFile}},
        // The work file is looked for first: is one in the way?
        {"Clientd.del cannot be created", "Beta", {{NewLogPath, 2}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::WorkFile, StatusFault::None, DataFile::TimeLog, 0, NoStrayFile}},
        // Its size for the room, then the copy.
        {"the client names cannot be opened", "Beta", {{NamesPath, 2}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::ReadNames, StatusFault::None, DataFile::TimeLog, 0, NoStrayFile}},
        {"Oldclnt.tbp cannot be removed", "Beta", {{OldNamesPath, 1}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::ReplaceBackup, StatusFault::None, DataFile::OldClientNames, Denied,
          NoStrayFile}},
        {"Newclnt.tbc cannot be written", "Beta", {{JournalPath, 2}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::WriteJournal, StatusFault::None, DataFile::NewChange, Denied,
          NoStrayFile}},
        {"Client.tbd cannot be renamed", "Beta", {{LogPath, 0}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::Rename, StatusFault::None, DataFile::TimeLog, Denied, NoStrayFile}},
        // Oldclnt.tbd is named by the removal of the old backup, the look for the files, and
        // then by putting the log back.
        {"a rename and putting one back fail", "Beta", {{NewNamesPath, 0}, {OldLogPath, 3}}, "Acme",
         {ChangeResult::Interrupted, ChangeFault::Stopped, StatusFault::None, DataFile::NewClientNames, Denied,
          NoStrayFile}},
        {"the new log cannot be removed after a failed rename", "Beta", {{NewLogPath, 0}}, "Acme",
         {ChangeResult::Unchanged, ChangeFault::Rename, StatusFault::None, DataFile::NewTimeLog, Denied,
          {true, DataFile::NewTimeLog, Denied}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        WriteTwoClients(c.current);
        // The faults are armed only after the files are written and the status is read, so that
        // the setup cannot trip one meant for the deletion.
        for (const Fault& fault : c.faults) {
            if (fault.nth == 0) HostMakeUndeletable(fault.path, Denied);
            else HostFailFileNamed(fault.path, Denied, fault.nth);
        }
        const ChangeOutcome outcome = DeleteClientNamed(Name(c.deleted));
        EXPECT_EQ(outcome.result, c.outcome.result);
        EXPECT_EQ(outcome.fault, c.outcome.fault);
        EXPECT_EQ(outcome.statusFault, c.outcome.statusFault);
        EXPECT_EQ(outcome.error, c.outcome.error);
        if (c.outcome.error != 0) {
            EXPECT_EQ(outcome.file, c.outcome.file);
        }
        EXPECT_EQ(outcome.stray.left, c.outcome.stray.left);
        if (c.outcome.stray.left) {
            EXPECT_EQ(outcome.stray.file, c.outcome.stray.file);
            EXPECT_EQ(outcome.stray.error, c.outcome.stray.error);
        }
    }
}

// A current client whose status cannot be reset: the deletion is put back.
TEST(ChangeOutcomeTest, AStatusThatCannotBeResetPutsTheDeletionBack) {
    StartFresh();
    // The read-only attribute used below needs the real kernel, and the choice has to follow the
    // reset in StartFresh.
    HostSetKernel(HostKernel::Real);
    // Acme is both the status's client and the one deleted, which is what makes the deletion write
    // the status; with Beta current the read-only file would not matter.
    WriteTwoClients("Acme");
    ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::ReadOnly), 0);
    const ChangeOutcome outcome = DeleteClientNamed(Name("Acme"));
    EXPECT_EQ(outcome.result, ChangeResult::Unchanged);
    EXPECT_EQ(outcome.fault, ChangeFault::WriteStatus);
    EXPECT_EQ(outcome.file, DataFile::Status);
    EXPECT_EQ(outcome.error, Denied);
    EXPECT_EQ(HostReadFile(NamesPath), Names({"Acme", "Beta"}));
    EXPECT_EQ(HostReadFile(LogPath), Log({"ACME", "BETA"}));
    // The journal must be gone too, or the next recovery could take the deletion that was put back
    // for one still to be finished.
    EXPECT_FALSE(HostFileExists(JournalPath));
}

// The journal of a deletion of Acme, as the deletion writes it before its first rename.
ChangeRecord AcmeJournal(bool statusChanged) {
    ChangeRecord journal = {};
    journal.kind = uint8_t(ChangeKind::Deletion);
    journal.clientName = Name("Acme");
    // Goes with namesBefore and logBefore, filled in below. A record in the earlier format reads
    // back with 0 here.
    journal.backupsKnown = 1;
    journal.statusChanged = statusChanged;
    // Fingerprints the bytes in one step from the starting value PresentFingerprint. The length is
    // passed as 16 bits, which is ample for the 28 to 90 bytes used here.
    auto fingerprint = [](const Bytes& bytes) {
        return FingerprintOfBytes(PresentFingerprint, bytes.data(), uint16_t(bytes.size()));
    };
    // names and log describe the new files, without Acme; namesBefore and logBefore describe the
    // files as they were. The recovery tests write the same contents to disk, so the two must be
    // changed together.
    journal.names = fingerprint(Names({"Beta"}));
    journal.log = fingerprint(Log({"BETA"}));
    journal.namesBefore = fingerprint(Names({"Acme", "Beta"}));
    journal.logBefore = fingerprint(Log({"ACME", "BETA"}));
    return journal;
}

// Each row lays out the files an interruption could leave, with or without a journal, then runs
// the recovery once and compares what it reports.
TEST(ChangeOutcomeTest, TheRecoveryNamesWhatFailedWhichFileAndTheDosError) {
    struct Case {
        const char* what;
        std::vector<const char*> present;   // each holds what a deletion of Acme would leave there
        bool journal;
        std::vector<Fault> faults;
        bool readOnlyStatus;
        RecoveryOutcome outcome;
    };
    // The names have already become OLDCLNT.TBP, so CLIENT.TBP is missing, while the log is still
    // in place and both new files wait. To finish, the recovery has to move the log to its backup
    // and then both new files into place.
    const std::vector<const char*> cutAfterTheFirstRename = {LogPath, NewNamesPath, NewLogPath, OldNamesPath};
    // The parameters are not in the order of RecoveryOutcome's fields: holder comes last here so
    // that it can be left out, as it matters only when a data file is missing.
    const auto outcome = [](RecoveryResult result, RecoveryFault fault, DataFile file, uint16_t error,
                            ChangeKind change, DataFile holder = DataFile::TimeLog) {
        return RecoveryOutcome{result, fault, file, holder, error, change, NoStrayFile};
    };
    // An unreadable journal gives ChangeKind::None, since the kind is known only from the journal;
    // later failures name the deletion. In the last two rows there is no journal to go by, so the
    // recovery reports the missing file and, as holder, the backup or work file found beside it,
    // with no DOS error.
    const Case cases[] = {
        {"nothing cut short", {NamesPath, LogPath}, false, {}, false,
         outcome(RecoveryResult::NothingToDo, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::None)},
        {"a first pop-up", {}, false, {}, false,
         outcome(RecoveryResult::NothingToDo, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::None)},
        {"finished", cutAfterTheFirstRename, true, {}, false,
         outcome(RecoveryResult::Finished, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::Deletion)},
        {"the journal cannot be read", cutAfterTheFirstRename, true, {{JournalPath, 1}}, false,
         outcome(RecoveryResult::Failed, RecoveryFault::ReadJournal, DataFile::NewChange, Denied, ChangeKind::None)},
        {"the directory cannot be looked at", cutAfterTheFirstRename, true, {{NamesPath, 1}}, false,
         outcome(RecoveryResult::Failed, RecoveryFault::LookForFiles, DataFile::ClientNames, Denied, ChangeKind::Deletion)},
        {"the log cannot become the backup", cutAfterTheFirstRename, true, {{LogPath, 0}}, false,
         outcome(RecoveryResult::Failed, RecoveryFault::Rename, DataFile::TimeLog, Denied, ChangeKind::Deletion)},
        {"the status of the deleted client cannot be reset", cutAfterTheFirstRename, true, {}, true,
         outcome(RecoveryResult::Failed, RecoveryFault::WriteStatus, DataFile::Status, Denied, ChangeKind::Deletion)},
        {"the log is missing beside its backup, no journal", {NamesPath, OldNamesPath, OldLogPath}, false, {}, false,
         outcome(RecoveryResult::Failed, RecoveryFault::DataFileMissing, DataFile::TimeLog, 0, ChangeKind::None,
                 DataFile::OldTimeLog)},
        {"the names are missing beside their work file, no journal", {LogPath, NewNamesPath}, false, {}, false,
         outcome(RecoveryResult::Failed, RecoveryFault::DataFileMissing, DataFile::ClientNames, 0, ChangeKind::None,
                 DataFile::NewClientNames)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        HostSetKernel(HostKernel::Real);   // DOSBox keeps no read-only attribute
        for (const char* path : c.present) {
            // Held as a string so that the comparisons below go by the text and not by the
            // pointers.
            const std::string name = path;
            // New files hold Beta alone; data files and backups hold both clients. That matches
            // the fingerprints in AcmeJournal, so the recovery accepts them.
            if (name == NewNamesPath) HostWriteFile(path, Names({"Beta"}));
            else if (name == NamesPath || name == OldNamesPath) HostWriteFile(path, Names({"Acme", "Beta"}));
            else if (name == NewLogPath) HostWriteFile(path, Log({"BETA"}));
            else HostWriteFile(path, Log({"ACME", "BETA"}));
        }
        HostWriteFile(StatusPath, Status("Acme"));
        // Written before the faults are armed: the fault on the first call naming the journal is
        // meant for the recovery's read and would otherwise hit this write.
        if (c.journal) {
            ASSERT_EQ(WriteChangeRecord(DataFile::NewChange, AcmeJournal(true)), 0);
        }
        // Set only once the status has been written, and with the journal saying the status
        // changes, so that the recovery's own write is the one refused.
        if (c.readOnlyStatus) {
            ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::ReadOnly), 0);
        }
        for (const Fault& fault : c.faults) {
            if (fault.nth == 0) HostMakeUndeletable(fault.path, Denied);
            else HostFailFileNamed(fault.path, Denied, fault.nth);
        }
        const RecoveryOutcome outcome = RecoverInterruptedChange();
        EXPECT_EQ(outcome.result, c.outcome.result);
        EXPECT_EQ(outcome.fault, c.outcome.fault);
        EXPECT_EQ(outcome.change, c.outcome.change);
        EXPECT_EQ(outcome.error, c.outcome.error);
        // Unlike the deletion test, this compares the file for any fault, even with error 0,
        // because a missing data file is named without a DOS error.
        if (c.outcome.fault != RecoveryFault::None) {
            EXPECT_EQ(outcome.file, c.outcome.file);
        }
        if (c.outcome.fault == RecoveryFault::DataFileMissing) {
            EXPECT_EQ(outcome.holder, c.outcome.holder);
        }
    }
}

// A work file that the journal does not describe is never put in place of a data file.
TEST(ChangeOutcomeTest, AWorkFileThatDiffersFromItsJournalIsNotMoved) {
    StartFresh();
    // The state after three renames: the new names are in place, both old files are backups, and
    // only the new log is still to be moved.
    HostWriteFile(NamesPath, Names({"Beta"}));
    // GAMMA's log is 45 bytes long, the same as the BETA log in the journal, so comparing sizes
    // alone would not tell them apart.
    HostWriteFile(NewLogPath, Log({"GAMMA"}));
    HostWriteFile(OldNamesPath, Names({"Acme", "Beta"}));
    HostWriteFile(OldLogPath, Log({"ACME", "BETA"}));
    ASSERT_EQ(WriteChangeRecord(DataFile::NewChange, AcmeJournal(false)), 0);
    const RecoveryOutcome outcome = RecoverInterruptedChange();
    EXPECT_EQ(outcome.result, RecoveryResult::Failed);
    EXPECT_EQ(outcome.fault, RecoveryFault::NotAsRecorded);
    EXPECT_EQ(outcome.file, DataFile::NewTimeLog);
    // The recovery stops where it is: the log stays missing and the work file keeps its bytes.
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_EQ(HostReadFile(NewLogPath), Log({"GAMMA"}));
}

// The change record of an earlier version (130 bytes, no signature) is still read; one cut
// short or of another kind is no record; a record of this version cut short is no record.
TEST(ChangeOutcomeTest, AnEarlierVersionsRecordIsReadAndADamagedOneIsNot) {
    StartFresh();
    EarlierChangeRecord earlier = {};
    earlier.kind = uint8_t(ChangeKind::Modification);
    earlier.clientName = Name("Acme");
    // Arbitrary values that only have to come back unchanged; no log file is involved.
    earlier.log = FileFingerprint{45, 7};
    earlier.statusChanged = 1;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&earlier);
    const Bytes earlierBytes(p, p + sizeof earlier);
    HostWriteFile("C:\\OLDCLNT.TBC", earlierBytes);
    ChangeRecord read = {};
    ASSERT_TRUE(ReadChangeRecord(read));
    EXPECT_EQ(read.kind, uint8_t(ChangeKind::Modification));
    EXPECT_TRUE(read.clientName.Equals("Acme"));
    EXPECT_EQ(read.log, (FileFingerprint{45, 7}));
    EXPECT_EQ(read.statusChanged, 1);
    EXPECT_EQ(read.backupsKnown, 0);

    // LastChange is the same OLDCLNT.TBC, so this replaces the earlier record, and the bytes read
    // back become the good copy that the damaged ones are made from.
    ASSERT_EQ(WriteChangeRecord(DataFile::LastChange, AcmeJournal(true)), 0);
    const Bytes whole = HostReadFile("C:\\OLDCLNT.TBC");
    ASSERT_EQ(whole.size(), sizeof(ChangeRecord));
    ASSERT_TRUE(ReadChangeRecord(read));
    EXPECT_EQ(read.names, AcmeJournal(true).names);
    // The changed byte leaves the length right, so only a check of the contents can reject it. The
    // other rows alter the length by one byte or put 9, no known kind, in the first byte of the
    // earlier record.
    const struct {
        const char* what;
        Bytes bytes;
    } damaged[] = {
        {"cut short", Bytes(whole.begin(), whole.end() - 1)},
        {"one byte changed", [&] { Bytes b = whole; b[40] ^= 1; return b; }()},
        {"an earlier record of no known kind", [&] { Bytes b = earlierBytes; b[0] = 9; return b; }()},
        {"an earlier record cut short", Bytes(earlierBytes.begin(), earlierBytes.end() - 1)},
        {"longer than a record", whole + Bytes{0}},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        HostWriteFile("C:\\OLDCLNT.TBC", d.bytes);
        // Only the return value is checked; read still holds the good record from above and says
        // nothing about the damaged one.
        EXPECT_FALSE(ReadChangeRecord(read));
    }
}
}  // namespace
