// Changing a client's log and taking the last change back: the bytes each change leaves, and a
// failure at every file operation (a power cut at every operation is change_power_cut_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/runtime.h"
#include "records/change_record.h"
#include "records/change_undo.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/change_recovery.h"
#include "records/log_change.h"
#include "records/status_file.h"
#include "tests/host/power_cut.h"
#include "tests/host/file_bytes.h"

namespace {
namespace fs = std::filesystem;

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const WorkPaths[] = {"C:\\CLIENTC.DEL", "C:\\CLIENTD.DEL"};
const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
const char* const OldLogPath = "C:\\OLDCLNT.TBD";
const char* const ChangePath = "C:\\OLDCLNT.TBC";
const char* const JournalPath = "C:\\NEWCLNT.TBC";
const char* const AllPaths[] = {NamesPath,    LogPath,      StatusPath, WorkPaths[0], WorkPaths[1],
                                OldNamesPath, OldLogPath,   ChangePath, JournalPath};

LogRecord Entry(const char* name, const char* label, ClockTime time, DayNumber date) {
    LogRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = date;
    return record;
}

Bytes NameRecord(const char* name) {
    ClientRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.entryFlag = 1;
    return BytesOf(record);
}

StatusRecord Status(const char* name, uint8_t running, ClockTime time, DayNumber date) {
    StatusRecord status;
    std::memset(&status, ' ', sizeof status);
    status.hotKey = 0x0B15;
    status.clientName.Assign(name);
    status.eventTime = time;
    status.eventDate = date;
    status.running = running;
    status.reserved = 0x1234;
    return status;
}

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}

constexpr DayNumber Day = 155000;
const LogRecord AcmeStart = Entry("ACME", "Start time", 9 * 3600, Day);
const LogRecord AcmeStop = Entry("ACME", "Stop time", 12 * 3600, Day);
const LogRecord BetaStart = Entry("BETA", "Start time", 10 * 3600, Day);
const LogRecord BetaStop = Entry("BETA", "Stop time", 11 * 3600, Day);
const LogRecord AcmeRunning = Entry("ACME", "Start time", 13 * 3600, Day);
const LogRecord AcmeLunchStop = Entry("ACME", "Stop time", 12 * 3600 + 1800, Day);
const LogRecord AcmeLaterStart = Entry("ACME", "Start time", 13 * 3600 + 900, Day);
const LogRecord AcmeAwayStart = Entry("ACME", "Start time", 7 * 3600, Day);
const LogRecord AcmeAwayStop = Entry("ACME", "Stop time", 8 * 3600, Day);

LogRecordChange Replace(const LogRecord& old, const LogRecord& replacement) { return {true, true, old, replacement}; }
LogRecordChange Remove(const LogRecord& old) { return {true, false, old, LogRecord{}}; }
LogRecordChange Add(const LogRecord& record) { return {false, true, LogRecord{}, record}; }

using Disk = std::vector<std::optional<Bytes>>;

void ExpectNoWorkFiles() {
    for (const char* path : WorkPaths) EXPECT_FALSE(HostFileExists(path)) << path;
}

class LogChangeTest : public ::testing::Test {
protected:
    void SetUp() override { Reboot(); }

    void Reboot() {
        HostReset();
        BuildFileNames();
        CurrentStatus = StatusRecord{};
        ClientCount = 0;
    }

    // Acme running since 13:00 after a morning period, Beta's period between.
    void WriteAcmeAndBeta() {
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, log);
        HostWriteFile(StatusPath, BytesOf(status));
        HostWriteFile(OldNamesPath, NameRecord("Zed"));
        HostWriteFile(OldLogPath, BytesOf(Entry("ZED", "Stop time", 5, 6)));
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

    static void Restore(const Disk& disk) {
        for (size_t f = 0; f < disk.size(); ++f) {
            fs::remove(HostPath(AllPaths[f]));
            if (disk[f]) HostWriteFile(AllPaths[f], *disk[f]);
        }
    }

    ChangeOutcome Change(const LogEdit& edit, bool moveStatus = false, const StatusRecord& after = StatusRecord{}) {
        return ChangeClientLog(Name("Acme"), edit, moveStatus, after);
    }

    Bytes names = NameRecord("Acme") + NameRecord("Beta");
    Bytes log = BytesOf(AcmeStart) + BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeStop) + BytesOf(AcmeRunning);
    StatusRecord status = Status("Acme", 1, 13 * 3600, Day);
};

TEST_F(LogChangeTest, EachEditLeavesTheOtherRecordsWholeAndInOrder) {
    const struct {
        const char* what;
        LogEdit edit;
        Bytes log;
    } cases[] = {
        {"a stop moved", {1, {Replace(AcmeStop, AcmeLunchStop)}},
         BytesOf(AcmeStart) + BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeLunchStop) + BytesOf(AcmeRunning)},
        {"a period deleted", {2, {Remove(AcmeStart), Remove(AcmeStop)}},
         BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeRunning)},
        {"a period added", {2, {Add(AcmeAwayStart), Add(AcmeAwayStop)}},
         log + BytesOf(AcmeAwayStart) + BytesOf(AcmeAwayStop)},
        {"a period's both ends moved", {2, {Replace(AcmeStart, AcmeAwayStart), Replace(AcmeStop, AcmeAwayStop)}},
         BytesOf(AcmeAwayStart) + BytesOf(BetaStart) + BytesOf(BetaStop) + BytesOf(AcmeAwayStop) + BytesOf(AcmeRunning)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        WriteAcmeAndBeta();
        ChangeOutcome outcome = Change(c.edit);
        EXPECT_EQ(outcome.result, ChangeResult::Made);
        EXPECT_EQ(HostReadFile(LogPath), c.log);
        EXPECT_EQ(HostReadFile(NamesPath), names);
        EXPECT_EQ(HostReadFile(OldLogPath), log);
        EXPECT_EQ(HostReadFile(OldNamesPath), names);
        EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
        ExpectNoWorkFiles();
        ChangeRecord change;
        ASSERT_TRUE(ReadChangeRecord(change));
        EXPECT_EQ(change.kind, uint8_t(ChangeKind::Modification));
        EXPECT_EQ(change.log.size, c.log.size());
        EXPECT_EQ(change.names.size, names.size());
        EXPECT_TRUE(change.clientName.Equals("Acme"));
    }
}

TEST_F(LogChangeTest, MovingTheRunningStartMovesTheStatusToo) {
    WriteAcmeAndBeta();
    StatusRecord after = status;
    after.eventTime = AcmeLaterStart.eventTime;
    EXPECT_EQ(Change({1, {Replace(AcmeRunning, AcmeLaterStart)}}, true, after).result, ChangeResult::Made);
    EXPECT_EQ(HostReadFile(StatusPath), BytesOf(after));
    EXPECT_EQ(CurrentStatus.eventTime, AcmeLaterStart.eventTime);
}

TEST_F(LogChangeTest, ARecordNoLongerInTheLogChangesNothing) {
    WriteAcmeAndBeta();
    Disk before = Snapshot();
    ChangeOutcome outcome = Change({2, {Replace(AcmeStop, AcmeLunchStop), Remove(AcmeAwayStart)}});
    EXPECT_EQ(outcome.result, ChangeResult::Unchanged);
    EXPECT_EQ(outcome.fault, ChangeFault::RecordGone);
    EXPECT_EQ(Snapshot(), before);
}

// Every file operation of a change failing in turn, after an earlier change: the change is
// made, or the log, the names and the status stay as they were with no work file left; and a
// change that stops before the backups of the earlier one go leaves that one's Undo working.
TEST_F(LogChangeTest, AnyOperationFailingLeavesTheOldLogAndTheLastUndo) {
    StatusRecord after = status;
    after.eventTime = AcmeLaterStart.eventTime;
    const LogEdit edit = {1, {Replace(AcmeRunning, AcmeLaterStart)}};
    WriteAcmeAndBeta();
    ASSERT_EQ(Change({1, {Replace(AcmeStop, AcmeLunchStop)}}).result, ChangeResult::Made);
    const Bytes firstLog = HostReadFile(LogPath);
    const Disk ready = Snapshot();
    int before = HostFileOperationCount();
    ASSERT_EQ(Change(edit, true, after).result, ChangeResult::Made);
    const int operations = HostFileOperationCount() - before;
    const Bytes secondLog = HostReadFile(LogPath);
    int made = 0, unchanged = 0;
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        Reboot();
        Restore(ready);
        LoadMemory();
        HostFailFileOperation(n, DosError::AccessDenied);
        ChangeOutcome outcome = Change(edit, true, after);
        ExpectNoWorkFiles();
        if (outcome.stray.left) {
            // The journal could not become the change record: it stays, and the next pop-up
            // finishes that.
            EXPECT_EQ(outcome.result, ChangeResult::Made);
            EXPECT_EQ(outcome.stray.file, DataFile::NewChange);
            EXPECT_EQ(RecoverInterruptedChange().result, RecoveryResult::Finished);
        }
        EXPECT_FALSE(HostFileExists(JournalPath));
        EXPECT_EQ(HostReadFile(NamesPath), names);
        if (outcome.result == ChangeResult::Made) {
            // An operation the change could do without: a size or a free-space figure.
            ++made;
            EXPECT_EQ(HostReadFile(LogPath), secondLog);
            EXPECT_EQ(HostReadFile(StatusPath), BytesOf(after));
            continue;
        }
        ++unchanged;
        EXPECT_EQ(outcome.result, ChangeResult::Unchanged);
        EXPECT_NE(outcome.fault, ChangeFault::None);
        EXPECT_EQ(HostReadFile(LogPath), firstLog);
        EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
        EXPECT_EQ(CurrentStatus.eventTime, status.eventTime);
        const bool beforeBackupsGo = outcome.fault == ChangeFault::ReadLog || outcome.fault == ChangeFault::ReadNames ||
                                     outcome.fault == ChangeFault::WorkFile || outcome.fault == ChangeFault::InTheWay;
        if (beforeBackupsGo) {
            ChangeRecord change;
            EXPECT_EQ(UndoableChange(change), ChangeFault::None);
        }
    }
    EXPECT_GT(unchanged, 10);
    EXPECT_LT(made, unchanged);
}

// FNV-1a over the bytes, byte by byte: the fingerprint records of layout 2 and earlier hold.
FileFingerprint ByteByByte(const Bytes& bytes) {
    FileFingerprint fingerprint{uint32_t(bytes.size()), 2166136261u};
    for (uint8_t b : bytes) fingerprint.sum = (fingerprint.sum ^ b) * 16777619u;
    return fingerprint;
}

// The word sums of this version's records, from their definition: little-endian 32-bit words,
// the last filled up with zeros, their sum and the sum of the running sums.
FileFingerprint WordByWord(const Bytes& bytes) {
    uint32_t sum = 0, sumOfSums = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) word |= uint32_t(bytes[i + k]) << (8 * k);
        sum += word;
        sumOfSums += sum;
    }
    return FileFingerprint{uint32_t(bytes.size()), sumOfSums ^ (sum << 16 | sum >> 16)};
}

// The change on record in this version's layout, in layout 2 (FNV-1a fingerprints) or in the
// 130 bytes an earlier version wrote (FNV-1a too): each undoes its change.
TEST_F(LogChangeTest, UndoPutsBackTheFilesAsTheChangeFoundThem) {
    enum class Form { Present, Layout2, Earlier };
    for (Form form : {Form::Present, Form::Layout2, Form::Earlier}) {
        SCOPED_TRACE(form == Form::Present ? "this version's record" : form == Form::Layout2 ? "layout 2" : "an earlier version's record");
        Reboot();
        StatusRecord after = status;
        after.eventTime = AcmeLaterStart.eventTime;
        WriteAcmeAndBeta();
        ASSERT_EQ(Change({1, {Replace(AcmeRunning, AcmeLaterStart)}}, true, after).result, ChangeResult::Made);
        ChangeRecord now;
        ASSERT_TRUE(ReadChangeRecord(now));
        EXPECT_EQ(now.layout, ChangeLayout);
        EXPECT_EQ(now.log, WordByWord(HostReadFile(LogPath)));
        if (form != Form::Present) {
            // As the version before wrote it: every fingerprint by FNV-1a.
            now.names = ByteByByte(HostReadFile(NamesPath));
            now.log = ByteByByte(HostReadFile(LogPath));
            now.namesBefore = ByteByByte(HostReadFile(OldNamesPath));
            now.logBefore = ByteByByte(HostReadFile(OldLogPath));
        }
        if (form == Form::Layout2) {
            now.layout = Fnv1aChangeLayout;
            ASSERT_EQ(WriteChangeRecord(DataFile::LastChange, now), 0);
            ChangeRecord read;
            ASSERT_TRUE(ReadChangeRecord(read));
            EXPECT_EQ(read.layout, Fnv1aChangeLayout);
        }
        if (form == Form::Earlier) {
            EarlierChangeRecord earlier = {now.kind,          now.statusChanged, now.clientName,   now.time, now.date,
                                           now.names,         now.log,           now.statusBefore, now.statusAfter};
            HostWriteFile(ChangePath, BytesOf(earlier));
        }
        ChangeRecord change;
        ASSERT_EQ(UndoableChange(change), ChangeFault::None);
        EXPECT_EQ(change.kind, uint8_t(ChangeKind::Modification));
        EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(NamesPath), names);
        EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
        EXPECT_EQ(CurrentStatus.eventTime, status.eventTime);
        for (const char* path : {WorkPaths[0], WorkPaths[1], OldNamesPath, OldLogPath, ChangePath, JournalPath})
            EXPECT_FALSE(HostFileExists(path)) << path;
        // An Undo cannot be undone.
        EXPECT_EQ(UndoLastChange().fault, ChangeFault::NothingToUndo);
    }
}

// A record of the old layout whose fingerprints were summed the new way (or the other way
// round) does not match the files: its sums are read as its layout says.
TEST_F(LogChangeTest, AFingerprintIsReadAsItsRecordsLayoutSays) {
    WriteAcmeAndBeta();
    ASSERT_EQ(Change({1, {Replace(AcmeRunning, AcmeLaterStart)}}).result, ChangeResult::Made);
    ChangeRecord now;
    ASSERT_TRUE(ReadChangeRecord(now));
    now.layout = Fnv1aChangeLayout;
    ASSERT_EQ(WriteChangeRecord(DataFile::LastChange, now), 0);
    ChangeRecord change;
    EXPECT_EQ(UndoableChange(change), ChangeFault::FilesChanged);
}

TEST_F(LogChangeTest, UndoingTheDeletionOfTheCurrentClientPutsBackItsStatus) {
    WriteAcmeAndBeta();
    ASSERT_EQ(DeleteClientNamed(Name("Acme")).result, ChangeResult::Made);
    ASSERT_TRUE(CurrentStatus.clientName.Equals("None"));
    ChangeRecord change;
    ASSERT_EQ(UndoableChange(change), ChangeFault::None);
    EXPECT_EQ(change.kind, uint8_t(ChangeKind::Deletion));
    EXPECT_TRUE(change.clientName.Equals("Acme"));
    EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
    EXPECT_EQ(HostReadFile(LogPath), log);
    EXPECT_EQ(HostReadFile(NamesPath), names);
    EXPECT_EQ(HostReadFile(StatusPath), BytesOf(status));
    EXPECT_EQ(ClientCount, 2);
}

// A Start or Stop since the change, or a change of the names, leaves nothing to undo: putting
// the old log back would lose them.
TEST_F(LogChangeTest, UndoRefusesOnceTheFilesHaveChangedSince) {
    const struct {
        const char* what;
        const char* path;
    } cases[] = {{"the log grew", LogPath}, {"a name was added", NamesPath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reboot();
        WriteAcmeAndBeta();
        ASSERT_EQ(Change({1, {Replace(AcmeStop, AcmeLunchStop)}}).result, ChangeResult::Made);
        HostWriteFile(c.path, HostReadFile(c.path) + Bytes(c.path == LogPath ? 45 : 28, 'x'));
        Disk before = Snapshot();
        EXPECT_EQ(UndoLastChange().fault, ChangeFault::FilesChanged);
        EXPECT_EQ(Snapshot(), before);
    }
    Reboot();
    WriteAcmeAndBeta();
    EXPECT_EQ(UndoLastChange().fault, ChangeFault::NothingToUndo);
}

TEST_F(LogChangeTest, AnUndoOperationFailingLeavesTheFilesForOneMoreTry) {
    WriteAcmeAndBeta();
    ASSERT_EQ(Change({1, {Replace(AcmeStop, AcmeLunchStop)}}).result, ChangeResult::Made);
    const Disk changed = Snapshot();
    const Bytes changedLog = HostReadFile(LogPath);
    int before = HostFileOperationCount();
    ASSERT_EQ(UndoLastChange().result, ChangeResult::Made);
    const int operations = HostFileOperationCount() - before;
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        Reboot();
        Restore(changed);
        LoadMemory();
        HostFailFileOperation(n, DosError::AccessDenied);
        ChangeOutcome outcome = UndoLastChange();
        if (outcome.result == ChangeResult::Unchanged) {
            EXPECT_EQ(HostReadFile(LogPath), changedLog);
            EXPECT_EQ(HostReadFile(NamesPath), names);
            continue;
        }
        RecoverInterruptedChange();
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(NamesPath), names);
        ExpectNoWorkFiles();
    }
}
}  // namespace

namespace {
// A long log asks its hook every 512 records and once more before the first rename; a hook
// that says stop at any of these calls leaves the log as it was.
TEST_F(LogChangeTest, AProgressHookThatSaysStopCancelsBeforeTheRenames) {
    static std::vector<uint32_t> calls;
    static size_t stopAt;
    auto hook = [](uint32_t done, uint32_t total) {
        EXPECT_EQ(total, 2501u);
        calls.push_back(done);
        return calls.size() != stopAt;
    };
    Bytes longLog = log;
    for (int i = 0; i < 2496; ++i) longLog = longLog + BytesOf(Entry("ZED", "Start time", i, Day));
    for (size_t stop : {size_t(0), size_t(1), size_t(4), size_t(5)}) {
        SCOPED_TRACE(stop);
        Reboot();
        WriteAcmeAndBeta();
        HostWriteFile(LogPath, longLog);
        calls.clear();
        stopAt = stop;
        ChangeOutcome outcome = ChangeClientLog(Name("Acme"), {1, {Replace(AcmeStop, AcmeLunchStop)}}, false,
                                                  StatusRecord{}, hook);
        if (stop == 0) {
            EXPECT_EQ(outcome.result, ChangeResult::Made);
            EXPECT_EQ(calls, (std::vector<uint32_t>{512, 1024, 1536, 2048, 2501}));
            continue;
        }
        EXPECT_EQ(outcome.result, ChangeResult::Unchanged);
        EXPECT_EQ(outcome.fault, ChangeFault::Cancelled);
        EXPECT_EQ(HostReadFile(LogPath), longLog);
        ExpectNoWorkFiles();
        EXPECT_FALSE(HostFileExists(JournalPath));
        // The backups of the change before are kept, for its Undo.
        EXPECT_EQ(HostReadFile(OldNamesPath), NameRecord("Zed"));
        EXPECT_EQ(HostReadFile(OldLogPath), BytesOf(Entry("ZED", "Stop time", 5, 6)));
    }
}
}  // namespace

namespace {
TEST_F(LogChangeTest, EitherFingerprintSumTakenInPiecesOfAnyLengthIsTheSumOfTheWhole) {
    Bytes bytes;
    for (int i = 0; i < 1001; ++i) bytes.push_back(uint8_t(i * 7 + i / 3));
    for (FingerprintKind kind : {FingerprintKind::Fnv1a, FingerprintKind::WordSums}) {
        const FileFingerprint whole = kind == FingerprintKind::Fnv1a ? ByteByByte(bytes) : WordByWord(bytes);
        EXPECT_EQ(FingerprintOfBytes(kind, bytes.data(), uint16_t(bytes.size())), whole);
        for (size_t piece : {1u, 3u, 45u, 64u}) {
            FingerprintSum sum = BeginFingerprint(kind);
            for (size_t at = 0; at < bytes.size(); at += piece)
                AddToFingerprint(sum, bytes.data() + at, uint16_t(std::min(piece, bytes.size() - at)));
            EXPECT_EQ(FinishFingerprint(sum), whole) << piece;
        }
    }
    // A block's word sums carried on from a fingerprint at a word's end, but not from one in
    // the middle of a word.
    FingerprintSum sum = BeginFingerprint(FingerprintKind::WordSums);
    AddToFingerprint(sum, bytes.data(), 400);
    Reboot();
    FarPtr block = HeapAlloc(600);
    ASSERT_FALSE(IsNil(block));
    FarCopyOut(block, bytes.data() + 400, 600);
    ASSERT_TRUE(AddWordSums(sum, FarBlockWordSums(block, 150)));
    AddToFingerprint(sum, bytes.data() + 1000, 1);
    EXPECT_EQ(FinishFingerprint(sum), WordByWord(bytes));
    EXPECT_FALSE(AddWordSums(sum, FarBlockWordSums(block, 150)));
    EXPECT_EQ(FinishFingerprint(sum), WordByWord(bytes));
}

TEST_F(LogChangeTest, ALongLogMovesInBlocksWithItsEditsAndTheFingerprintsOfEveryByte) {
    // 3,000 records, more than four blocks of 728, the edited ones at a block's end and the
    // next block's start or alone in a block, whole blocks before and after them, a partial
    // record at the end; with a heap block and with none.
    std::vector<LogRecord> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(Entry(i % 3 ? "ACME" : "BETA", i % 2 ? "Stop time" : "Start time", i * 17 % 86400, Day + i / 50));
    const Bytes tail = {1, 2, 3};
    Bytes logBytes;
    for (const LogRecord& r : records) logBytes = logBytes + BytesOf(r);
    logBytes = logBytes + tail;
    const LogRecord moved = Entry("ACME", "Stop time", 999, Day);
    const LogRecord added = Entry("ACME", "Start time", 5, Day + 80);
    struct Case {
        const char* what;
        size_t removed, replaced;   // records.size() for none
    };
    const Case cases[] = {{"a record removed at a block's end, the next one replaced", 727, 728},
                          {"one record replaced in the middle", records.size(), 1500}};
    for (const Case& c : cases) {
        for (bool heapFull : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (heapFull ? ", no heap block" : ", a heap block"));
            Reboot();
            HostWriteFile(NamesPath, names);
            HostWriteFile(LogPath, logBytes);
            HostWriteFile(StatusPath, BytesOf(status));
            LoadMemory();
            uint32_t free = HeapLargestFree();
            FarPtr filler = heapFull ? HeapAlloc(free - 2000) : NilFar();
            LogEdit edit{1, {Replace(records[c.replaced], moved)}};
            if (c.removed < records.size()) edit = LogEdit{2, {Remove(records[c.removed]), Replace(records[c.replaced], moved)}};
            ASSERT_EQ(Change(edit).result, ChangeResult::Made);
            Bytes expected;
            for (size_t i = 0; i < records.size(); ++i)
                if (i != c.removed) expected = expected + BytesOf(i == c.replaced ? moved : records[i]);
            EXPECT_EQ(HostReadFile(LogPath), expected) << "the partial record at the end is left out";
            EXPECT_EQ(HostReadFile(OldLogPath), logBytes);
            ChangeRecord change;
            ASSERT_TRUE(ReadChangeRecord(change));
            EXPECT_EQ(change.layout, ChangeLayout);
            EXPECT_EQ(change.log, WordByWord(expected));
            EXPECT_EQ(change.logBefore, WordByWord(logBytes));
            EXPECT_EQ(change.names, WordByWord(names));
            ASSERT_EQ(UndoableChange(change), ChangeFault::None);
            // And one record more at the end, on the log just written.
            ASSERT_EQ(Change({1, {Add(added)}}).result, ChangeResult::Made);
            EXPECT_EQ(HostReadFile(LogPath), expected + BytesOf(added));
            ASSERT_TRUE(ReadChangeRecord(change));
            EXPECT_EQ(change.log, WordByWord(expected + BytesOf(added)));
            EXPECT_EQ(change.logBefore, WordByWord(expected));
            EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
            EXPECT_EQ(HostReadFile(LogPath), expected);
            if (heapFull) HeapFree(filler, free - 2000);
            EXPECT_EQ(HeapLargestFree(), free) << "the block is given back";
        }
    }
}

}  // namespace
