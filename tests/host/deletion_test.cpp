// Deleting a client: which records go, the backups, the status reset, and every file
// operation of a deletion failing in turn.
#include <gtest/gtest.h>
#include "message_recorder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/keyboard.h"
#include "platform/kit/kit_start.h"
#include "commands/change_messages.h"
#include "records/change_recovery.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/status_file.h"
#include "tests/host/file_bytes.h"

namespace {
const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const NewLogPath = "C:\\CLIENTD.DEL";
const char* const NewNamesPath = "C:\\CLIENTC.DEL";
const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
const char* const OldLogPath = "C:\\OLDCLNT.TBD";

// A string field: the length byte, the text, then filler that a copy must keep as it is.
void PutString(Bytes& bytes, const std::string& s, size_t capacity, int lengthByte = -1) {
    bytes.push_back(uint8_t(lengthByte < 0 ? int(s.size()) : lengthByte));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(0xE0 + i % 16));
}

void PutLittleEndian(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

Bytes NameRecord(const std::string& name, uint16_t entryFlag = 1, int lengthByte = -1) {
    Bytes bytes;
    PutString(bytes, name, 25, lengthByte);
    PutLittleEndian(bytes, entryFlag, 2);
    return bytes;
}

Bytes LogEntry(const std::string& name, const std::string& label, int32_t time, int32_t date, int lengthByte = -1) {
    Bytes bytes;
    PutString(bytes, name, 25, lengthByte);
    PutString(bytes, label, 10);
    PutLittleEndian(bytes, uint32_t(time), 4);
    PutLittleEndian(bytes, uint32_t(date), 4);
    return bytes;
}

Bytes StatusBytes(const std::string& name, uint8_t running, int32_t time = 30000, int32_t date = 155000) {
    Bytes bytes;
    PutLittleEndian(bytes, 0x0B15, 2);   // a hot key of the user's own
    PutString(bytes, name, 25);
    PutLittleEndian(bytes, uint32_t(time), 4);
    PutLittleEndian(bytes, uint32_t(date), 4);
    bytes.push_back(running);
    PutLittleEndian(bytes, 0x1234, 2);   // Reserved, carried through
    return bytes;
}

// What a pop-up has in memory once it has read the status file.
void LoadStatus() {
    CurrentStatus = StatusRecord{};
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
}

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}


using Messages = std::vector<std::string>;

class DeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        BuildFileNames();
        messages.Install();
        ClientCount = 0;
    }

    // Three clients, Acme typed in several forms over the years; Beta is current and running.
    void WriteClients() {
        names = NameRecord("Acme") + NameRecord("Beta", 7) + NameRecord("Gamma");
        log = LogEntry("ACME", "Start time", 100, 155000) + LogEntry("BETA", "Start time", 200, 155000) +
              LogEntry(" ACME ", "Stop time", 300, 155000) + LogEntry("GAMMA", "Start time", 400, 155001) +
              LogEntry("ACME\t", "Start time", 500, 155002) + LogEntry("BETA", "Stop time", 600, 155002);
        namesAfter = NameRecord("Beta", 7) + NameRecord("Gamma");
        logAfter = LogEntry("BETA", "Start time", 200, 155000) + LogEntry("GAMMA", "Start time", 400, 155001) +
                   LogEntry("BETA", "Stop time", 600, 155002);
        status = StatusBytes("Beta", 1);
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, log);
        HostWriteFile(StatusPath, status);
        LoadStatus();
        ClientCount = 3;
    }

    void ExpectNoWorkFiles() {
        EXPECT_FALSE(HostFileExists(NewLogPath));
        EXPECT_FALSE(HostFileExists(NewNamesPath));
    }

    void ExpectDeleted() {
        EXPECT_EQ(HostReadFile(NamesPath), namesAfter);
        EXPECT_EQ(HostReadFile(LogPath), logAfter);
        EXPECT_EQ(HostReadFile(OldNamesPath), names);
        EXPECT_EQ(HostReadFile(OldLogPath), log);
        ExpectNoWorkFiles();
    }

    void ExpectUnchanged() {
        EXPECT_EQ(HostReadFile(NamesPath), names);
        EXPECT_EQ(HostReadFile(LogPath), log);
        EXPECT_EQ(HostReadFile(StatusPath), status);
        ExpectNoWorkFiles();
    }

    MessageRecorder messages;
    Bytes names, log, status, namesAfter, logAfter;
};

TEST_F(DeletionTest, EveryFormOfTheNameGoesAndTheRestStaysByteForByte) {
    WriteClients();
    EXPECT_EQ(DeleteClientWithMessages(Name("  aCmE ")), ChangeResult::Made);
    ExpectDeleted();
    EXPECT_EQ(HostReadFile(StatusPath), status);   // Beta is current: untouched
    EXPECT_EQ(ClientCount, 2);
    EXPECT_EQ(messages.texts, Messages{});
}

TEST_F(DeletionTest, DamagedRecordsAreCopiedAsTheyAreAndAHalfWrittenLastRecordIsDropped) {
    // A length byte over the capacity counts as the whole 25 characters.
    Bytes longName = NameRecord("ACMEACMEACMEACMEACMEACMEA", 1, 200);
    Bytes longEntry = LogEntry("BETABETABETABETABETABETAB", "Start time", 1, 2, 99);
    names = NameRecord("Acme") + longName + NameRecord("Beta");
    log = LogEntry("ACME", "Start time", 1, 2) + longEntry + LogEntry("BETA", "Stop time", 3, 4);
    Bytes partial(log.end() - 20, log.end());
    HostWriteFile(NamesPath, names);
    HostWriteFile(LogPath, log + partial);
    ClientCount = 3;

    EXPECT_EQ(DeleteClientWithMessages(Name("Beta")), ChangeResult::Made);
    EXPECT_EQ(HostReadFile(NamesPath), NameRecord("Acme") + longName);
    EXPECT_EQ(HostReadFile(LogPath), LogEntry("ACME", "Start time", 1, 2) + longEntry);
    EXPECT_EQ(HostReadFile(OldLogPath), log + partial);
    EXPECT_EQ(ClientCount, 2);
}

TEST_F(DeletionTest, TheCurrentRunningClientIsStoppedWithoutALogRecord) {
    WriteClients();
    status = StatusBytes(" acme", 1);
    HostWriteFile(StatusPath, status);
    LoadStatus();
    HostSetClock(2026, 12, 23, 9, 30, 15);

    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Made);
    ExpectDeleted();   // and so no "Stop time" in the log
    Bytes reset = StatusBytes("None", 0, 9 * 3600 + 30 * 60 + 15, Today());
    // The unused bytes of the name are zero, as in every status record the program makes.
    std::fill(reset.begin() + 2 + 1 + 4, reset.begin() + 2 + 26, 0);
    EXPECT_EQ(HostReadFile(StatusPath), reset);
    EXPECT_TRUE(CurrentStatus.clientName.Equals("None"));
    EXPECT_EQ(CurrentStatus.running, 0);
    EXPECT_EQ(messages.texts, Messages{});
}

TEST_F(DeletionTest, TheOnlyClientLeavesEmptyFiles) {
    names = NameRecord("Acme");
    log = LogEntry("ACME", "Start time", 1, 2) + LogEntry("ACME", "Stop time", 3, 4);
    HostWriteFile(NamesPath, names);
    HostWriteFile(LogPath, log);
    ClientCount = 1;
    EXPECT_EQ(DeleteClientWithMessages(Name("acme")), ChangeResult::Made);
    EXPECT_TRUE(HostFileExists(NamesPath));
    EXPECT_TRUE(HostFileExists(LogPath));
    EXPECT_EQ(HostReadFile(NamesPath), Bytes{});
    EXPECT_EQ(HostReadFile(LogPath), Bytes{});
    EXPECT_EQ(ClientCount, 0);
}

TEST_F(DeletionTest, ASecondDeletionReplacesTheBackupsOfTheFirst) {
    WriteClients();
    ASSERT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Made);
    EXPECT_EQ(DeleteClientWithMessages(Name("GAMMA")), ChangeResult::Made);
    EXPECT_EQ(HostReadFile(NamesPath), NameRecord("Beta", 7));
    EXPECT_EQ(HostReadFile(LogPath), LogEntry("BETA", "Start time", 200, 155000) + LogEntry("BETA", "Stop time", 600, 155002));
    EXPECT_EQ(HostReadFile(OldNamesPath), namesAfter);
    EXPECT_EQ(HostReadFile(OldLogPath), logAfter);
    ExpectNoWorkFiles();
    EXPECT_EQ(ClientCount, 1);
    EXPECT_EQ(messages.texts, Messages{});
}

TEST_F(DeletionTest, ABlankChoiceDeletesNothingAndTouchesNoFile) {
    WriteClients();
    int before = HostFileOperationCount();
    EXPECT_EQ(DeleteClientWithMessages(Name(" \t ")), ChangeResult::Unchanged);
    EXPECT_EQ(HostFileOperationCount(), before);
    ExpectUnchanged();
}

// Situations made with real files, not injected faults: each ends the command with its
// message and leaves the data files and the status as they were.
TEST_F(DeletionTest, FilesThatCannotBeUsedStopTheDeletionWithTheirMessage) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"no log yet", [] { fs::remove(HostPath(LogPath)); }, "Error reading Client.TBD file"},
        {"no client-name file", [] { fs::remove(HostPath(NamesPath)); }, "Error reading Client.TBP file"},
        {"Clientd.del is a directory", [] { fs::create_directory(HostPath(NewLogPath)); },
         "Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)"},
        {"Clientc.del is a directory", [] { fs::create_directory(HostPath(NewNamesPath)); },
         "Clientc.del is in the way: delete it by hand (ATTRIB -R, then DEL)"},
        {"an old backup is read-only",
         [] {
             HostWriteFile(OldNamesPath, NameRecord("Old"));
             HostSetKernel(HostKernel::Real);   // DOSBox keeps no read-only attribute
             ASSERT_EQ(FileSetAttributes("C:\\OLDCLNT.TBP", FileAttribute::ReadOnly), 0);
         },
         "Client not deleted: can't replace Oldclnt.tbp, error: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostReset();
        KitStartUp();
        BuildFileNames();
        messages.Install();
        WriteClients();
        c.arrange();
        Bytes namesNow = HostReadFile(NamesPath), logNow = HostReadFile(LogPath);
        EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Unchanged);
        EXPECT_EQ(messages.texts, Messages{c.message});
        EXPECT_EQ(HostReadFile(NamesPath), namesNow);
        EXPECT_EQ(HostReadFile(LogPath), logNow);
        EXPECT_EQ(HostReadFile(StatusPath), status);
        EXPECT_FALSE(HostFileExists(OldLogPath));
        EXPECT_FALSE(HostFileExists(NewLogPath));
        EXPECT_FALSE(HostFileExists(NewNamesPath));
        EXPECT_EQ(ClientCount, 3);
    }
}

// The deletion of Acme from two clients, Beta current, operation by operation. Any one of
// them failing leaves either the old files or the new ones, never a mix, never a work file,
// and says why; a size that cannot be had only makes the room check pass.
struct Step {
    const char* operation;
    const char* message;   // when this operation fails; nullptr: the deletion is made all the same
};
constexpr const char* InTheWay = "Clientc.del is in the way: delete it by hand (ATTRIB -R, then DEL)";
constexpr const char* ReadLog = "Error reading Client.TBD file";
constexpr const char* WorkFile = "Error reading Client.DEL file";
const Step AcmeDeletion[] = {
    {"look for Clientc.del", InTheWay},
    {"look for Clientd.del", "Clientd.del is in the way: delete it by hand (ATTRIB -R, then DEL)"},
    {"look for Newclnt.tbc", "Newclnt.tbc is in the way: delete it by hand (ATTRIB -R, then DEL)"},
    {"look for Client.tbd", ReadLog},
    {"open Client.tbd for its size", nullptr},
    {"seek to its end", nullptr},
    {"seek back", nullptr},
    {"close it", nullptr},
    {"open Client.tbp for its size", nullptr},
    {"seek to its end", nullptr},
    {"seek back", nullptr},
    {"close it", nullptr},
    {"open Client.tbd", ReadLog},
    {"create Clientd.del", WorkFile},
    {"read ACME", ReadLog},
    {"read BETA", ReadLog},
    {"write BETA", WorkFile},
    {"read the end", ReadLog},
    {"close Clientd.del", WorkFile},
    {"close Client.tbd", ReadLog},
    {"open Clientd.del to read it back", WorkFile},
    {"read it", WorkFile},
    {"read its end", WorkFile},
    {"close it", WorkFile},
    {"open Client.tbp", "Error reading Client.TBP file"},
    {"create Clientc.del", WorkFile},
    {"read Acme", WorkFile},
    {"read Beta", WorkFile},
    {"write Beta", WorkFile},
    {"read the end", WorkFile},
    {"close Clientc.del", WorkFile},
    {"close Client.tbp", WorkFile},
    {"open Clientc.del to read it back", WorkFile},
    {"read it", WorkFile},
    {"read its end", WorkFile},
    {"close it", WorkFile},
    {"remove Oldclnt.tbd", "Client not deleted: can't replace Oldclnt.tbd, error: 5"},
    {"remove Oldclnt.tbp", "Client not deleted: can't replace Oldclnt.tbp, error: 5"},
    {"remove Oldclnt.tbc", "Client not deleted: can't replace Oldclnt.tbc, error: 5"},
    {"create Newclnt.tbc", "Client not deleted: can't write Newclnt.tbc, error: 5"},
    {"write Newclnt.tbc", "Client not deleted: can't write Newclnt.tbc, error: 5"},
    {"close Newclnt.tbc", "Client not deleted: can't write Newclnt.tbc, error: 5"},
    {"look for Client.tbp", "Client not deleted: can't look for Client.tbp, error: 5"},
    {"look for Client.tbd", "Client not deleted: can't look for Client.tbd, error: 5"},
    {"look for Clientc.del", "Client not deleted: can't look for Clientc.del, error: 5"},
    {"look for Clientd.del", "Client not deleted: can't look for Clientd.del, error: 5"},
    {"look for Oldclnt.tbp", "Client not deleted: can't look for Oldclnt.tbp, error: 5"},
    {"look for Oldclnt.tbd", "Client not deleted: can't look for Oldclnt.tbd, error: 5"},
    {"rename Client.tbp", "Client not deleted: can't rename Client.tbp, error: 5"},
    {"rename Client.tbd", "Client not deleted: can't rename Client.tbd, error: 5"},
    {"rename Clientc.del", "Client not deleted: can't rename Clientc.del, error: 5"},
    {"rename Clientd.del", "Client not deleted: can't rename Clientd.del, error: 5"},
};
// Then the journal becomes Oldclnt.tbc, and the work files, gone already, are removed: a
// failure there is Sweep's last test.
constexpr int AcmeDeletionSteps = sizeof AcmeDeletion / sizeof AcmeDeletion[0];

class DeletionFaultTest : public DeletionTest {
protected:
    // With backups of an earlier deletion present, which the deletion has to replace.
    void WriteTwoClients(const char* current) {
        names = NameRecord("Acme") + NameRecord("Beta");
        log = LogEntry("ACME", "Start time", 1, 2) + LogEntry("BETA", "Start time", 3, 4);
        namesAfter = NameRecord("Beta");
        logAfter = LogEntry("BETA", "Start time", 3, 4);
        status = StatusBytes(current, 1);
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, log);
        HostWriteFile(StatusPath, status);
        HostWriteFile(OldNamesPath, NameRecord("Zed"));
        HostWriteFile(OldLogPath, LogEntry("ZED", "Stop time", 5, 6));
        LoadStatus();
        ClientCount = 2;
    }

    ChangeResult DeleteAcmeFailing(int operation, const char* current) {
        HostReset();
        KitStartUp();
        BuildFileNames();
        messages.Install();
        WriteTwoClients(current);
        HostFailFileOperation(operation, DosError::AccessDenied);
        return DeleteClientWithMessages(Name("Acme"));
    }
};

TEST_F(DeletionFaultTest, TheSweepCoversEveryOperation) {
    WriteTwoClients("Beta");
    int before = HostFileOperationCount();
    ASSERT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Made);
    // The journal's rename and the removal of the two work files follow the steps.
    EXPECT_EQ(HostFileOperationCount() - before, AcmeDeletionSteps + 3);
}

TEST_F(DeletionFaultTest, AnyOperationFailingLeavesTheOldFilesWholeWithItsMessage) {
    for (int n = 1; n <= AcmeDeletionSteps; ++n) {
        SCOPED_TRACE(AcmeDeletion[n - 1].operation);
        const char* message = AcmeDeletion[n - 1].message;
        EXPECT_EQ(DeleteAcmeFailing(n, "Beta"), message == nullptr ? ChangeResult::Made : ChangeResult::Unchanged);
        if (message == nullptr) {
            EXPECT_EQ(HostReadFile(NamesPath), namesAfter);
            EXPECT_EQ(HostReadFile(LogPath), logAfter);
            EXPECT_TRUE(messages.texts.empty());
            continue;
        }
        ExpectUnchanged();
        EXPECT_EQ(messages.texts, Messages{message});
        EXPECT_EQ(ClientCount, 2);
        // The status in memory is what the file holds.
        EXPECT_TRUE(CurrentStatus.clientName.Equals("Beta"));
    }
}

// The journal that cannot become the change record after the last rename: the deletion is
// made, the journal is named, and the next pop-up's recovery puts it in place.
TEST_F(DeletionFaultTest, AJournalLeftAfterTheRenamesIsNamedAndFinishedLater) {
    EXPECT_EQ(DeleteAcmeFailing(AcmeDeletionSteps + 1, "Beta"), ChangeResult::Made);
    EXPECT_EQ(messages.texts, (Messages{"Can't remove Newclnt.tbc, error: 5",
                                        "Modify, Delete and Undo wait till it is deleted (ATTRIB -R, then DEL)"}));
    EXPECT_EQ(HostReadFile(NamesPath), namesAfter);
    EXPECT_EQ(RecoverInterruptedChange().result, RecoveryResult::Finished);
    EXPECT_FALSE(HostFileExists("C:\\NEWCLNT.TBC"));
    EXPECT_TRUE(HostFileExists("C:\\OLDCLNT.TBC"));
}

// Deleting the current client adds the status rewrite just before the last rename: the status
// file read for its hot key, then written. A status that cannot be reset would go on naming a
// client that is gone, and a later Pause would log it: the deletion is put back instead, with
// the old status in place. The last rename failing puts the old status back with the old files.
TEST_F(DeletionFaultTest, AStatusThatCannotBeResetUndoesTheDeletion) {
    // Read: open, read, close; write: open, write, cut, close; then the last rename.
    int putBack = 0;
    for (int n = AcmeDeletionSteps; n < AcmeDeletionSteps + 8; ++n) {
        SCOPED_TRACE(n);
        ChangeResult result = DeleteAcmeFailing(n, "Acme");
        if (result == ChangeResult::Made) {
            // Only the status's hot key could not be read: the one in memory serves.
            EXPECT_EQ(HostReadFile(LogPath), logAfter);
            EXPECT_TRUE(messages.texts.empty());
            continue;
        }
        ++putBack;
        EXPECT_EQ(result, ChangeResult::Unchanged);
        ExpectUnchanged();
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_TRUE(messages.texts[0] == "Client not deleted: can't write Client.tbr, error: 5" ||
                    messages.texts[0] == "Client not deleted: can't rename Clientd.del, error: 5")
            << messages.texts[0];
        const uint8_t* held = reinterpret_cast<const uint8_t*>(&CurrentStatus);
        EXPECT_EQ(Bytes(held, held + sizeof CurrentStatus), status);
        EXPECT_EQ(ClientCount, 2);
    }
    EXPECT_GE(putBack, 4);
}

// When the reset record is written but its close fails, and putting the old record back fails
// too, the status file may hold the reset record: it names no client, so no later Pause logs
// one, although the deletion was put back. Never does it name a client the files lack.
TEST_F(DeletionFaultTest, AStatusThatCannotBeResetNorPutBackNamesNoClientThatIsGone) {
    bool sawNoneWithOldFiles = false;
    for (int first = AcmeDeletionSteps; first < AcmeDeletionSteps + 9; ++first) {
        for (int second = first + 1; second < first + 12; ++second) {
            SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
            HostReset();
            KitStartUp();
            BuildFileNames();
            messages.Install();
            WriteTwoClients("Acme");
            HostFailFileOperation(first, DosError::AccessDenied);
            HostFailFileOperation(second, DosError::AccessDenied);
            DeleteClientWithMessages(Name("Acme"));
            RecoverInterruptedChange();
            bool old = HostReadFile(NamesPath) == names && HostReadFile(LogPath) == log;
            ASSERT_TRUE(old || (HostReadFile(NamesPath) == namesAfter && HostReadFile(LogPath) == logAfter));
            StatusRecord read = {};
            ASSERT_TRUE(ReadStatusFile(read));
            if (!old) {
                EXPECT_TRUE(read.clientName.Equals("None"));
            } else if (read.clientName.Equals("None")) {
                sawNoneWithOldFiles = true;
            } else {
                EXPECT_EQ(HostReadFile(StatusPath), status);
            }
        }
    }
    EXPECT_TRUE(sawNoneWithOldFiles);
}

TEST_F(DeletionFaultTest, ARenameAndItsUndoFailingLeavesTheFilesToTheRecovery) {
    // The third rename fails, and so does putting "Client.tbd" back: both old files are left
    // under their backup names only, the new ones under their work names.
    const int thirdRename = AcmeDeletionSteps - 1;
    HostReset();
    KitStartUp();
    BuildFileNames();
    messages.Install();
    WriteTwoClients("Beta");
    HostFailFileOperation(thirdRename, DosError::AccessDenied);
    HostFailFileOperation(thirdRename + 1, DosError::AccessDenied);
    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Interrupted);
    EXPECT_EQ(messages.texts, Messages{"Deletion stopped: files are put right at the next pop-up"});
    EXPECT_FALSE(HostFileExists(NamesPath));
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_EQ(HostReadFile(OldNamesPath), names);
    EXPECT_EQ(HostReadFile(OldLogPath), log);
    EXPECT_EQ(HostReadFile(NewNamesPath), namesAfter);
    EXPECT_EQ(HostReadFile(NewLogPath), logAfter);
    EXPECT_EQ(ClientCount, 2);
}
}  // namespace
