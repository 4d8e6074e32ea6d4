// What a deletion and a recovery return: the result, the fault, the file and the DOS error
// that the Delete command and the pop-up turn into their messages. The files each leaves
// behind are checked, with the messages, in deletion_test.cpp and deletion_recovery_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "records/client_deletion.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/deletion_recovery.h"
#include "records/status_file.h"

namespace {
using Bytes = std::vector<uint8_t>;

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const NewNamesPath = "C:\\CLIENTC.DEL";
const char* const NewLogPath = "C:\\CLIENTD.DEL";
const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
const char* const OldLogPath = "C:\\OLDCLNT.TBD";
constexpr uint16_t Denied = DosError::AccessDenied;

void PutString(Bytes& bytes, const std::string& s, size_t capacity) {
    bytes.push_back(uint8_t(s.size()));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : ' ');
}

void PutLittleEndian(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

Bytes Names(const std::vector<std::string>& names) {
    Bytes bytes;
    for (const std::string& name : names) {
        PutString(bytes, name, 25);
        PutLittleEndian(bytes, 1, 2);
    }
    return bytes;
}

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

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}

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
    CurrentStatus = StatusRecord{};
    ASSERT_TRUE(ReadStatusFile(CurrentStatus));
    ClientCount = 2;
}

// The deletion of Acme runs 26 file operations with Beta current (deletion_test.cpp lists
// them); with Acme current the status reset comes before the last rename, from operation 26.
TEST(DeletionOutcomeTest, TheOutcomeNamesWhatFailedWhichFileAndTheDosError) {
    struct Case {
        const char* what;
        const char* current;
        std::vector<int> failing;   // file operations that fail with "access denied"
        const char* deleted;
        DeletionOutcome outcome;
    };
    const Case cases[] = {
        {"nothing fails", "Beta", {}, "Acme",
         {DeletionResult::Deleted, DeletionFault::None, StatusFault::None, DataFile::TimeLog, 0}},
        {"a blank choice", "Beta", {}, " \t ",
         {DeletionResult::Unchanged, DeletionFault::None, StatusFault::None, DataFile::TimeLog, 0}},
        {"the log cannot be opened", "Beta", {1}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReadLog, StatusFault::None, DataFile::TimeLog, 0}},
        {"the log cannot be read", "Beta", {3}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReadLog, StatusFault::None, DataFile::TimeLog, 0}},
        {"Clientd.del cannot be created", "Beta", {2}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::WorkFile, StatusFault::None, DataFile::TimeLog, 0}},
        {"the client names cannot be opened", "Beta", {9}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReadNames, StatusFault::None, DataFile::TimeLog, 0}},
        {"Oldclnt.tbp cannot be removed", "Beta", {18}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReplaceBackup, StatusFault::None, DataFile::OldClientNames, Denied}},
        {"Oldclnt.tbc cannot be removed", "Beta", {19}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReplaceBackup, StatusFault::None, DataFile::LastChange, Denied}},
        {"Oldclnt.tbc cannot be written", "Beta", {21}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ReplaceBackup, StatusFault::None, DataFile::LastChange, Denied}},
        {"Client.tbd cannot be renamed", "Beta", {24}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::Rename, StatusFault::None, DataFile::TimeLog, Denied}},
        {"a rename and its undo fail", "Beta", {25, 26}, "Acme",
         {DeletionResult::Interrupted, DeletionFault::Stopped, StatusFault::None, DataFile::TimeLog, 0}},
        {"the status cannot be created", "Acme", {26}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ResetStatus, StatusFault::Create, DataFile::Status, Denied}},
        {"the status cannot be written", "Acme", {27}, "Acme",
         {DeletionResult::Unchanged, DeletionFault::ResetStatus, StatusFault::Write, DataFile::Status, Denied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        WriteTwoClients(c.current);
        for (int operation : c.failing) HostFailFileOperation(operation, Denied);
        const DeletionOutcome outcome = DeleteClientNamed(Name(c.deleted));
        EXPECT_EQ(outcome.result, c.outcome.result);
        EXPECT_EQ(outcome.fault, c.outcome.fault);
        EXPECT_EQ(outcome.statusFault, c.outcome.statusFault);
        if (c.outcome.fault == DeletionFault::ReplaceBackup || c.outcome.fault == DeletionFault::Rename ||
            c.outcome.fault == DeletionFault::ResetStatus) {
            EXPECT_EQ(outcome.file, c.outcome.file);
            EXPECT_EQ(outcome.error, c.outcome.error);
        }
    }
}

TEST(DeletionOutcomeTest, TheRecoveryNamesWhatFailedWhichFileAndTheDosError) {
    struct Case {
        const char* what;
        std::vector<const char*> present;   // each holds what a deletion of Acme would leave there
        std::vector<int> failing;
        bool readOnlyStatus;
        RecoveryOutcome outcome;
    };
    const std::vector<const char*> cutBeforePointOfNoReturn = {NewNamesPath, NewLogPath, OldNamesPath, OldLogPath};
    const std::vector<const char*> cutAfterIt = {NamesPath, NewLogPath, OldNamesPath, OldLogPath};
    const Case cases[] = {
        {"nothing cut short", {NamesPath, LogPath}, {}, false,
         {RecoveryResult::NothingToDo, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::None}},
        {"undone", cutBeforePointOfNoReturn, {}, false,
         {RecoveryResult::Undone, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::Deletion}},
        {"finished", cutAfterIt, {}, false, {RecoveryResult::Finished, RecoveryFault::None, DataFile::TimeLog, 0, ChangeKind::Deletion}},
        {"the directory cannot be looked at", cutBeforePointOfNoReturn, {1}, false,
         {RecoveryResult::Failed, RecoveryFault::LookForFiles, DataFile::TimeLog, Denied, ChangeKind::Deletion}},
        // Six existence checks, the look for the change record, then the log's backup goes
        // back first.
        {"the log's backup cannot go back", cutBeforePointOfNoReturn, {8}, false,
         {RecoveryResult::Failed, RecoveryFault::Rename, DataFile::OldTimeLog, Denied, ChangeKind::Deletion}},
        {"the client names' backup cannot go back", cutBeforePointOfNoReturn, {9}, false,
         {RecoveryResult::Failed, RecoveryFault::Rename, DataFile::OldClientNames, Denied, ChangeKind::Deletion}},
        {"the status of the deleted client cannot be reset", cutAfterIt, {}, true,
         {RecoveryResult::Failed, RecoveryFault::ResetStatus, DataFile::Status, Denied, ChangeKind::Deletion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        HostSetKernel(HostKernel::Real);   // DOSBox keeps no read-only attribute
        for (const char* path : c.present) {
            const std::string name = path;
            if (name == NamesPath || name == NewNamesPath) HostWriteFile(path, Names({"Beta"}));
            else if (name == OldNamesPath) HostWriteFile(path, Names({"Acme", "Beta"}));
            else if (name == OldLogPath) HostWriteFile(path, Log({"ACME", "BETA"}));
            else HostWriteFile(path, Log({"BETA"}));
        }
        HostWriteFile(StatusPath, Status("Acme"));
        if (c.readOnlyStatus) {
            ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::ReadOnly), 0);
        }
        for (int operation : c.failing) HostFailFileOperation(operation, Denied);
        const RecoveryOutcome outcome = RecoverInterruptedDeletion();
        EXPECT_EQ(outcome.result, c.outcome.result);
        EXPECT_EQ(outcome.fault, c.outcome.fault);
        EXPECT_EQ(outcome.change, c.outcome.change);
        if (c.outcome.fault != RecoveryFault::None) {
            EXPECT_EQ(outcome.error, c.outcome.error);
        }
        if (c.outcome.fault == RecoveryFault::Rename || c.outcome.fault == RecoveryFault::ResetStatus) {
            EXPECT_EQ(outcome.file, c.outcome.file);
        }
    }
}
}  // namespace
