// Recovering from a deletion cut short: each state a cut can leave, and a power cut at every
// file operation of a deletion and of the recovery itself.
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
#include "commands/deletion_messages.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/deletion_recovery.h"
#include "records/status_file.h"

namespace {
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The six files a deletion renames, in the order of a Layout.
const char* const Paths[] = {"C:\\CLIENT.TBP",  "C:\\CLIENT.TBD",  "C:\\CLIENTC.DEL",
                             "C:\\CLIENTD.DEL", "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD"};
constexpr int FileCount = 6;
const char* const StatusPath = "C:\\CLIENT.TBR";

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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

// A power cut as far as the disk can tell: from the nth file operation on, nothing reaches
// the disk. The program goes on running, meeting failures; whatever it then tries changes
// nothing, as if it had stopped. Power comes back before the next pop-up's recovery.
class PowerCut {
public:
    explicit PowerCut(int nth) {
        for (int k = 0; k < Span; ++k) HostFailFileOperation(nth + k, DosError::WriteFault);
        lastFailing = HostFileOperationCount() + nth + Span - 1;
    }
    ~PowerCut() {
        uint16_t attributes;
        while (HostFileOperationCount() < lastFailing) FileGetAttributes("C:\\NOFILE", attributes);
    }

private:
    static constexpr int Span = 1000;
    int lastFailing;
};

class DeletionRecoveryTest : public ::testing::Test {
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

TEST_F(DeletionRecoveryTest, EachStateACutCanLeaveIsUndoneOrFinished) {
    const Bytes* no = nullptr;
    struct Case {
        const char* what;
        Layout before;
        RecoveryResult result;
        Layout after;
        Messages messages;
    };
    const Case cases[] = {
        {"a first pop-up", {{no, no, no, no, no, no}}, RecoveryResult::NothingToDo, {{no, no, no, no, no, no}}, {}},
        {"no log yet", {{&names, no, no, no, no, no}}, RecoveryResult::NothingToDo, {{&names, no, no, no, no, no}}, {}},
        {"cut while copying",
         {{&names, &log, &halfCopied, &logAfter, &zedNames, &zedLog}},
         RecoveryResult::NothingToDo,
         {{&names, &log, no, no, &zedNames, &zedLog}},
         {}},
        {"cut after Client.tbp became the backup",
         {{no, &log, &namesAfter, &logAfter, &names, no}},
         RecoveryResult::Undone,
         {{&names, &log, no, no, no, no}},
         {"Interrupted deletion undone: the client was not deleted"}},
        {"cut after both data files became backups",
         {{no, no, &namesAfter, &logAfter, &names, &log}},
         RecoveryResult::Undone,
         {{&names, &log, no, no, no, no}},
         {"Interrupted deletion undone: the client was not deleted"}},
        {"cut after the new client names were in place",
         {{&namesAfter, no, no, &logAfter, &names, &log}},
         RecoveryResult::Finished,
         {{&namesAfter, &logAfter, no, no, &names, &log}},
         {"Interrupted deletion completed: the client was deleted"}},
        {"log removed by hand after a deletion: its backup is not brought back",
         {{&namesAfter, no, no, no, &names, &log}},
         RecoveryResult::NothingToDo,
         {{&namesAfter, no, no, no, &names, &log}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        Write(c.before);
        EXPECT_EQ(RecoverDeletionWithMessages(), c.result);
        Expect(c.after);
        EXPECT_EQ(messages.texts, c.messages);
        EXPECT_FALSE(HostFileExists(StatusPath));   // nothing is created
        EXPECT_EQ(RecoverDeletionWithMessages(), RecoveryResult::NothingToDo);
        Expect(c.after);
    }
}

// Finishing a deletion also finishes its status reset, but only for the deleted client.
TEST_F(DeletionRecoveryTest, FinishingResetsTheStatusOnlyWhenItNamesTheDeletedClient) {
    struct Case {
        const char* current;
        bool reset;
    };
    for (const Case& c : {Case{" aCME", true}, Case{"Beta", false}, Case{"Never listed", false}, Case{"None", false}}) {
        SCOPED_TRACE(c.current);
        Reboot();
        Write({{&namesAfter, nullptr, nullptr, &logAfter, &names, &log}});
        Bytes before = StatusBytes(c.current, 1);
        HostWriteFile(StatusPath, before);
        EXPECT_EQ(RecoverDeletionWithMessages(), RecoveryResult::Finished);
        Bytes after = HostReadFile(StatusPath);
        if (!c.reset) {
            EXPECT_EQ(after, before);
            continue;
        }
        StatusRecord record = StatusIn(after);
        EXPECT_TRUE(record.clientName.Equals("None"));
        EXPECT_EQ(record.running, 0);
        EXPECT_EQ(record.hotKey, 0x0B15);
        EXPECT_EQ(record.reserved, 0x1234);
        EXPECT_EQ(record.eventTime, CurrentTime());
        EXPECT_EQ(record.eventDate, Today());
    }
}

TEST_F(DeletionRecoveryTest, ARenameThatFailsLeavesEverythingForTheNextPopUp) {
    Layout cut = {{nullptr, nullptr, &namesAfter, &logAfter, &names, &log}};
    Write(cut);
    // Six existence checks, the look for the change record, then the log's backup goes back
    // first.
    HostFailFileOperation(8, DosError::AccessDenied);
    EXPECT_EQ(RecoverDeletionWithMessages(), RecoveryResult::Failed);
    Expect(cut);
    EXPECT_EQ(messages.texts, Messages{"Interrupted deletion: can't rename Oldclnt.tbd, error: 5"});

    messages.texts.clear();
    EXPECT_EQ(RecoverDeletionWithMessages(), RecoveryResult::Undone);
    Expect({{&names, &log, nullptr, nullptr, nullptr, nullptr}});
}

// The heart of it: deleting the current client with old backups in the way, the power cut
// at each file operation in turn, then the recovery at the next pop-up; and the recovery in
// its turn cut at each of its own operations, then run again.
TEST_F(DeletionRecoveryTest, APowerCutAtAnyOperationLosesNoRecord) {
    WriteAcmeAndBeta();
    int before = HostFileOperationCount();
    ASSERT_EQ(DeleteClientWithMessages(Name("Acme")), DeletionResult::Deleted);
    const int operations = HostFileOperationCount() - before;
    // The status rewrite: create, write, close, just before the last rename.
    const int writeStatus = operations - 2;

    for (int n = 1; n <= operations + 1; ++n) {
        SCOPED_TRACE("deletion cut at operation " + std::to_string(n));
        Reboot();
        WriteAcmeAndBeta();
        {
            PowerCut cut(n);
            DeleteClientWithMessages(Name("Acme"));
        }   // power back
        Disk afterCut = Snapshot();

        // How many operations the recovery of this state takes.
        Reboot();
        Restore(afterCut);
        ForgetMemory();
        int start = HostFileOperationCount();
        RecoveryResult result = RecoverDeletionWithMessages();
        int recoveryOperations = HostFileOperationCount() - start;
        ExpectOldOrNew(n == writeStatus);
        bool old = HostReadFile(Paths[0]) == names;
        if (result == RecoveryResult::Finished) {
            EXPECT_FALSE(old);
        }
        if (result == RecoveryResult::Undone) {
            EXPECT_TRUE(old);
        }
        EXPECT_NE(result, RecoveryResult::Failed);
        EXPECT_EQ(RecoverDeletionWithMessages(), RecoveryResult::NothingToDo);

        for (int m = 1; m <= recoveryOperations; ++m) {
            SCOPED_TRACE("recovery cut at operation " + std::to_string(m));
            Reboot();
            Restore(afterCut);
            ForgetMemory();
            try {
                PowerCut cut(m);
                RecoverDeletionWithMessages();
            } catch (const HostProgramExit&) {
                // A status file that cannot be read ends the program: as good as the cut.
            }
            ForgetMemory();
            RecoverDeletionWithMessages();
            // The recovery may have been cut while it rewrote the status.
            ExpectOldOrNew(true);
        }
    }
}

// After a recovery, old or new, the next deletion works with whatever backups it finds.
TEST_F(DeletionRecoveryTest, ADeletionAfterARecoveryReplacesTheBackups) {
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "after an undo" : "after a finish");
        Reboot();
        if (undo) Write({{nullptr, nullptr, &namesAfter, &logAfter, &names, &log}});
        else Write({{&namesAfter, nullptr, nullptr, &logAfter, &names, &log}});
        HostWriteFile(StatusPath, StatusBytes("Beta", 0));
        RecoverDeletionWithMessages();
        CurrentStatus = StatusRecord{};
        ASSERT_TRUE(ReadStatusFile(CurrentStatus));
        ASSERT_EQ(RefreshClientCount(), 0);
        const Bytes& namesBefore = undo ? names : namesAfter;
        const Bytes& logBefore = undo ? log : logAfter;
        EXPECT_EQ(DeleteClientWithMessages(Name("beta")), DeletionResult::Deleted);
        Bytes onlyAcmeNames = undo ? NameRecord("Acme") : Bytes{};
        Bytes onlyAcmeLog = undo ? LogEntry("ACME", "Start time", 1, 2) + LogEntry(" ACME", "Stop time", 5, 6) +
                                       LogEntry("ACME", "Start time", 7, 8)
                                 : Bytes{};
        Expect({{&onlyAcmeNames, &onlyAcmeLog, nullptr, nullptr, &namesBefore, &logBefore}});
        EXPECT_EQ(ClientCount, undo ? 1 : 0);
    }
}
}  // namespace
