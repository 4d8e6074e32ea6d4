// A report's whole run from an accepted request: the text in a file and on the printer, and
// every way out (missing log, store, output, printer not ready, write errors, a full store)
// with its message, nothing left open and nothing ending the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ems.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "platform/runtime.h"
#include "records/data_files.h"
#include "records/status_file.h"
#include "reports/report_collect.h"
#include "records/period_notes.h"
#include "reports/report_command.h"
#include "reports/report_output.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

const DayNumber Dec1 = Date(2026, 12, 1), Dec2 = Date(2026, 12, 2), Dec3 = Date(2026, 12, 3),
                Dec4 = Date(2026, 12, 4);

// Acme's log as the program writes it, with what the report must leave out or reorder: a stop
// whose start lies before the range, another client, a stop written before its start, and a
// start whose stop lies after the range, which is no running period: a line of its own.
std::vector<LogRecord> AcmeLog() {
    return {
        LogEvent("ACME", StopLabel, Dec1, Time(8, 0, 0)),
        LogEvent("ACME", StartLabel, Dec1, Time(9, 0, 0)),
        LogEvent("OTHER", StartLabel, Dec1, Time(9, 10, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(10, 30, 15)),
        LogEvent("ACME", StopLabel, Dec2, Time(0, 15, 0)),
        LogEvent("ACME", StartLabel, Dec1, Time(23, 30, 0)),
        LogEvent("ACME", StartLabel, Dec3, Time(8, 0, 0)),
        LogEvent("ACME", StopLabel, Dec4, Time(9, 0, 0)),
    };
}

// The same report typed out by hand: 80 columns, CR LF line ends, one form feed.
const std::string AcmeReport =
    "\r\n"
    "\r\n"
    "\r\n"
    "                                 Acme Report\r\n"
    "\r\n"
    "         Page 1                                                 12/22/2026\r\n"
    "\r\n"
    "              From      To        From      To        Elapsed\r\n"
    "              Date      Date      Time      Time      Time\r\n"
    "\r\n"
    "              12/01/26  12/01/26  09:00:00  10:30:15  1:30:15\r\n"
    "              12/01/26  12/02/26  23:30:00  00:15:00  0:45:00\r\n"
    "              12/03/26            08:00:00            Start time with no stop\r\n"
    "                                       Elapsed Time:  2:15:15\f";

ReportRequest AcmeRequest(const char* output) {
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign("Acme");
    request.fromDate = Dec1;
    request.toDate = Dec3;
    request.outputFile.Assign(output);
    return request;
}

// A log too big for half the heap, so that its store goes to EMS or the disk.
std::vector<LogRecord> BigLog() {
    std::vector<LogRecord> log = AcmeLog();
    while (log.size() < 712) log.push_back(LogEvent("OTHER", StartLabel, Dec1, 0));
    return log;
}

std::string FileText(const char* path) {
    std::vector<uint8_t> bytes = HostReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        BuildFileNames();
        CurrentStatus = StatusRecord{};   // nothing runs unless a test says so
        heapBefore = HeapLargestFree();
    }
    void TearDown() override { CurrentStatus = StatusRecord{}; }

    // What every way out of a report leaves: no handle open, the heap as it was, no spill file.
    void ExpectNothingLeft() {
        EXPECT_EQ(FreeHandles(), 15);
        EXPECT_EQ(HeapLargestFree(), heapBefore);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
    }

    // File operations of a whole report run.
    int OperationsOf(const ReportRequest& request) {
        MessageWatcher user;
        int before = HostFileOperationCount();
        RunReport(request);
        return HostFileOperationCount() - before;
    }

    uint32_t heapBefore = 0;
};

TEST_F(ReportCommandTest, AReportFromTheLogIsWrittenByteForByte) {
    WriteTimeLog(AcmeLog());
    MessageWatcher user;
    RunReport(AcmeRequest("ACME.TXT"));
    EXPECT_EQ(FileText("C:\\ACME.TXT"), AcmeReport);
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Report written to ACME.TXT: 1 page"});
    EXPECT_EQ(HostPrinterOutput(), "");
    ExpectNothingLeft();
}

TEST_F(ReportCommandTest, EveryMediumOfTheStoreGivesTheSameReport) {
    const struct {
        const char* name;
        bool ems;
    } cases[] = {{"EMS", true}, {"TEMP.ARR", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        KitStartUp();
        BuildFileNames();
        HostSetEms(c.ems);
        WriteTimeLog(BigLog());
        MessageWatcher user;
        RunReport(AcmeRequest("ACME.TXT"));
        EXPECT_EQ(FileText("C:\\ACME.TXT"), AcmeReport);
        ExpectNothingLeft();
        uint16_t freePages = 0;
        EmsUnallocatedPages(freePages);
        EXPECT_EQ(freePages, c.ems ? 948 : 0);
    }
}

TEST_F(ReportCommandTest, ABlankNameOrAPrinterNamePrintsTheSameBytes) {
    for (const char* name : {"", "   ", "PRN", "prn", "LPT1", "lpt2.txt", "C:\\LPT3"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        HostReset();
        KitStartUp();
        BuildFileNames();
        WriteTimeLog(AcmeLog());
        MessageWatcher user;
        RunReport(AcmeRequest(name));
        EXPECT_EQ(HostPrinterOutput(), AcmeReport);
        EXPECT_EQ(user.Messages(), std::vector<std::string>{"Report printed: 1 page"});
        ExpectNothingLeft();
    }
}

// The report's last word says where it went and how many pages it has; a device that is not
// the printer keeps nothing to look at, so nothing is said.
TEST_F(ReportCommandTest, TheReportEndsSayingWhereItWentAndItsPages) {
    // 100 periods: 45 lines a page, the total on the third.
    std::vector<LogRecord> log;
    for (int day = 1; day <= 25; ++day)
        for (int hour = 8; hour < 16; hour += 2) {
            log.push_back(LogEvent("ACME", StartLabel, Date(2026, 11, day), Time(hour, 0, 0)));
            log.push_back(LogEvent("ACME", StopLabel, Date(2026, 11, day), Time(hour + 1, 0, 0)));
        }
    struct Case {
        const char* output;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"REP.TXT", {"Report written to REP.TXT: 3 pages"}},
        {"sub\\rep.txt", {"Report written to sub\\rep.txt: 3 pages"}},
        {"", {"Report printed: 3 pages"}},
        {"PRN", {"Report printed: 3 pages"}},
        {"NUL", {}},
        {"nul.txt", {}},
        {"AUX", {}},
        {"COM1", {}},
        {"PRNX.TXT", {"Report written to PRNX.TXT: 3 pages"}},
        {"LPT4", {"Report written to LPT4: 3 pages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        HostReset();
        KitStartUp();
        BuildFileNames();
        HostWriteFile("C:\\SUB\\KEEP", {});
        WriteTimeLog(log);
        MessageWatcher user;
        ReportRequest request = AcmeRequest(c.output);
        request.fromDate = Date(2026, 11, 1);
        RunReport(request);
        EXPECT_EQ(user.Messages(), c.messages);
    }
    // One page is one page.
    HostReset();
    KitStartUp();
    BuildFileNames();
    WriteTimeLog(AcmeLog());
    MessageWatcher user;
    RunReport(AcmeRequest("ONE.TXT"));
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Report written to ONE.TXT: 1 page"});
}

TEST_F(ReportCommandTest, AFailureShowsItsMessageAndReturnsToTheMenu) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"no time log yet", [] {}, "OUT.TXT", "Error reading Client.TBD file"},
        {"the time log cannot be opened", [] { WriteTimeLog(AcmeLog()); HostFailFileOperation(1, DosError::AccessDenied); },
         "OUT.TXT", "Error reading Client.TBD file"},
        {"the log cannot be read", [] { WriteTimeLog(AcmeLog()); HostFailFileOperation(4, DosError::ReadFault); },
         "OUT.TXT", "Error reading Client.TBD file"},
        {"the output file cannot be created", [] { WriteTimeLog(AcmeLog()); }, "NOSUCH\\OUT.TXT",
         "Failed to init printer. Status : 3"},
        {"the store cannot be created",
         [] {
             WriteTimeLog(BigLog());
             HostWriteFile("C:\\TEMP.ARR\\IN.WAY", {});   // a directory where the spill file goes
         },
         "OUT.TXT", "Failed to init array: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        KitStartUp();
        BuildFileNames();
        heapBefore = HeapLargestFree();
        MessageWatcher user;
        c.arrange();
        EXPECT_NO_THROW(RunReport(AcmeRequest(c.output)));
        EXPECT_EQ(user.Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(HostFileExists("C:\\OUT.TXT"));
        EXPECT_EQ(HostPrinterOutput(), "");
        EXPECT_EQ(FreeHandles(), 15);
        EXPECT_EQ(HeapLargestFree(), heapBefore);
    }
}

// "Printer is not ready. Try again?": O&K tries again, Cancel or Escape gives the report up
// with everything given back, the store's EMS pages too.
TEST_F(ReportCommandTest, PrinterNotReadyAsksWhetherToTryAgain) {
    const std::string asked = "Printer is not ready. Try again?";
    const struct {
        const char* what;
        std::vector<MessageWatcher::Answer> answers;
        std::vector<std::string> messages;
        std::string printed;
    } cases[] = {
        {"Escape gives up", {{EscapeKey, nullptr}}, {asked}, ""},
        {"Cancel gives up", {{0x0F09 /* Tab */, nullptr}, {EnterKey, nullptr}}, {asked}, ""},
        {"Enter tries again", {{EnterKey, nullptr}, {EnterKey, [] { HostSetPrinterReady(true); }}, {EnterKey, nullptr}},
         {asked, asked, "Report printed: 1 page"}, AcmeReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostSetEms(true);
        WriteTimeLog(BigLog());   // its store takes EMS pages, which must go back too
        HostSetPrinterReady(false);
        MessageWatcher user(c.answers);
        EXPECT_NO_THROW(RunReport(AcmeRequest("")));
        EXPECT_EQ(user.Messages(), c.messages);
        EXPECT_EQ(user.AnswersUsed(), c.answers.size());
        EXPECT_EQ(HostPrinterOutput(), c.printed);
        ExpectNothingLeft();
        uint16_t freePages = 0;
        EmsUnallocatedPages(freePages);
        EXPECT_EQ(freePages, 948);
    }
}

TEST_F(ReportCommandTest, OtherMessagesStillIgnoreEscape) {
    MessageWatcher user({{EscapeKey, nullptr}, {EnterKey, nullptr}});
    RunReport(AcmeRequest("OUT.TXT"));   // no log
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Error reading Client.TBD file"});
    EXPECT_EQ(user.AnswersUsed(), 2u);
}

TEST_F(ReportCommandTest, AWriteErrorIsShownAfterTheOutputIsClosed) {
    // The report goes out in blocks (of the heap block's size: the heap has room for it here): a
    // failed write loses the last block, which holds the end.
    const std::string withoutLastBlock(AcmeReport, 0,
                                       (AcmeReport.size() - 1) / OutputHeapBlockBytes * OutputHeapBlockBytes);
    struct Case {
        const char* name;
        const char* output;
        int fromEnd;            // 0: the run's last file operation fails
        std::string expected;   // what reached the file or the printer
    };
    const Case cases[] = {
        {"the last block to a file", "OUT.TXT", 1, withoutLastBlock},
        {"the file's close", "OUT.TXT", 0, AcmeReport},
        {"a printer fault at the last block", "", 0, withoutLastBlock},   // PRN is never closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostReset();
        KitStartUp();
        BuildFileNames();
        WriteTimeLog(AcmeLog());
        int operations = OperationsOf(AcmeRequest(c.output));
        HostReset();
        KitStartUp();
        BuildFileNames();
        WriteTimeLog(AcmeLog());
        MessageWatcher user;
        HostFailFileOperation(operations - c.fromEnd, DosError::WriteFault);
        RunReport(AcmeRequest(c.output));
        EXPECT_EQ(user.Messages(), std::vector<std::string>{"Error writing the report, error: 29"});
        EXPECT_EQ(c.output[0] != 0 ? FileText("C:\\OUT.TXT") : HostPrinterOutput(), c.expected);
    }
}

TEST_F(ReportCommandTest, ASelectionThatFillsTheStoreIsReportedAndPrintedAsFarAsItGoes) {
    WriteTimeLog(AcmeLog());
    // A run as OpenReport makes it, with a store of three entries.
    ReportRun run{};
    ASSERT_EQ(OpenTimeLog(run.log, run.logRecords), 0);
    run.logOpen = true;
    ASSERT_EQ(CreateReportEntries(run.entries, 4, 32000), 0);
    MessageWatcher user;
    ProduceReport(run, AcmeRequest("OUT.TXT"));
    EXPECT_EQ(user.Messages(), (std::vector<std::string>{"Too many entries, the report stops after entry 3",
                                                         "Report written to OUT.TXT: 1 page"}));
    // Entries 1 and 2 pair; entry 3, the stop written before its start, is left over.
    std::string text = FileText("C:\\OUT.TXT");
    EXPECT_NE(text.find("  12/01/26  12/01/26  09:00:00  10:30:15  1:30:15\r\n"), std::string::npos);
    EXPECT_NE(text.find("Elapsed Time:  1:30:15\f"), std::string::npos);
    EXPECT_FALSE(run.logOpen);
    ExpectNothingLeft();
}

TEST_F(ReportCommandTest, StrayAndDamagedRecordsBillNothingAndAreShown) {
    // A stray stop at 11:00 and another at 12:00 the next day, a stop written with a time before
    // its start's, and a record whose time no clock gives.
    WriteTimeLog({
        LogEvent("ACME", StartLabel, Dec1, Time(9, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(10, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(11, 0, 0)),
        LogEvent("ACME", StartLabel, Dec1, Time(13, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(14, 0, 0)),
        LogEvent("ACME", StartLabel, Dec2, Time(18, 0, 0)),
        LogEvent("ACME", StopLabel, Dec2, Time(17, 0, 0)),
        LogEvent("ACME", StartLabel, Dec2, 0x7FFFFFFF),
        LogEvent("ACME", StopLabel, Dec2, Time(12, 0, 0)),
        LogEvent("ACME", StartLabel, Dec3, Time(8, 0, 0)),
        LogEvent("ACME", StopLabel, Dec3, Time(9, 0, 0)),
        LogEvent("ACME", StartLabel, Dec3, Time(10, 0, 0)),   // still running
    });
    CurrentStatus.clientName.Assign("Acme");
    CurrentStatus.eventDate = Dec3;
    CurrentStatus.eventTime = Time(10, 0, 0);
    CurrentStatus.running = 1;
    MessageWatcher user;
    RunReport(AcmeRequest("ACME.TXT"));
    EXPECT_EQ(FileText("C:\\ACME.TXT"),
              "\r\n"
              "\r\n"
              "\r\n"
              "                                 Acme Report\r\n"
              "\r\n"
              "         Page 1                                                 12/22/2026\r\n"
              "\r\n"
              "              From      To        From      To        Elapsed\r\n"
              "              Date      Date      Time      Time      Time\r\n"
              "\r\n"
              "              12/01/26  12/01/26  09:00:00  10:00:00  1:00:00\r\n"
              "                        12/01/26            11:00:00  Stop time with no start\r\n"
              "              12/01/26  12/01/26  13:00:00  14:00:00  1:00:00\r\n"
              "                        12/02/26            12:00:00  Stop time with no start\r\n"
              "                        12/02/26            17:00:00  Stop time with no start\r\n"
              "              12/02/26            18:00:00            Start time with no stop\r\n"
              "              12/03/26  12/03/26  08:00:00  09:00:00  1:00:00\r\n"
              "                                       Elapsed Time:  3:00:00\r\n"
              "                          Records skipped (damaged):  1\f");
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Report written to ACME.TXT: 1 page"});
    ExpectNothingLeft();
}

// A period's note stands on the line under it from the From Date column; a period without one
// gets no line, and the running period, which is not printed, shows none.
TEST_F(ReportCommandTest, NotesStandUnderTheirPeriods) {
    WriteTimeLog({
        LogEvent("ACME", StartLabel, Dec1, Time(9, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(10, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(11, 0, 0)),
        LogEvent("ACME", StartLabel, Dec1, Time(13, 0, 0)),
        LogEvent("ACME", StopLabel, Dec1, Time(14, 0, 0)),
        LogEvent("ACME", StartLabel, Dec3, Time(10, 0, 0)),
    });
    CurrentStatus.clientName.Assign("Acme");
    CurrentStatus.eventDate = Dec3;
    CurrentStatus.eventTime = Time(10, 0, 0);
    CurrentStatus.running = 1;
    std::vector<uint8_t> notes;
    for (const auto& [start, stop, text] : {std::tuple<ClockTime, ClockTime, const char*>{Time(9, 0, 0), Time(10, 0, 0), "Kick-off, \"all\""},
                                            {-1, Time(11, 0, 0), "Forgot the start"},
                                            {Time(10, 0, 0), -1, "Running, not printed"}}) {
        NoteRecord note = {};
        note.period.client.Assign("ACME");
        note.period.startTime = start;
        note.period.startDate = start < 0 ? -1 : (stop < 0 ? Dec3 : Dec1);
        note.period.stopTime = stop;
        note.period.stopDate = stop < 0 ? -1 : Dec1;
        note.text.Assign(text);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&note);
        notes.insert(notes.end(), p, p + sizeof note);
    }
    HostWriteFile("C:\\CLIENT.TBN", notes);
    MessageWatcher user;
    RunReport(AcmeRequest("ACME.TXT"));
    EXPECT_EQ(FileText("C:\\ACME.TXT"),
              "\r\n"
              "\r\n"
              "\r\n"
              "                                 Acme Report\r\n"
              "\r\n"
              "         Page 1                                                 12/22/2026\r\n"
              "\r\n"
              "              From      To        From      To        Elapsed\r\n"
              "              Date      Date      Time      Time      Time\r\n"
              "\r\n"
              "              12/01/26  12/01/26  09:00:00  10:00:00  1:00:00\r\n"
              "              Kick-off, \"all\"\r\n"
              "                        12/01/26            11:00:00  Stop time with no start\r\n"
              "              Forgot the start\r\n"
              "              12/01/26  12/01/26  13:00:00  14:00:00  1:00:00\r\n"
              "                                       Elapsed Time:  2:00:00\f");
    ExpectNothingLeft();
}

// Periods back to back (each start at the very second of the last stop) with records typed in
// days late among them: the report is the one of the same records written in time order. Equal
// moments keep their file order, so a stop and the next start of the same second stay a stop
// and then a start, however far the late records move them.
TEST_F(ReportCommandTest, RecordsTypedInLateGiveTheReportOfTheLogInTimeOrder) {
    std::vector<LogRecord> log;
    DayNumber day = Dec1 - 20;
    ClockTime moment = Time(8, 0, 0);
    for (int n = 0; n < 600; ++n) {
        if (n % 37 == 5) {
            log.push_back(LogEvent("ACME", StartLabel, day - 3, Time(5, 0, 0) + n * 10));
            log.push_back(LogEvent("ACME", StopLabel, day - 3, Time(5, 1, 0) + n * 10));
        }
        log.push_back(LogEvent("ACME", n % 2 == 0 ? StartLabel : StopLabel, day, moment));
        if (n % 2 == 1) moment += 600 + (n * 37) % 3000;
        if (moment >= Time(18, 0, 0)) {
            ++day;
            moment = Time(8, 0, 0);
        }
    }
    ReportRequest request = AcmeRequest("LATE.TXT");
    request.fromDate = Dec1 - 30;
    WriteTimeLog(log);
    MessageWatcher user;
    RunReport(request);
    std::string late = FileText("C:\\LATE.TXT");
    std::stable_sort(log.begin(), log.end(), [](const LogRecord& a, const LogRecord& b) {
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.eventTime < b.eventTime;
    });
    WriteTimeLog(log);
    request.outputFile.Assign("ORDERED.TXT");
    RunReport(request);
    EXPECT_EQ(late, FileText("C:\\ORDERED.TXT"));
    EXPECT_EQ(late.find("with no"), std::string::npos) << "every start has its stop";
    // Each report says only where it went.
    ASSERT_EQ(user.Messages().size(), 2u);
    for (const std::string& message : user.Messages()) EXPECT_EQ(message.rfind("Report written to ", 0), 0u) << message;
}

// A program that ends in the middle of a report (here the message box that cannot be built
// for lack of heap) still gives back the store's EMS pages and its spill file.
TEST_F(ReportCommandTest, AFatalEndDuringAReportGivesBackTheStore) {
    for (bool ems : {true, false}) {
        SCOPED_TRACE(ems ? "EMS" : "TEMP.ARR");
        HostReset();
        KitStartUp();
        BuildFileNames();
        HostSetEms(ems);
        WriteTimeLog(BigLog());
        HostSetPrinterReady(false);
        ReportRun run;
        ASSERT_TRUE(OpenReport(run));
        EXPECT_EQ(run.entries.medium, ems ? StoreMedium::Ems : StoreMedium::Disk);
        std::vector<std::pair<FarPtr, uint32_t>> taken;
        while (HeapLargestFree() >= 16) {
            uint32_t bytes = HeapLargestFree();
            taken.push_back({HeapAlloc(bytes), bytes});
        }
        MessageWatcher user;
        uint8_t code = 0xFF;
        try {
            ProduceReport(run, AcmeRequest(""));
        } catch (const HostProgramExit& end) {
            code = end.code;
        }
        EXPECT_EQ(code, 0) << "the message box could not be built";
        for (const auto& block : taken) HeapFree(block.first, block.second);
        uint16_t freePages = 0;
        EmsUnallocatedPages(freePages);
        EXPECT_EQ(freePages, ems ? 948 : 0);
        EXPECT_FALSE(HostFileExists("C:\\TEMP.ARR"));
        EXPECT_EQ(FreeHandles(), 15);
        SetExitHandler(nullptr);
    }
}

TEST_F(ReportCommandTest, ACancelledRequestClosesWhatWasOpened) {
    WriteTimeLog(BigLog());
    ReportRun run;
    ASSERT_TRUE(OpenReport(run));
    EXPECT_EQ(run.logRecords, 712u);
    EXPECT_EQ(run.entries.medium, StoreMedium::Disk);
    EXPECT_GE(HeapLargestFree(), heapBefore / 2) << "the store keeps to half the largest free block";
    CloseReport(run);
    CloseReport(run);
    ExpectNothingLeft();
}

TEST_F(ReportCommandTest, ARequestWithoutAClientPrintsNothing) {
    WriteTimeLog({LogEvent("", StartLabel, Dec1, 0), LogEvent("  ", StopLabel, Dec1, 60)});
    MessageWatcher user;
    ReportRequest request = AcmeRequest("OUT.TXT");
    request.clientName.Assign(" \t ");
    RunReport(request);
    EXPECT_FALSE(HostFileExists("C:\\OUT.TXT"));
    EXPECT_TRUE(user.Messages().empty());
    ExpectNothingLeft();
}

TEST_F(ReportCommandTest, ADefaultRequestRunsFromNineteenNinetyToToday) {
    const struct {
        uint16_t year;
        uint8_t month, day;
    } clocks[] = {{2026, 12, 22}, {2075, 3, 1}};   // the two-digit window has moved past 1990 in 2075
    for (const auto& clock : clocks) {
        HostSetClock(clock.year, clock.month, clock.day, 12, 0, 0);
        ReportRequest request = DefaultReportRequest();
        EXPECT_EQ(request.fromDate, 142445) << "1 January 1990";
        EXPECT_EQ(request.toDate, Today());
        EXPECT_EQ(request.clientName.Length(), 0);
        EXPECT_EQ(request.outputFile.Length(), 0);
    }
}

}  // namespace
