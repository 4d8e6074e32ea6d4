// A power cut at every file operation of every change (Delete, Modify, Import, Undo) and of the
// recovery that follows, itself cut at every operation, with every set of stray work files
// lying about beforehand: the data files are always those before the change or those after
// it, never a mixture, the status fits them, and no work file is left to mislead a later
// recovery.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "records/change_recovery.h"
#include "records/change_undo.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/log_change.h"
#include "records/log_import.h"
#include "records/status_file.h"
#include "tests/host/power_cut.h"
#include "tests/host/file_bytes.h"

namespace {
namespace fs = std::filesystem;

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
// The work files, in the order of a stray set's bits.
const char* const WorkPaths[] = {"C:\\CLIENTC.DEL", "C:\\CLIENTD.DEL", "C:\\NEWCLNT.TBC"};
const char* const AllPaths[] = {NamesPath,         LogPath,          StatusPath,       WorkPaths[0],    WorkPaths[1],
                                WorkPaths[2],      "C:\\OLDCLNT.TBP", "C:\\OLDCLNT.TBD", "C:\\OLDCLNT.TBC"};
constexpr int StraySets = 8;

LogRecord Entry(const char* name, const char* label, ClockTime time) {
    LogRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = 155000;
    return record;
}

Bytes NameRecord(const char* name) {
    ClientRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.entryFlag = 1;
    return BytesOf(record);
}

StatusRecord Status(const char* name, uint8_t running, ClockTime time) {
    StatusRecord status;
    std::memset(&status, ' ', sizeof status);
    status.hotKey = 0x0B15;
    status.clientName.Assign(name);
    status.eventTime = time;
    status.eventDate = 155000;
    status.running = running;
    status.reserved = 0x1234;
    return status;
}

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}

const LogRecord AcmeStart = Entry("ACME", "Start time", 9 * 3600);
const LogRecord AcmeStop = Entry("ACME", "Stop time", 12 * 3600);
const LogRecord BetaStart = Entry("BETA", "Start time", 10 * 3600);
const LogRecord BetaStop = Entry("BETA", "Stop time", 11 * 3600);
const LogRecord AcmeRunning = Entry("ACME", "Start time", 13 * 3600);
const LogRecord AcmeLaterStart = Entry("ACME", "Start time", 13 * 3600 + 900);

using Disk = std::vector<std::optional<Bytes>>;

Disk Snapshot() {
    Disk disk;
    for (const char* path : AllPaths)
        disk.push_back(HostFileExists(path) ? std::optional<Bytes>(HostReadFile(path)) : std::nullopt);
    return disk;
}

void Restore(const Disk& disk) {
    for (size_t f = 0; f < disk.size(); ++f) {
        fs::remove(HostPath(AllPaths[f]));
        if (disk[f]) HostWriteFile(AllPaths[f], *disk[f]);
    }
}

// What the next pop-up starts from: power back on a real kernel, nothing in memory.
void Reboot() {
    HostReset();
    HostSetKernel(HostKernel::Real);
    BuildFileNames();
    CurrentStatus = StatusRecord{};
    ClientCount = 0;
}

void LoadMemory() {
    CurrentStatus = StatusRecord{};
    ReadStatusFile(CurrentStatus);
    RefreshClientCount();
}

// Leftovers of an earlier change whose delete failed: bytes no change wrote. Read-only, they
// cannot be removed either (a real kernel refuses the delete).
void PlaceStrays(int set, bool readOnly) {
    for (int f = 0; f < 3; ++f) {
        if ((set & (1 << f)) == 0) continue;
        HostWriteFile(WorkPaths[f], Bytes(50 + f, uint8_t('x' + f)));
        if (readOnly) {
            ASSERT_EQ(FileSetAttributes(WorkPaths[f], FileAttribute::ReadOnly), 0);
        }
    }
}

// The data files and the status on either side of a change.
struct Side {
    Bytes names, log, status;
};

// One change: the disk before it and the call that makes it.
struct Change {
    const char* what;
    Disk before;
    Side old, changed;
    std::function<ChangeOutcome()> make;
};

// The import's periods and clients in heap blocks, as the reading of a file leaves them.
ChangeOutcome ImportTwoPeriods() {
    const ImportedPeriod periods[] = {{0, 155001, 9 * 3600, 155001, 10 * 3600}, {1, 155001, 9 * 3600, 155001, 11 * 3600}};
    const ImportClient clients[] = {{Name("Beta"), 0}, {Name("Gamma"), 1}};
    LogImport import = {};
    import.periods = HeapAlloc(sizeof periods);
    import.periodCount = 2;
    import.clients = HeapAlloc(sizeof clients);
    import.clientCount = 2;
    import.fileName = Name("IN.CSV");
    FarCopyOut(import.periods, periods, sizeof periods);
    FarCopyOut(import.clients, clients, sizeof clients);
    ChangeOutcome outcome = ImportIntoLog(import);
    HeapFree(import.clients, sizeof clients);
    HeapFree(import.periods, sizeof periods);
    return outcome;
}

class ChangePowerCutTest : public ::testing::Test {
public:
protected:
    void SetUp() override {
        Reboot();
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, log);
        HostWriteFile(StatusPath, BytesOf(status));
        // The backups of an earlier change, which a change keeps until its new files are whole.
        HostWriteFile("C:\\OLDCLNT.TBP", NameRecord("Zed"));
        HostWriteFile("C:\\OLDCLNT.TBD", BytesOf(Entry("ZED", "Stop time", 5)));
        const Disk start = Snapshot();
        const Side original = {names, log, BytesOf(status)};

        StatusRecord moved = status;
        moved.eventTime = AcmeLaterStart.eventTime;
        const Bytes movedLog = BytesOf(AcmeStart) + BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeStop) +
                               BytesOf(AcmeLaterStart);
        changes.push_back({"the running start moved", start, original, {names, movedLog, BytesOf(moved)}, [moved] {
                               LogEdit edit = {1, {{true, true, AcmeRunning, AcmeLaterStart}}};
                               return ChangeClientLog(Name("Acme"), edit, true, moved);
                           }});

        // The deletion of the running current client: the status goes to "None", stamped now.
        LoadMemory();
        ASSERT_EQ(DeleteClientNamed(Name("Acme")).result, ChangeResult::Made);
        const Disk deleted = Snapshot();
        const Side afterDeletion = {HostReadFile(NamesPath), HostReadFile(LogPath), HostReadFile(StatusPath)};
        ASSERT_EQ(afterDeletion.names, NameRecord("Beta"));
        Restore(start);
        changes.push_back({"the current client deleted", start, original, afterDeletion,
                           [] { return DeleteClientNamed(Name("Acme")); }});
        changes.push_back({"the deletion undone", deleted, afterDeletion, original, [] { return UndoLastChange(); }});

        // An import: a period of Beta's and one of a client new to the names.
        LoadMemory();
        ASSERT_EQ(ImportTwoPeriods().result, ChangeResult::Made);
        const Side afterImport = {HostReadFile(NamesPath), HostReadFile(LogPath), HostReadFile(StatusPath)};
        ClientRecord gamma = {};
        gamma.clientName = Name("Gamma");
        gamma.entryFlag = 1;
        ASSERT_EQ(afterImport.names, names + BytesOf(gamma));
        Restore(start);
        changes.push_back({"two periods imported", start, original, afterImport, [] { return ImportTwoPeriods(); }});
    }

    // Both data files and the status of one side; no work file of a change, but the strays of
    // the set, still there when they could not be removed. False when neither side is there.
    static void ExpectOneSide(const Change& change, int straysLeft, bool& changed) {
        Bytes p = HostReadFile(NamesPath), d = HostReadFile(LogPath);
        bool old = HostFileExists(NamesPath) && HostFileExists(LogPath) && p == change.old.names && d == change.old.log;
        changed = HostFileExists(NamesPath) && HostFileExists(LogPath) && p == change.changed.names &&
                  d == change.changed.log;
        ASSERT_TRUE(old || changed) << "names " << p.size() << " bytes, log " << d.size() << " bytes";
        EXPECT_EQ(HostReadFile(StatusPath), old ? change.old.status : change.changed.status);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(HostFileExists(WorkPaths[f]), (straysLeft & (1 << f)) != 0) << WorkPaths[f];
    }

    static void RecoverCut(int m) {
        try {
            PowerCut cut(m);
            RecoverInterruptedChange();
        } catch (const HostProgramExit&) {
            // A status file that cannot be read ends the program: as good as the cut.
        }
    }

    Bytes names = NameRecord("Acme") + NameRecord("Beta");
    Bytes log = BytesOf(AcmeStart) + BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeStop) + BytesOf(AcmeRunning);
    StatusRecord status = Status("Acme", 1, 13 * 3600);
    std::vector<Change> changes;
};

// The change cut at each of its operations; then strays of every set lie beside what the cut
// left (under the names it left free), and the recovery, cut at each of its own operations,
// runs and runs again. It either finishes or finds nothing to do, leaving one side whole and
// no work file, or it fails touching nothing, naming the stray in its way; once that is gone
// the next pop-up puts the files right.
// One run for each change and set of strays, so that they can run side by side.
class ChangeAndStraysTest : public ChangePowerCutTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(ChangeAndStraysTest, ACutAtAnyOperationOfAChangeOrItsRecoveryLosesNoRecord) {
    const int set = std::get<1>(GetParam());
    {
        const Change& change = changes[size_t(std::get<0>(GetParam()))];
        SCOPED_TRACE(change.what);
        Reboot();
        Restore(change.before);
        LoadMemory();
        int start = HostFileOperationCount();
        ASSERT_EQ(change.make().result, ChangeResult::Made);
        const int operations = HostFileOperationCount() - start;
        bool changed = false;
        ExpectOneSide(change, 0, changed);
        EXPECT_TRUE(changed);

        for (int n = 1; n <= operations + 1; ++n) {
            SCOPED_TRACE("change cut at operation " + std::to_string(n));
            Reboot();
            Restore(change.before);
            LoadMemory();
            {
                PowerCut cut(n);
                change.make();
            }
            const Disk cut = Snapshot();
            {
                SCOPED_TRACE("strays " + std::to_string(set));
                Reboot();
                Restore(cut);
                int placed = 0;
                for (int f = 0; f < 3; ++f)
                    if ((set & (1 << f)) != 0 && !HostFileExists(WorkPaths[f])) placed |= 1 << f;
                if (set != 0 && placed == 0) continue;   // the cut left no name free for these
                PlaceStrays(placed, false);
                const Disk withStrays = Snapshot();
                start = HostFileOperationCount();
                RecoveryOutcome outcome = RecoverInterruptedChange();
                const int recoveryOperations = HostFileOperationCount() - start;
                if (outcome.result == RecoveryResult::Failed) {
                    EXPECT_EQ(outcome.fault, RecoveryFault::NotAsRecorded);
                    EXPECT_NE(placed, 0);
                    EXPECT_EQ(Snapshot(), withStrays);
                    for (int f = 0; f < 3; ++f)
                        if ((placed & (1 << f)) != 0) fs::remove(HostPath(WorkPaths[f]));
                    outcome = RecoverInterruptedChange();
                }
                EXPECT_NE(outcome.result, RecoveryResult::Failed);
                ExpectOneSide(change, 0, changed);
                EXPECT_EQ(RecoverInterruptedChange().result, RecoveryResult::NothingToDo);
                for (int m = 1; m <= recoveryOperations; ++m) {
                    SCOPED_TRACE("recovery cut at operation " + std::to_string(m));
                    Reboot();
                    Restore(withStrays);
                    RecoverCut(m);
                    if (RecoverInterruptedChange().result == RecoveryResult::Failed) {
                        for (int f = 0; f < 3; ++f)
                            if ((placed & (1 << f)) != 0) fs::remove(HostPath(WorkPaths[f]));
                        EXPECT_NE(RecoverInterruptedChange().result, RecoveryResult::Failed);
                    }
                    ExpectOneSide(change, 0, changed);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, ChangeAndStraysTest,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, StraySets)));

// Strays that cannot be removed: the pop-up's recovery names the first (a cut there changes
// nothing else), and every change refuses to begin beside them, a cut or not, leaving the
// data files as they are; Start, End and Pause are not theirs to stop.
TEST_F(ChangePowerCutTest, StraysThatCannotBeRemovedBlockEveryChangeAndMisleadNoRecovery) {
    for (const Change& change : changes) {
        for (int set = 1; set < StraySets; ++set) {
            SCOPED_TRACE(std::string(change.what) + ", strays " + std::to_string(set));
            Reboot();
            Restore(change.before);
            PlaceStrays(set, true);
            const Disk ready = Snapshot();
            // What each later pop-up finds: the same files, the strays still read-only.
            auto again = [&] {
                Reboot();
                Restore(ready);
                for (int f = 0; f < 3; ++f)
                    if ((set & (1 << f)) != 0) FileSetAttributes(WorkPaths[f], FileAttribute::ReadOnly);
            };
            int start = HostFileOperationCount();
            RecoveryOutcome outcome = RecoverInterruptedChange();
            const int recoveryOperations = HostFileOperationCount() - start;
            EXPECT_EQ(outcome.result, RecoveryResult::NothingToDo);
            EXPECT_TRUE(outcome.stray.left);
            EXPECT_EQ(outcome.stray.error, DosError::AccessDenied);
            bool changed = false;
            ExpectOneSide(change, set, changed);
            EXPECT_FALSE(changed);
            for (int m = 1; m <= recoveryOperations; ++m) {
                SCOPED_TRACE("recovery cut at operation " + std::to_string(m));
                again();
                RecoverCut(m);
                RecoverInterruptedChange();
                ExpectOneSide(change, set, changed);
                EXPECT_FALSE(changed);
            }

            again();
            LoadMemory();
            start = HostFileOperationCount();
            ChangeOutcome refused = change.make();
            const int operations = HostFileOperationCount() - start;
            EXPECT_EQ(refused.result, ChangeResult::Unchanged);
            EXPECT_EQ(refused.fault, ChangeFault::InTheWay);
            EXPECT_EQ(Snapshot(), ready);
            for (int n = 1; n <= operations; ++n) {
                SCOPED_TRACE("refusal cut at operation " + std::to_string(n));
                again();
                LoadMemory();
                {
                    PowerCut cut(n);
                    change.make();
                }
                EXPECT_EQ(Snapshot(), ready);
            }
        }
    }
}
}  // namespace
