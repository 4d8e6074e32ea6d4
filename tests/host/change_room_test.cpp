// A change on a disk that fills (a real kernel, which gives short writes): the previous
// change's Undo is kept unless the user agrees to give it up for room, and a change that
// stops keeps it too.
#include <gtest/gtest.h>
#include "message_recorder.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/change_messages.h"
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/change_undo.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/log_change.h"
#include "records/status_file.h"
#include "tests/host/file_bytes.h"

namespace {
using Messages = std::vector<std::string>;

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const LogPath = "C:\\CLIENT.TBD";
const char* const Question = "No room to keep the Undo of the last change. Go on without it?";
constexpr uint16_t EscapeKey = 0x011B;
constexpr uint32_t Cluster = 512;

LogRecord Entry(const char* name, const char* label, ClockTime time) {
    LogRecord record;
    std::memset(&record, ' ', sizeof record);
    record.clientName.Assign(name);
    record.eventLabel.Assign(label);
    record.eventTime = time;
    record.eventDate = 155000;
    return record;
}

ClientName Name(const char* text) {
    ClientName name = {};
    name.Assign(text);
    return name;
}

LogEdit Moved(const LogRecord& from, const LogRecord& to) { return {1, {{true, true, from, to}}}; }

class ChangeRoomTest : public ::testing::Test {
protected:
    // Acme's forty periods, Beta listed too; then one change, so that an Undo is on record.
    void SetUp() override {
        HostReset();
        HostSetKernel(HostKernel::Real);
        KitStartUp();
        BuildFileNames();
        for (int i = 0; i < 20; ++i) {
            log.push_back(Entry("ACME", "Start time", i * 2000));
            log.push_back(Entry("ACME", "Stop time", i * 2000 + 1000));
        }
        Bytes logBytes;
        for (const LogRecord& record : log) {
            Bytes b = BytesOf(record);
            logBytes.insert(logBytes.end(), b.begin(), b.end());
        }
        ClientRecord acme, beta;
        std::memset(&acme, ' ', sizeof acme);
        std::memset(&beta, ' ', sizeof beta);
        acme.clientName.Assign("Acme");
        beta.clientName.Assign("Beta");
        Bytes names = BytesOf(acme), b = BytesOf(beta);
        names.insert(names.end(), b.begin(), b.end());
        HostWriteFile(NamesPath, names);
        HostWriteFile(LogPath, logBytes);
        CurrentStatus = StatusRecord{};
        RefreshClientCount();
        ASSERT_EQ(ChangeClientLog(Name("Acme"), Moved(log[1], Entry("ACME", "Stop time", 1500)), false, CurrentStatus)
                      .result,
                  ChangeResult::Made);
        firstChange = HostReadFile(LogPath);
        messages.Install();
    }

    // Free room for the backups to make up: the next change needs six clusters (its log, the
    // names' copy, its journal), the backups of the last one hold six.
    void FillDiskLeaving(uint32_t clusters) { HostSetFreeBytes(clusters * Cluster); }

    ChangeResult ChangeAgain() {
        return ChangeLogWithMessages(Name("Acme"), Moved(log[3], Entry("ACME", "Stop time", 3500)), false,
                                     CurrentStatus);
    }

    std::vector<LogRecord> log;
    Bytes firstChange;
    MessageRecorder messages;
};

TEST_F(ChangeRoomTest, CancelKeepsTheLastUndoAndChangesNothing) {
    FillDiskLeaving(3);
    messages.answers[Question] = EscapeKey;
    EXPECT_EQ(ChangeAgain(), ChangeResult::Unchanged);
    EXPECT_EQ(messages.texts, Messages{Question});
    EXPECT_EQ(HostReadFile(LogPath), firstChange);
    // The first change is still the one Undo takes back, and it can.
    ChangeRecord change;
    EXPECT_EQ(UndoableChange(change), ChangeFault::None);
    EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
    EXPECT_EQ(HostReadFile(LogPath).size(), log.size() * sizeof(LogRecord));
    EXPECT_NE(HostReadFile(LogPath), firstChange);
}

TEST_F(ChangeRoomTest, OkGivesUpTheLastUndoForTheChange) {
    FillDiskLeaving(3);
    EXPECT_EQ(ChangeAgain(), ChangeResult::Made);
    EXPECT_EQ(messages.texts, Messages{Question});
    const Bytes secondChange = HostReadFile(LogPath);
    EXPECT_NE(secondChange, firstChange);
    EXPECT_EQ(secondChange.size(), firstChange.size());
    // Undo now takes back the second change, to the first.
    EXPECT_EQ(UndoLastChange().result, ChangeResult::Made);
    EXPECT_EQ(HostReadFile(LogPath), firstChange);
}

// Room enough for both: no question. No room even without the backups: nothing is tried.
TEST_F(ChangeRoomTest, TheQuestionComesOnlyWhenTheBackupsMakeTheRoom) {
    FillDiskLeaving(6);
    EXPECT_EQ(ChangeAgain(), ChangeResult::Made);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(HostFileExists("C:\\OLDCLNT.TBC"));

    SetUp();
    // The first change's backups hold six clusters; twelve more would be needed.
    HostWriteFile(LogPath, Bytes(5000, 'x'));
    FillDiskLeaving(0);
    messages.Install();
    EXPECT_EQ(ChangeAgain(), ChangeResult::Unchanged);
    EXPECT_EQ(messages.texts, Messages{"Not enough room on the disk: nothing was changed"});
    EXPECT_EQ(HostReadFile(LogPath), Bytes(5000, 'x'));
    EXPECT_TRUE(HostFileExists("C:\\OLDCLNT.TBC"));
}

// A deletion asks the same; on Cancel the client stays, with the last Undo.
TEST_F(ChangeRoomTest, ADeletionAsksTooAndCancelKeepsTheClient) {
    FillDiskLeaving(3);
    messages.answers[Question] = EscapeKey;
    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Unchanged);
    EXPECT_EQ(messages.texts, Messages{Question});
    EXPECT_EQ(HostReadFile(LogPath), firstChange);
    ChangeRecord change;
    EXPECT_EQ(UndoableChange(change), ChangeFault::None);

    messages.Install();
    messages.answers.clear();
    EXPECT_EQ(DeleteClientWithMessages(Name("Acme")), ChangeResult::Made);
    EXPECT_EQ(messages.texts, Messages{Question});
    EXPECT_TRUE(HostReadFile(LogPath).empty());
}
}  // namespace
