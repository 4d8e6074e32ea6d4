// The progress line of a long report, summary or export: drawn on row 25 for a long log and
// never for a short one, the phases named as they come, the row put back, and Esc at the
// reading, the sorting or the printing ending the work with everything closed and no output
// left that could pass for a whole one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "records/client_names.h"
#include "records/data_files.h"
#include "records/data_records.h"
#include "records/log_change.h"
#include "reports/report_command.h"
#include "report_test_support.h"
#include "shell/command_line.h"

namespace {
using namespace report_test;

constexpr int ProgressRow = 24;   // 0-based: the screen's last row
const DayNumber Dec1 = Date(2026, 12, 1);

// So many of Acme's periods that every phase takes many steps, then another client's records
// up to records records.
std::vector<LogRecord> AcmeLog(int periods, size_t records = 0) {
    std::vector<LogRecord> log;
    for (int i = 0; i < periods; ++i) {
        log.push_back(LogEvent("ACME", StartLabel, Dec1 + i / 10, Time(8 + i % 10, 0, 0)));
        log.push_back(LogEvent("ACME", StopLabel, Dec1 + i / 10, Time(8 + i % 10, 30, 0)));
    }
    while (log.size() < records) log.push_back(LogEvent("OTHER", StartLabel, Dec1, Time(8, 0, 0)));
    return log;
}

std::string FileText(const char* path) {
    std::vector<uint8_t> bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

ReportRequest AcmeRequest(const char* output) {
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign("Acme");
    request.fromDate = Dec1;
    request.toDate = Dec1 + 400;
    request.outputFile.Assign(output);
    return request;
}

// Watches row 25 at every keyboard poll: the progress lines it shows, in order without
// repeats (the line polls before it draws, so the last line drawn is not among them). When a line begins with escapeAt, Esc is typed (once); a message box that comes up
// on row 10 is recorded and answered with Enter.
class ProgressWatcher {
public:
    explicit ProgressWatcher(std::string escapeAt = "") : escapeAt_(std::move(escapeAt)) {
        HostSetKeyPollHook([this] { Poll(); });
    }
    ~ProgressWatcher() { HostSetKeyPollHook(nullptr); }
    ProgressWatcher(const ProgressWatcher&) = delete;
    ProgressWatcher& operator=(const ProgressWatcher&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    uint8_t FirstAttribute() const { return firstAttribute_; }
    const std::string& Message() const { return message_; }
    // The phases in the order they were shown: each line's text before its colon.
    std::vector<std::string> Phases() const {
        std::vector<std::string> phases;
        for (const std::string& line : lines_) {
            std::string phase = line.substr(0, line.find(':'));
            if (phases.empty() || phases.back() != phase) phases.push_back(phase);
        }
        return phases;
    }

private:
    void Poll() {
        std::string row = HostScreenRow(ProgressRow);
        if (row.find("Esc cancels") != std::string::npos && (lines_.empty() || lines_.back() != row)) {
            if (lines_.empty()) firstAttribute_ = HostScreenAttribute(0, ProgressRow);
            lines_.push_back(row);
            if (!escaped_ && !escapeAt_.empty() && row.compare(0, escapeAt_.size(), escapeAt_) == 0) {
                HostPushKey(EscapeKey);
                escaped_ = true;
            }
        }
        // The report's last word: "Report cancelled", or where the report went.
        std::string box = HostScreenRow(9);
        if (box.find("\xB3") != std::string::npos && box.find("Report ") != std::string::npos && message_.empty()) {
            size_t first = box.find_first_not_of(" \xB3", 0);
            size_t last = box.find_last_not_of(" \xB3");
            message_ = box.substr(first, last - first + 1);
            HostPushKey(EnterKey);
        }
    }

    std::string escapeAt_;
    bool escaped_ = false;
    std::vector<std::string> lines_;
    uint8_t firstAttribute_ = 0;
    std::string message_;
};

class WorkProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        BuildFileNames();
        heapBefore = HeapLargestFree();
        rowBefore = HostScreenRow(ProgressRow);
    }

    // What every way out leaves: no handle open, the heap as it was, no spill file, the last
    // row as it was.
    void ExpectNothingLeft() {
        EXPECT_EQ(FreeHandles(), 15);
        EXPECT_EQ(HeapLargestFree(), heapBefore);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
        EXPECT_EQ(HostScreenRow(ProgressRow), rowBefore);
    }

    uint32_t heapBefore = 0;
    std::string rowBefore;
};

TEST_F(WorkProgressTest, ALongLogShowsEachPhaseAndAShortOneNothing) {
    // Acme's report from a log too short for the line is the one a long log gives.
    WriteTimeLog(AcmeLog(1023, ProgressFromRecords - 1));
    {
        ProgressWatcher user;
        RunReport(AcmeRequest("SHORT.TXT"));
        EXPECT_EQ(user.Message(), "Report written to SHORT.TXT: 23 pages");
    }
    const std::string report = FileText("C:\\SHORT.TXT");
    ASSERT_NE(report.find("Elapsed Time:  511:30:00"), std::string::npos) << report;

    const struct {
        size_t records;
        std::vector<std::string> phases;
    } cases[] = {
        {ProgressFromRecords - 1, {}},
        {ProgressFromRecords, {"Reading Client.tbd", "Sorting", "Printing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        SetUp();
        WriteTimeLog(AcmeLog(1023, c.records));
        ProgressWatcher watcher;
        RunReport(AcmeRequest("LONG.TXT"));
        EXPECT_EQ(watcher.Phases(), c.phases);
        EXPECT_EQ(FileText("C:\\LONG.TXT"), report);
        ExpectNothingLeft();
    }
}

TEST_F(WorkProgressTest, TheLineCountsItsPhaseEveryFiveHundredAndTwelveSteps) {
    WriteTimeLog(AcmeLog(3, 3000));
    ProgressWatcher watcher;
    RunReport(AcmeRequest("OUT.TXT"));
    // The log is read 128 records at a time: the first block draws, then every 512 more.
    std::vector<std::string> reading;
    for (const std::string& line : watcher.Lines())
        if (line.compare(0, 18, "Reading Client.tbd") == 0) reading.push_back(line.substr(0, 40));
    EXPECT_EQ(reading, (std::vector<std::string>{
                           "Reading Client.tbd: 4%   Esc cancels    ", "Reading Client.tbd: 21%   Esc cancels   ",
                           "Reading Client.tbd: 38%   Esc cancels   ", "Reading Client.tbd: 55%   Esc cancels   ",
                           "Reading Client.tbd: 72%   Esc cancels   ", "Reading Client.tbd: 89%   Esc cancels   "}));
    EXPECT_EQ(watcher.FirstAttribute(), 0x70);
}

// Esc at each phase, to a file and to the printer, with the store in EMS and on the disk.
TEST_F(WorkProgressTest, EscAtAnyPhaseEndsTheReportWithNothingLeft) {
    const struct {
        const char* phase;
        const char* output;
        bool ems;
    } cases[] = {
        {"Reading Client.tbd", "OUT.TXT", true}, {"Sorting", "OUT.TXT", false}, {"Printing", "OUT.TXT", true},
        {"Printing", "OUT.TXT", false},          {"Sorting", "", true},         {"Printing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + (c.output[0] ? " to a file" : " to the printer") + (c.ems ? ", EMS" : ", disk"));
        SetUp();
        HostSetEms(c.ems);
        HostWriteFile("C:\\OUT.TXT", std::vector<uint8_t>(100, 'x'));   // an older file of that name
        WriteTimeLog(AcmeLog(3000));
        ProgressWatcher watcher(c.phase);
        RunReport(AcmeRequest(c.output));
        EXPECT_EQ(watcher.Message(), "Report cancelled");
        ASSERT_FALSE(watcher.Phases().empty());
        EXPECT_EQ(watcher.Phases().back(), c.phase) << "nothing runs past the phase Esc stopped";
        bool printing = std::string(c.phase) == "Printing";
        if (c.output[0] != 0) {
            // Before the printing the old file is untouched; a report begun is deleted.
            EXPECT_EQ(HostFileExists("C:\\OUT.TXT"), !printing);
        } else {
            std::string printed = HostPrinterOutput();
            EXPECT_EQ(printed.empty(), !printing);
            EXPECT_EQ(printed.find("Elapsed Time:"), std::string::npos) << "a cut report shows no total";
        }
        ExpectNothingLeft();
        uint16_t freePages = 0;
        EmsUnallocatedPages(freePages);
        EXPECT_EQ(freePages, c.ems ? 948 : 0);
    }
}

TEST_F(WorkProgressTest, EscDuringTheSummaryDeletesItsFile) {
    ClientRecord records[2] = {};
    records[0].clientName.Assign("Acme");
    records[1].clientName.Assign("Other");
    records[0].entryFlag = records[1].entryFlag = 1;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(records);
    HostWriteFile("C:\\CLIENT.TBP", std::vector<uint8_t>(at, at + sizeof records));
    WriteTimeLog(AcmeLog(3000));
    heapBefore = HeapLargestFree();
    ProgressWatcher watcher("Sorting");
    ReportRun run;
    ASSERT_TRUE(OpenReport(run));
    ProduceSummary(run, AcmeRequest("SUM.TXT"));
    EXPECT_EQ(watcher.Message(), "Report cancelled");
    EXPECT_FALSE(HostFileExists("C:\\SUM.TXT"));
    ExpectNothingLeft();
}

TEST_F(WorkProgressTest, TheExportShowsItsPhasesAndEscLeavesNoFileAndExitsTwo) {
    WriteTimeLog(AcmeLog(1500));
    const struct {
        const char* escapeAt;
        int exitCode;
        std::vector<std::string> phases;
    } cases[] = {
        // The log is read once for every client.
        {"", 0, {"Reading Client.tbd", "Sorting", "Writing the export"}},
        {"Reading Client.tbd", 2, {"Reading Client.tbd"}},
        {"Sorting", 2, {"Reading Client.tbd", "Sorting"}},
        {"Writing the export", 2, {"Reading Client.tbd", "Sorting", "Writing the export"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escapeAt);
        SetUp();
        WriteTimeLog(AcmeLog(1500));
        HostWriteFile("C:\\OUT.CSV", std::vector<uint8_t>(100, 'x'));
        ProgressWatcher watcher(c.escapeAt);
        HostSetArguments({"/e", "OUT.CSV"});
        EXPECT_EQ(RunCommandLine(), c.exitCode);
        EXPECT_EQ(watcher.Phases(), c.phases);
        if (c.exitCode == 0) {
            EXPECT_EQ(HostStandardOutput(), "1500 periods written to OUT.CSV\r\n");
        } else {
            EXPECT_EQ(HostStandardOutput(), "Export cancelled, nothing written to OUT.CSV\r\n");
            EXPECT_FALSE(HostFileExists("C:\\OUT.CSV"));
        }
        EXPECT_EQ(FreeHandles(), 15);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
        EXPECT_EQ(HostScreenRow(ProgressRow), rowBefore);
    }
}

}  // namespace
