// The pop-up's recovery with its messages: each state a cut can leave, with and without the
// change's journal, an earlier version's change cut short, files missing beside their backups,
// and work files that cannot be removed. (A power cut at every file operation of every change
// and of the recovery is records/change_power_cut_test.cpp.)
#include <gtest/gtest.h>
#include "message_recorder.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/keyboard.h"
#include "platform/kit/kit_start.h"
#include "commands/change_messages.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/change_recovery.h"
#include "records/change_record.h"
#include "records/status_file.h"
#include "tests/host/file_bytes.h"

namespace {
namespace fs = std::filesystem;

// The six files a deletion renames, in the order of a Layout.
const char* const Paths[] = {"C:\\CLIENT.TBP",  "C:\\CLIENT.TBD",  "C:\\CLIENTC.DEL",
                             "C:\\CLIENTD.DEL", "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD"};
constexpr int FileCount = 6;
const char* const StatusPath = "C:\\CLIENT.TBR";

void PutString(Bytes& bytes, const std::string& s, size_t capacity) {
    bytes.push_back(uint8_t(s.size()));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(0xE0 + i % 16));
}

void PutLittleEndian(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

Bytes NameRecord(const std::string& name) {
    Bytes bytes;
    PutString(bytes, name, 25);
    PutLittleEndian(bytes, 1, 2);
    return bytes;
}

Bytes LogEntry(const std::string& name, const std::string& label, int32_t time, int32_t date) {
    Bytes bytes;
    PutString(bytes, name, 25);
    PutString(bytes, label, 10);
    PutLittleEndian(bytes, uint32_t(time), 4);
    PutLittleEndian(bytes, uint32_t(date), 4);
    return bytes;
}

Bytes StatusBytes(const std::string& name, uint8_t running) {
    Bytes bytes;
    PutLittleEndian(bytes, 0x0B15, 2);
    PutString(bytes, name, 25);
    PutLittleEndian(bytes, 30000, 4);
    PutLittleEndian(bytes, 155000, 4);
    bytes.push_back(running);
    PutLittleEndian(bytes, 0x1234, 2);
    return bytes;
}

StatusRecord StatusIn(const Bytes& bytes) {
    StatusRecord record = {};
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}


using Messages = std::vector<std::string>;

// Which of the six files exist, and with what: nullptr for a missing file.
struct Layout {
    const Bytes* files[FileCount];
};

class ChangeRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { Reboot(); }

    void Reboot() {
        HostReset();
        KitStartUp();
        BuildFileNames();
        messages.Install();
    }

    // What a pop-up starts from after the machine comes back: nothing in memory.
    void ForgetMemory() {
        CurrentStatus = StatusRecord{};
        ClientCount = 0;
    }

    void Write(const Layout& layout) {
        for (int f = 0; f < FileCount; ++f) {
            fs::remove(HostPath(Paths[f]));
            if (layout.files[f] != nullptr) HostWriteFile(Paths[f], *layout.files[f]);
        }
    }

    void Expect(const Layout& layout) {
        for (int f = 0; f < FileCount; ++f) {
            SCOPED_TRACE(Paths[f]);
            EXPECT_EQ(HostFileExists(Paths[f]), layout.files[f] != nullptr);
            if (layout.files[f] != nullptr) {
                EXPECT_EQ(HostReadFile(Paths[f]), *layout.files[f]);
            }
        }
    }

    // The six files and the status file as they lie on the disk, so that one state can be
    // set up again for every cut of its recovery.
    using Disk = std::vector<std::optional<Bytes>>;
    Disk Snapshot() {
        Disk disk;
        for (const char* path : Paths) disk.push_back(Read(path));
        disk.push_back(Read(StatusPath));
        return disk;
    }

    void Restore(const Disk& disk) {
        for (int f = 0; f <= FileCount; ++f) {
            const char* path = f < FileCount ? Paths[f] : StatusPath;
            fs::remove(HostPath(path));
            if (disk[f]) HostWriteFile(path, *disk[f]);
        }
    }

    static std::optional<Bytes> Read(const char* path) {
        if (!HostFileExists(path)) return std::nullopt;
        return HostReadFile(path);
    }

    // Acme (current, running) and Beta, with the backups of an earlier deletion of Zed.
    void WriteAcmeAndBeta() {
        Write({{&names, &log, nullptr, nullptr, &zedNames, &zedLog}});
        HostWriteFile(StatusPath, status);
        CurrentStatus = StatusRecord{};
        ASSERT_TRUE(ReadStatusFile(CurrentStatus));
        ClientCount = 2;
    }

    // Exactly the old files, or exactly the new ones with the old as backups; no work file;
    // a status that fits the files. A cut while the status is rewritten may leave it short,
    // which the next pop-up replaces by a default record ("None", stopped).
    void ExpectOldOrNew(bool statusMayBeShort) {
        Bytes p = HostReadFile(Paths[0]), d = HostReadFile(Paths[1]);
        bool old = p == names && d == log, now = p == namesAfter && d == logAfter;
        ASSERT_TRUE(old || now) << "names " << p.size() << " bytes, log " << d.size() << " bytes";
        EXPECT_FALSE(HostFileExists(Paths[2]));
        EXPECT_FALSE(HostFileExists(Paths[3]));
        Bytes statusNow = HostReadFile(StatusPath);
        if (old) {
            EXPECT_EQ(statusNow, status);
            return;
        }
        EXPECT_EQ(HostReadFile(Paths[4]), names);
        EXPECT_EQ(HostReadFile(Paths[5]), log);
        if (statusNow.size() < sizeof(StatusRecord) && statusMayBeShort) return;
        ASSERT_EQ(statusNow.size(), sizeof(StatusRecord));
        StatusRecord record = StatusIn(statusNow);
        EXPECT_TRUE(record.clientName.Equals("None"));
        EXPECT_EQ(record.running, 0);
        EXPECT_EQ(record.hotKey, 0x0B15);
        EXPECT_EQ(record.reserved, 0x1234);
        EXPECT_EQ(record.eventDate, Today());
    }

    static FileFingerprint FingerprintOfBytes(const Bytes& bytes) {
        return ::FingerprintOfBytes(PresentFingerprint, bytes.data(), uint16_t(bytes.size()));
    }

    // The journal of the deletion of Acme, as the deletion writes it before its first rename.
    void WriteDeletionJournal(bool statusChanged) {
        ChangeRecord journal = {};
        journal.kind = uint8_t(ChangeKind::Deletion);
        journal.clientName = Name("Acme");
        journal.backupsKnown = 1;
        journal.names = FingerprintOfBytes(namesAfter);
        journal.log = FingerprintOfBytes(logAfter);
        journal.namesBefore = FingerprintOfBytes(names);
        journal.logBefore = FingerprintOfBytes(log);
        journal.statusChanged = statusChanged;
        journal.statusBefore = journal.statusAfter = StatusIn(status);
        ResetToNoClient(journal.statusAfter);
        ASSERT_EQ(WriteChangeRecord(DataFile::NewChange, journal), 0);
    }

    MessageRecorder messages;
    Bytes names = NameRecord("Acme") + NameRecord("Beta");
    Bytes log = LogEntry("ACME", "Start time", 1, 2) + LogEntry("BETA", "Start time", 3, 4) +
                LogEntry(" ACME", "Stop time", 5, 6) + LogEntry("ACME", "Start time", 7, 8);
    Bytes namesAfter = NameRecord("Beta");
    Bytes logAfter = LogEntry("BETA", "Start time", 3, 4);
    Bytes zedNames = NameRecord("Zed");
    Bytes zedLog = LogEntry("ZED", "Stop time", 9, 10);
    Bytes status = StatusBytes("Acme", 1);
    Bytes halfCopied = NameRecord("Beta");
};

TEST_F(ChangeRecoveryTest, EachStateACutCanLeaveIsFinishedAndNoMissingFileIsPassedOver) {
    const Bytes* no = nullptr;
    struct Case {
        const char* what;
        Layout before;
        bool journal;
        RecoveryResult result;
        Layout after;
        Messages messages;
    };
    const Messages logMissing = {"Client.tbd is missing, and Oldclnt.tbd may hold its records",
                                 "Rename Oldclnt.tbd to Client.tbd, or delete it to start afresh"};
    const Case cases[] = {
        {"a first pop-up", {{no, no, no, no, no, no}}, false, RecoveryResult::NothingToDo, {{no, no, no, no, no, no}}, {}},
        {"no log yet", {{&names, no, no, no, no, no}}, false, RecoveryResult::NothingToDo,
         {{&names, no, no, no, no, no}}, {}},
        {"cut while copying",
         {{&names, &log, &halfCopied, &logAfter, &zedNames, &zedLog}}, false,
         RecoveryResult::NothingToDo,
         {{&names, &log, no, no, &zedNames, &zedLog}},
         {}},
        {"cut while the journal was written",
         {{&names, &log, &namesAfter, &logAfter, no, no}}, false,
         RecoveryResult::NothingToDo,
         {{&names, &log, no, no, no, no}},
         {}},
        {"cut after Client.tbp became the backup",
         {{no, &log, &namesAfter, &logAfter, &names, no}}, true,
         RecoveryResult::Finished,
         {{&namesAfter, &logAfter, no, no, &names, &log}},
         {"Interrupted deletion completed: the client was deleted"}},
        {"cut after both data files became backups",
         {{no, no, &namesAfter, &logAfter, &names, &log}}, true,
         RecoveryResult::Finished,
         {{&namesAfter, &logAfter, no, no, &names, &log}},
         {"Interrupted deletion completed: the client was deleted"}},
        {"cut after the new client names were in place",
         {{&namesAfter, no, no, &logAfter, &names, &log}}, true,
         RecoveryResult::Finished,
         {{&namesAfter, &logAfter, no, no, &names, &log}},
         {"Interrupted deletion completed: the client was deleted"}},
        {"cut before the journal became the change record",
         {{&namesAfter, &logAfter, no, no, &names, &log}}, true,
         RecoveryResult::Finished,
         {{&namesAfter, &logAfter, no, no, &names, &log}},
         {"Interrupted deletion completed: the client was deleted"}},
        {"log removed by hand after a deletion: not passed over, nothing touched",
         {{&namesAfter, no, no, no, &names, &log}}, false,
         RecoveryResult::Failed,
         {{&namesAfter, no, no, no, &names, &log}},
         logMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        Write(c.before);
        if (c.journal) WriteDeletionJournal(false);
        if (std::string(c.what) == "cut while the journal was written") {
            WriteDeletionJournal(false);
            Bytes journal = HostReadFile("C:\\NEWCLNT.TBC");
            journal.resize(100);
            HostWriteFile("C:\\NEWCLNT.TBC", journal);
        }
        EXPECT_EQ(RecoverChangeWithMessages(), c.result);
        Expect(c.after);
        EXPECT_EQ(messages.texts, c.messages);
        EXPECT_FALSE(HostFileExists(StatusPath));   // nothing is created
        EXPECT_EQ(HostFileExists("C:\\OLDCLNT.TBC"), c.journal);   // the journal became the record
        EXPECT_FALSE(HostFileExists("C:\\NEWCLNT.TBC"));
        EXPECT_EQ(RecoverChangeWithMessages(), c.result == RecoveryResult::Failed ? c.result : RecoveryResult::NothingToDo);
        Expect(c.after);
    }
}

// The fault once reported: an earlier version's modification cut after its point of no return
// (the new log still "Clientd.del", its 130-byte change record written), with a stray
// "Clientc.del" that an earlier delete left. The change is finished, the stray goes, and a
// Start after it finds the changed log, which no later pop-up takes away.
TEST_F(ChangeRecoveryTest, AnEarlierVersionsModificationCutShortIsFinishedDespiteAStray) {
    const Bytes changedLog = LogEntry("ACME", "Start time", 1, 2) + LogEntry("BETA", "Start time", 3, 4);
    Write({{&names, nullptr, &halfCopied, &changedLog, &names, &log}});
    EarlierChangeRecord earlier = {};
    earlier.kind = uint8_t(ChangeKind::Modification);
    earlier.clientName = Name("Acme");
    // An earlier version's fingerprints are FNV-1a sums.
    earlier.names = ::FingerprintOfBytes(FingerprintKind::Fnv1a, names.data(), uint16_t(names.size()));
    earlier.log = ::FingerprintOfBytes(FingerprintKind::Fnv1a, changedLog.data(), uint16_t(changedLog.size()));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&earlier);
    HostWriteFile("C:\\OLDCLNT.TBC", Bytes(p, p + sizeof earlier));
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    EXPECT_EQ(messages.texts, Messages{"Interrupted change completed: the time was changed"});
    Expect({{&names, &changedLog, nullptr, nullptr, &names, &log}});
    // Its record still undoes the change.
    ChangeRecord record;
    EXPECT_TRUE(ReadChangeRecord(record));
    EXPECT_EQ(record.kind, uint8_t(ChangeKind::Modification));
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::NothingToDo);
    EXPECT_EQ(HostReadFile(Paths[1]), changedLog);
}

// A journal that names the deleted client as current: finishing resets the status; one that
// does not leaves it alone.
TEST_F(ChangeRecoveryTest, FinishingResetsTheStatusOnlyWhenTheJournalSaysSo) {
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "the deleted client is current" : "another client is current");
        Reboot();
        Write({{&namesAfter, nullptr, nullptr, &logAfter, &names, &log}});
        Bytes before = StatusBytes(current ? "Acme" : "Beta", 1);
        HostWriteFile(StatusPath, before);
        WriteDeletionJournal(current);
        EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
        Bytes after = HostReadFile(StatusPath);
        if (!current) {
            EXPECT_EQ(after, before);
            continue;
        }
        StatusRecord record = StatusIn(after);
        EXPECT_TRUE(record.clientName.Equals("None"));
        EXPECT_EQ(record.running, 0);
        EXPECT_EQ(record.hotKey, 0x0B15);
        EXPECT_EQ(record.reserved, 0x1234);
        EXPECT_EQ(record.eventDate, Today());
    }
}

TEST_F(ChangeRecoveryTest, ARenameThatFailsLeavesEverythingForTheNextPopUp) {
    Layout cut = {{nullptr, nullptr, &namesAfter, &logAfter, &names, &log}};
    Write(cut);
    WriteDeletionJournal(false);
    HostFailFileNamed(Paths[2], DosError::AccessDenied, 3);   // looked for, read through, renamed
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Failed);
    Expect(cut);
    EXPECT_EQ(messages.texts, Messages{"Interrupted deletion: can't rename Clientc.del, error: 5"});

    messages.texts.clear();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    Expect({{&namesAfter, &logAfter, nullptr, nullptr, &names, &log}});
}

// A work file that cannot be removed is named, with how to remove it, at every pop-up; it
// blocks the next change until it is gone; the data files are left as they are.
TEST_F(ChangeRecoveryTest, AStrayThatCannotBeRemovedIsNamedAndBlocksTheNextChange) {
    HostSetKernel(HostKernel::Real);
    WriteAcmeAndBeta();
    HostWriteFile(Paths[3], halfCopied);
    ASSERT_EQ(FileSetAttributes(Paths[3], FileAttribute::ReadOnly), 0);
    const Messages named = {"Can't remove Clientd.del, error: 5",
                            "Modify, Delete and Undo wait till it is deleted (ATTRIB -R, then DEL)"};
    for (int popUp = 0; popUp < 2; ++popUp) {
        messages.texts.clear();
        EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::NothingToDo);
        EXPECT_EQ(messages.texts, named);
    }
    messages.texts.clear();
    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Unchanged);
    EXPECT_EQ(messages.texts, Messages{"Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)"});
    Expect({{&names, &log, nullptr, &halfCopied, &zedNames, &zedLog}});

    ASSERT_EQ(FileSetAttributes(Paths[3], 0), 0);
    messages.texts.clear();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::NothingToDo);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Made);
}

// After a recovery the next deletion works with whatever backups it finds.
TEST_F(ChangeRecoveryTest, ADeletionAfterARecoveryReplacesTheBackups) {
    Write({{&namesAfter, nullptr, nullptr, &logAfter, &names, &log}});
    WriteDeletionJournal(false);
    HostWriteFile(StatusPath, StatusBytes("Beta", 0));
    ASSERT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    CurrentStatus = StatusRecord{};
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
    ASSERT_EQ(RefreshClientCount(), 0);
    EXPECT_EQ(DeleteClientWithMessages(Name("beta")), ChangeResult::Made);
    Bytes none;
    Expect({{&none, &none, nullptr, nullptr, &namesAfter, &logAfter}});
    EXPECT_EQ(ClientCount, 0);
}
}  // namespace
