// Start, End, Pause and Delete under a kernel that refuses to write a read-only data file: each
// says which file failed, and afterwards the status file and the log still agree on whether
// the current client's time runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "dialog_test_support.h"
#include "message_recorder.h"
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "commands/change_messages.h"
#include "records/change_record.h"
#include "records/client_deletion.h"
#include "records/data_files.h"
#include "records/change_recovery.h"
#include "commands/pause_command.h"
#include "commands/start_command.h"
#include "records/status_file.h"
#include "commands/stop_command.h"
#include "tests/host/file_bytes.h"

namespace {
enum class Action { Start, StartKnown, Stop, Pause, Delete };
const char* const ReadOnlyNone = nullptr;

struct Case {
    const char* what;
    Action command;
    const char* readOnly;   // the data file made read-only before the command
    std::vector<std::string> messages;
    bool changed;   // the command took effect
};

// The time of a client runs when its last record in the log is a start.
bool LogSaysRunning(const Bytes& log, const std::string& capitals) {
    bool running = false;
    for (size_t at = 0; at + 45 <= log.size(); at += 45) {
        std::string name(log.begin() + at + 1, log.begin() + at + 1 + log[at]);
        std::string label(log.begin() + at + 27, log.begin() + at + 27 + log[at + 26]);
        if (name == capitals) running = label == "Start time";
    }
    return running;
}

std::string Capitals(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

class ReadOnlyFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();   // 2026-12-22 12:00:00
        HostSetKernel(HostKernel::Real);
        KitStartUp();
        BuildFileNames();
    }
    void TearDown() override { HostSetKeyPollHook(nullptr); }

    // Acme, known, its time running since 9:00 (for End and Pause and Delete) or stopped at
    // 10:00 (for Start); the log agrees.
    void Enter(bool running) {
        EnterPopup(StatusBytes("Acme", running ? 9 * 3600 : 10 * 3600, Dec22nd2026, running ? 1 : 0, 0x0102),
                   {"Beta", "ACME"});
        std::vector<LogEntry> entries = {{"ACME", "Start time", 9 * 3600, Dec22nd2026}};
        if (!running) entries.push_back({"ACME", "Stop time", 10 * 3600, Dec22nd2026});
        HostWriteFile(LogPath, LogBytes(entries));
    }

    std::vector<std::string> Run(Action command) {
        UserScript script;
        MessageRecorder recorder;
        switch (command) {
        case Action::Start:
            script.Keys({keys::Tab, keys::Tab}).Type("Delta").Key(keys::Enter).Start();
            StartClient();
            break;
        case Action::StartKnown:
            script.Keys({keys::Tab, keys::Tab}).Type("acme").Key(keys::Enter).Start();
            StartClient();
            break;
        case Action::Stop:
            // An OK, and Cancel should the dialog stay after a failure.
            script.Key(keys::Enter).Key(keys::Escape).Start();
            StopClient();
            break;
        case Action::Pause:
            recorder.Install();
            PauseClient();
            break;
        case Action::Delete:
            recorder.Install();
            DeleteClientWithMessages(CurrentStatus.clientName);
            break;
        }
        HostSetKeyPollHook(nullptr);
        return command == Action::Pause || command == Action::Delete ? recorder.texts : script.Messages();
    }
};

TEST_F(ReadOnlyFilesTest, EachCommandNamesTheFileAndLeavesTheStatusAndTheLogAgreeing) {
    const Case cases[] = {
        {"Start, nothing read-only", Action::Start, ReadOnlyNone, {}, true},
        {"Start, Client.tbr", Action::Start, StatusPath, {"Error in Client.TBR file"}, false},
        {"Start, Client.tbp", Action::Start, NamesPath, {"Error opening Client.TBP file"}, false},
        {"Start, Client.tbd", Action::Start, LogPath, {"Error writing Client.TBD file"}, false},
        {"Start of a known client, Client.tbp", Action::StartKnown, NamesPath, {}, true},
        {"End, Client.tbr", Action::Stop, StatusPath, {"File error writing file CLIENT.TBR"}, false},
        {"End, Client.tbd", Action::Stop, LogPath, {"Error writing file Client.TBD"}, false},
        {"End, Client.tbp", Action::Stop, NamesPath, {}, true},
        {"Pause, Client.tbr", Action::Pause, StatusPath, {"Error in Client.TBR"}, false},
        {"Pause, Client.tbd", Action::Pause, LogPath, {"Error in Client.TBD"}, false},
        {"Pause, Client.tbp", Action::Pause, NamesPath, {}, true},
        {"Delete, Client.tbr",
         Action::Delete,
         StatusPath,
         {"Client not deleted: can't write Client.tbr, error: 5"},
         false},
        {"Delete, Client.tbd", Action::Delete, LogPath, {}, true},
        {"Delete, Client.tbp", Action::Delete, NamesPath, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        bool startCommand = c.command == Action::Start || c.command == Action::StartKnown;
        Enter(!startCommand);
        const Bytes status = HostReadFile(StatusPath), log = HostReadFile(LogPath), names = HostReadFile(NamesPath);
        if (c.readOnly != ReadOnlyNone) {
            ASSERT_EQ(FileSetAttributes(c.readOnly, FileAttribute::ReadOnly), 0);
        }

        EXPECT_EQ(Run(c.command), c.messages);
        const Bytes statusAfter = HostReadFile(StatusPath), logAfter = HostReadFile(LogPath);
        if (!c.changed) {
            EXPECT_EQ(statusAfter, status);
            EXPECT_EQ(logAfter, log);
            EXPECT_GE(HostReadFile(NamesPath).size(), names.size());
        } else {
            EXPECT_NE(statusAfter, status);
        }
        EXPECT_EQ(RecordBytes(CurrentStatus), statusAfter);

        // What the status file says of its client is what the log says.
        StatusRecord stored = {};
        ASSERT_TRUE(ReadStatusFile(stored));
        std::string client(stored.clientName.text, size_t(stored.clientName.Length()));
        EXPECT_EQ(stored.running == 1, LogSaysRunning(logAfter, Capitals(client))) << client;

        // Once the file can be written again, the next Pause logs a client that is still
        // there, in the state the status file gave it.
        if (c.readOnly != ReadOnlyNone) {
            ASSERT_EQ(FileSetAttributes(c.readOnly, FileAttribute::Archive), 0);
        }
        if (client == NoClientName) continue;
        EXPECT_TRUE(Run(Action::Pause).empty());
        StatusRecord paused = {};
        ASSERT_TRUE(ReadStatusFile(paused));
        EXPECT_EQ(paused.running, stored.running == 1 ? 0 : 1);
        EXPECT_EQ(paused.running == 1, LogSaysRunning(HostReadFile(LogPath), Capitals(client)));
        bool known = false;
        EXPECT_EQ(FindClientInFile(paused.clientName, known), 0);
        EXPECT_TRUE(known);
    }
}

// A deletion cut short after the new client names were in place is finished at the next
// pop-up, with the status reset. While Client.tbr stays read-only it is not finished: the
// status would go on naming a client that is gone.
TEST_F(ReadOnlyFilesTest, AnInterruptedDeletionWaitsForTheStatusToBeReset) {
    const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
    const char* const OldLogPath = "C:\\OLDCLNT.TBD";
    const char* const NewLogPath = "C:\\CLIENTD.DEL";
    const Bytes status = StatusBytes("Acme", 9 * 3600, Dec22nd2026, 1, 0x0102);
    const Bytes oldLog = LogBytes({{"ACME", "Start time", 9 * 3600, Dec22nd2026}, {"BETA", "Start time", 1, 2}});
    const Bytes newLog = LogBytes({{"BETA", "Start time", 1, 2}});
    HostWriteFile(StatusPath, status);
    HostWriteFile(OldNamesPath, ClientBytes({"Beta", "ACME"}));
    HostWriteFile(NamesPath, ClientBytes({"Beta"}));
    HostWriteFile(OldLogPath, oldLog);
    HostWriteFile(NewLogPath, newLog);
    // The deletion's journal: the current client is the one deleted.
    ChangeRecord journal = {};
    journal.kind = uint8_t(ChangeKind::Deletion);
    journal.statusChanged = 1;
    journal.log = FingerprintOfBytes(PresentFingerprint, newLog.data(), uint16_t(newLog.size()));
    const Bytes names = ClientBytes({"Beta"});
    journal.names = FingerprintOfBytes(PresentFingerprint, names.data(), uint16_t(names.size()));
    std::memcpy(&journal.statusBefore, status.data(), sizeof(StatusRecord));
    journal.statusAfter = journal.statusBefore;
    ResetToNoClient(journal.statusAfter);
    ASSERT_EQ(WriteChangeRecord(DataFile::NewChange, journal), 0);
    ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::ReadOnly), 0);
    MessageRecorder recorder;
    recorder.Install();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Failed);
    EXPECT_EQ(recorder.texts, std::vector<std::string>{"Interrupted deletion: can't write Client.tbr, error: 5"});
    EXPECT_EQ(HostReadFile(StatusPath), status);
    EXPECT_FALSE(HostFileExists(LogPath));
    EXPECT_EQ(HostReadFile(NewLogPath), newLog);

    ASSERT_EQ(FileSetAttributes(StatusPath, FileAttribute::Archive), 0);
    recorder.texts.clear();
    EXPECT_EQ(RecoverChangeWithMessages(), RecoveryResult::Finished);
    EXPECT_EQ(recorder.texts, std::vector<std::string>{"Interrupted deletion completed: the client was deleted"});
    EXPECT_EQ(HostReadFile(LogPath), newLog);
    StatusRecord reset = {};
    ASSERT_TRUE(ReadStatusFile(reset));
    EXPECT_TRUE(reset.clientName.Equals(NoClientName));
    EXPECT_EQ(reset.running, 0);
    HostSetKeyPollHook(nullptr);
}
}  // namespace
