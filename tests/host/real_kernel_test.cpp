// What only a real DOS kernel shows, against the simulation's real-kernel mode: data files made
// read-only, hidden or system under each command, reports to files and to the printer, and
// critical errors met inside a pop-up, swap files left by an earlier copy. Each behaviour is one table: a new case is one more row.
// A row that meets a known fault names it in knownFault and is skipped until it is mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "dialog_test_support.h"
#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "platform/kit/kit_start.h"
#include "records/data_files.h"
#include "reports/report_command.h"
#include "resident/kernel_link.h"
#include "resident/manager.h"
#include "resident/swap_medium.h"
#include "report_test_support.h"
#include "screen_test_support.h"
#include "shell/popup.h"
#include "shell/start_state.h"

namespace {
// Start-up builds the file names once; every pop-up here comes after such a start.
void PopUpAfterStart() {
    BuildFileNames();
    ChronexPopup();
}
}  // namespace

namespace {
const char* const OldNamesPath = "C:\\OLDCLNT.TBP";
const char* const OldLogPath = "C:\\OLDCLNT.TBD";
const std::string MenuLine = "S(tart) E(nd) P(ause time) R(eport)";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& start) {
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

// The data files as a pop-up finds them: Acme is the current client, Acme and Beta have time
// in the log.
struct DataFiles {
    std::vector<uint8_t> status, names, log;

    static DataFiles Laid(uint8_t running) {
        DataFiles files;
        files.status = StatusBytes("Acme", 9 * 3600, Dec22nd2026, running, 0x0102);
        files.names = ClientBytes({"Acme", "Beta"});
        files.log = LogBytes({{"ACME", "Start time", 8 * 3600, Dec22nd2026},
                              {"ACME", "Stop time", 8 * 3600 + 1800, Dec22nd2026},
                              {"BETA", "Start time", 8 * 3600 + 1800, Dec22nd2026},
                              {"BETA", "Stop time", 9 * 3600, Dec22nd2026},
                              {"ACME", "Start time", 9 * 3600, Dec22nd2026}});
        HostWriteFile(StatusPath, files.status);
        HostWriteFile(NamesPath, files.names);
        HostWriteFile(LogPath, files.log);
        return files;
    }

    // No record lost and no file damaged: the client names and the log still begin with every
    // record they held (a command only appends), or a deletion moved them whole to the backup;
    // the status file still holds one whole record.
    void ExpectNothingLost() const {
        struct File {
            const char* path;
            const char* backup;
            const std::vector<uint8_t>& before;
        } files[] = {{NamesPath, OldNamesPath, names}, {LogPath, OldLogPath, log}};
        for (const File& file : files) {
            bool kept = StartsWith(HostReadFile(file.path), file.before);
            EXPECT_TRUE(kept || HostReadFile(file.backup) == file.before) << file.path << " lost records";
        }
        EXPECT_EQ(HostReadFile(StatusPath).size(), 39u) << "the status file holds one record";
    }
};

// What a pop-up run left: how it ended, the messages it showed, whether the menu came back.
struct PopupRun {
    int exitCode = -1;   // -1: it returned
    bool keysRanOut = false;
    bool menuAgain = false;
    std::vector<std::string> messages;
    std::string standardOutput;

    bool Showed(const std::string& text) const {
        for (const std::string& message : messages)
            if (Lower(message).find(Lower(text)) != std::string::npos) return true;
        return false;
    }
};

// The user's part in a pop-up: the command's keys, then, back at the menu, Q. Message boxes
// are answered with Enter on the way.
PopupRun RunPopup(const std::function<void(UserScript&)>& command) {
    PopupRun run;
    UserScript script;
    command(script);
    script.Then([&run] { run.menuAgain = HostScreenRow(0).find(MenuLine) != std::string::npos; });
    script.Key('q');
    script.Start();
    try {
        PopUpAfterStart();
    } catch (const HostProgramExit& exit) {
        run.exitCode = exit.code;
    } catch (const HostKeysExhausted&) {
        run.keysRanOut = true;
    }
    HostSetKeyPollHook(nullptr);
    run.messages = script.Messages();
    run.standardOutput = HostStandardOutput();
    return run;
}

// A pop-up on a real kernel, with the data files beside the program in C:\.
void EnterRealKernel() {
    HostReset();
    HostSetKernel(HostKernel::Real);
    KitStartUp();
    RecordStartPlace();
    Start.mouseState = NilFar();
}

// Each command's keys from the menu. Start types a new client, so it writes all three files;
// Escape leaves a dialog that stays up after a failure, and does nothing at the menu.
void StartKeys(UserScript& s) { s.Key('s').Keys({keys::Tab, keys::Tab}).Type("Gamma").Key(keys::Enter).Key(keys::Escape); }
void EndKeys(UserScript& s) { s.Key('e').Key(keys::Enter).Key(keys::Escape); }
void PauseKeys(UserScript& s) { s.Key('p'); }
void DeleteKeys(UserScript& s) { s.Key('d').Key(keys::Enter).Key(keys::Escape); }   // Acme, the first

// --- a data file the kernel protects, under each command ---

struct ProtectedFile {
    const char* name;       // the test's name
    const char* path;
    uint16_t attribute;
    void (*command)(UserScript&);
    uint8_t running;        // the status before the command: End needs a running client
    const char* shownName;  // the file a message must name; nullptr: the command shows nothing
    bool writtenInPlace;    // the kernel lets the command write the file, which keeps its attribute
    const char* knownFault;
};

constexpr uint16_t ReadOnly = FileAttribute::ReadOnly, Hidden = FileAttribute::Hidden, System = FileAttribute::System;

const ProtectedFile ProtectedFiles[] = {
    {"NamesReadOnlyAtStart", NamesPath, ReadOnly, StartKeys, 0, "Client.tbp", false, nullptr},
    {"NamesReadOnlyAtEnd", NamesPath, ReadOnly, EndKeys, 1, nullptr, false, nullptr},
    {"NamesReadOnlyAtPause", NamesPath, ReadOnly, PauseKeys, 1, nullptr, false, nullptr},
    {"NamesReadOnlyAtDelete", NamesPath, ReadOnly, DeleteKeys, 0, nullptr, false, nullptr},
    {"StatusReadOnlyAtStart", StatusPath, ReadOnly, StartKeys, 0, "Client.tbr", false, nullptr},
    {"StatusReadOnlyAtEnd", StatusPath, ReadOnly, EndKeys, 1, "Client.tbr", false, nullptr},
    {"StatusReadOnlyAtPause", StatusPath, ReadOnly, PauseKeys, 1, "Client.tbr", false, nullptr},
    {"StatusReadOnlyAtDelete", StatusPath, ReadOnly, DeleteKeys, 0, "Client.tbr", false, nullptr},
    // Hidden and system files refuse only a create over them: the status record is written in
    // place, so the command completes.
    {"StatusHiddenAtStart", StatusPath, Hidden, StartKeys, 0, nullptr, true, nullptr},
    {"StatusSystemAtPause", StatusPath, System, PauseKeys, 0, nullptr, true, nullptr},
    {"LogReadOnlyAtStart", LogPath, ReadOnly, StartKeys, 0, "Client.tbd", false, nullptr},
    {"LogReadOnlyAtEnd", LogPath, ReadOnly, EndKeys, 1, "Client.tbd", false, nullptr},
    {"LogReadOnlyAtPause", LogPath, ReadOnly, PauseKeys, 0, "Client.tbd", false, nullptr},
    {"LogReadOnlyAtDelete", LogPath, ReadOnly, DeleteKeys, 1, nullptr, false, nullptr},
};

void PrintTo(const ProtectedFile& c, std::ostream* out) { *out << c.name; }

class ProtectedFileTest : public ::testing::TestWithParam<ProtectedFile> {};

TEST_P(ProtectedFileTest, TheCommandNamesTheFileAndLosesNoRecord) {
    const ProtectedFile& c = GetParam();
    if (c.knownFault != nullptr) GTEST_SKIP() << c.knownFault;
    EnterRealKernel();
    DataFiles files = DataFiles::Laid(c.running);
    ASSERT_EQ(FileSetAttributes(c.path, c.attribute), 0);
    std::vector<uint8_t> protectedBytes = HostReadFile(c.path);

    PopupRun run = RunPopup(c.command);

    EXPECT_FALSE(run.keysRanOut) << "the pop-up waits where the script cannot follow";
    EXPECT_EQ(run.exitCode, -1) << run.standardOutput;
    EXPECT_TRUE(run.menuAgain);
    if (c.shownName != nullptr) {
        EXPECT_TRUE(run.Showed(c.shownName)) << "no message names " << c.shownName;
    } else {
        EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    }
    if (c.writtenInPlace) {
        uint16_t attributes = 0;
        EXPECT_EQ(FileGetAttributes(c.path, attributes), 0);
        EXPECT_EQ(attributes & c.attribute, c.attribute) << "the attribute is kept";
    } else {
        // The protected file keeps its bytes where it is, or (a deletion) whole as its backup.
        std::string path = c.path;
        std::string backup = path == NamesPath ? OldNamesPath : path == LogPath ? OldLogPath : "";
        EXPECT_TRUE(HostReadFile(c.path) == protectedBytes || (!backup.empty() && HostReadFile(backup) == protectedBytes));
    }
    files.ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(RealKernel, ProtectedFileTest, ::testing::ValuesIn(ProtectedFiles),
                         [](const ::testing::TestParamInfo<ProtectedFile>& info) { return std::string(info.param.name); });

// --- reports to a file and to the printer ---

struct ReportCase {
    const char* name;
    const char* output;                     // "" for the printer
    std::function<void()> arrange;
    std::vector<report_test::MessageWatcher::Answer> answers;
    std::vector<std::string> messages;
    // What reached the output, from the whole report as DOSBox's DOS prints it.
    std::function<std::string(const std::string& whole)> expected;
    const char* knownFault;
};

const char* const ReportPath = "C:\\ACME.TXT";
const std::vector<uint8_t> EarlierText = {'o', 'l', 'd'};

void PutEarlierFile(uint16_t attribute) {
    HostWriteFile(ReportPath, EarlierText);
    ASSERT_EQ(FileSetAttributes(ReportPath, attribute), 0);
}

std::string All(const std::string& whole) { return whole; }
std::string Nothing(const std::string&) { return ""; }
std::string EarlierFile(const std::string&) { return std::string(EarlierText.begin(), EarlierText.end()); }

const ReportCase ReportCases[] = {
    {"ANewFile", "ACME.TXT", [] {}, {}, {}, All, nullptr},
    {"AFileOverAnOrdinaryOne", "ACME.TXT", [] { PutEarlierFile(FileAttribute::Archive); }, {}, {}, All, nullptr},
    {"ThePrinter", "", [] {}, {}, {}, All, nullptr},
    {"ThePrinterOnceItIsReady", "", [] { HostSetPrinterReady(false); },
     {{report_test::EnterKey, [] { HostSetPrinterReady(true); }}}, {"Printer is not ready"}, All, nullptr},
    {"AReadOnlyFile", "ACME.TXT", [] { PutEarlierFile(ReadOnly); }, {}, {"Failed to init printer. Status : 5"},
     EarlierFile, nullptr},
    {"AHiddenFile", "ACME.TXT", [] { PutEarlierFile(Hidden); }, {}, {"Failed to init printer. Status : 5"},
     EarlierFile, nullptr},
    {"AFileOnAnEmptyFloppy", "A:\\ACME.TXT", [] {}, {}, {"Failed to init printer. Status : 162"}, Nothing, nullptr},
    {"AFileOnADiskThatFills", "ACME.TXT", [] { HostSetFreeBytes(512); }, {},
     {"Error writing the report, error: 29"}, [](const std::string& whole) { return whole.substr(0, 512); }, nullptr},
};

// Ten intervals of Acme's: a report of about a kilobyte.
std::vector<LogRecord> AcmeLog() {
    using report_test::Date;
    using report_test::LogEvent;
    using report_test::Time;
    std::vector<LogRecord> log;
    for (int day = 1; day <= 10; ++day) {
        log.push_back(LogEvent("ACME", StartLabel, Date(2026, 12, day), Time(9, 0, 0)));
        log.push_back(LogEvent("ACME", StopLabel, Date(2026, 12, day), Time(10, day, 15)));
    }
    return log;
}

ReportRequest AcmeRequest(const char* output) {
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign("Acme");
    request.outputFile.Assign(output);
    return request;
}

void EnterReport(HostKernel kernel) {
    HostReset();
    HostSetKernel(kernel);
    KitStartUp();
    BuildFileNames();
    report_test::WriteTimeLog(AcmeLog());
}

// The report DOSBox prints: it asks nothing a real kernel answers otherwise.
std::string WholeReport() {
    EnterReport(HostKernel::DosBox);
    RunReport(AcmeRequest(""));
    return HostPrinterOutput();
}

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class RealKernelReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(RealKernelReportTest, TheReportReachesItsOutputOrSaysWhyNot) {
    const ReportCase& c = GetParam();
    if (c.knownFault != nullptr) GTEST_SKIP() << c.knownFault;
    const std::string whole = WholeReport();
    ASSERT_GT(whole.size(), 512u) << "more than the disk that fills can take";
    EnterReport(HostKernel::Real);
    c.arrange();
    std::vector<report_test::MessageWatcher::Answer> answers = c.answers;
    if (answers.empty()) answers = report_test::MessageWatcher::Enters(3);
    report_test::MessageWatcher user(answers);
    RunReport(AcmeRequest(c.output));
    EXPECT_EQ(user.Messages(), c.messages);
    std::vector<uint8_t> file = HostReadFile(ReportPath);
    std::string reached = c.output[0] == 0 ? HostPrinterOutput() : std::string(file.begin(), file.end());
    EXPECT_EQ(reached, c.expected(whole));
    if (c.output[0] != 0) {
        EXPECT_EQ(HostPrinterOutput(), "");
    }
    EXPECT_EQ(report_test::FreeHandles(), 15) << "the output is closed";
}

INSTANTIATE_TEST_SUITE_P(RealKernel, RealKernelReportTest, ::testing::ValuesIn(ReportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// --- critical errors inside a pop-up ---

// The pop-up's DOS calls meet a critical error as its handler makes them fail: error 150 + the
// error's number. Checked calls show it (or their message) and the menu comes again; a call
// nobody checks ends the program through the I/O error stop with that number as exit code.
struct CriticalCase {
    const char* name;
    std::function<void(UserScript&)> command;   // with the fault, set up just before it
    int exitCode;                               // -1: the pop-up returns
    bool menuAgain;                             // and the menu came back before Q
    const char* message;                        // a message that must be shown, or nullptr
    bool statusKept;                            // no command here writes the status
    const char* knownFault;
};

// The fault waits for the nth call naming the file from the moment the script reaches it.
std::function<void(UserScript&)> Meeting(const char* path, uint8_t error, int nth, void (*keys)(UserScript&)) {
    return [=](UserScript& s) {
        s.Then([=] { HostCriticalErrorNamed(path, error, nth); });
        keys(s);
    };
}

void FloppyReport(UserScript& s) { s.Key('r').Type("A:\\ACME.TXT").Key(keys::Enter).Key(keys::Escape); }
void DiskReport(UserScript& s) { s.Key('r').Type(ReportPath).Key(keys::Enter).Key(keys::Escape); }

const CriticalCase CriticalCases[] = {
    {"AReportOnAnEmptyFloppy", FloppyReport, -1, true, "Failed to init printer. Status : 162", true, nullptr},
    // 150 + the error's number, whichever error it is.
    {"AReportToAWriteProtectedDisk", Meeting(ReportPath, HostCritical::WriteProtect, 1, DiskReport), -1, true,
     "Failed to init printer. Status : 150", true, nullptr},
    {"AReportToADriveNotReady", Meeting(ReportPath, HostCritical::DriveNotReady, 1, DiskReport), -1, true,
     "Failed to init printer. Status : 152", true, nullptr},
    {"PauseMeetsAWriteProtectedStatusFile", Meeting(StatusPath, HostCritical::WriteProtect, 1, PauseKeys), -1, true,
     "Error in Client.TBR", true, nullptr},
    {"StartMeetsALogDriveNotReady", Meeting(LogPath, HostCritical::DriveNotReady, 1, StartKeys), -1, true,
     "Error writing Client.TBD file", false, nullptr},
    {"DeleteMeetsABackupItCannotReplace", Meeting(OldNamesPath, HostCritical::GeneralFailure, 1, DeleteKeys), -1, true,
     "Client not deleted: can't replace Oldclnt.tbp, error: 162", true, nullptr},
    // The log's first naming call opens it for copying, the second renames it.
    {"DeleteMeetsARenameThatFails", Meeting(LogPath, HostCritical::DriveNotReady, 2, DeleteKeys), -1, true,
     "Client not deleted: can't rename Client.tbd, error: 152", true, nullptr},
    // At entry the client names are named first by the look for an interrupted deletion, then
    // by their count.
    {"TheEntryCannotLookForTheDataFiles",
     [](UserScript&) { HostCriticalErrorNamed(NamesPath, HostCritical::DriveNotReady, 1); }, -1, false,
     "Interrupted deletion: can't look for the data files, error: 152", true, nullptr},
    {"TheEntryCannotCountTheClients",
     [](UserScript&) { HostCriticalErrorNamed(NamesPath, HostCritical::DriveNotReady, 2); }, -1, false, "Client.TBP", true,
     nullptr},
    {"TheEntryCannotOpenTheStatusFile",
     [](UserScript&) { HostCriticalErrorNamed(StatusPath, HostCritical::DriveNotReady, 1); }, -1, false, "Client.TBR", true,
     nullptr},
};

void PrintTo(const CriticalCase& c, std::ostream* out) { *out << c.name; }

class CriticalErrorTest : public ::testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalErrorTest, TheErrorNumberReachesTheUserAndNothingIsLost) {
    const CriticalCase& c = GetParam();
    if (c.knownFault != nullptr) GTEST_SKIP() << c.knownFault;
    EnterRealKernel();
    DataFiles files = DataFiles::Laid(0);
    HostWriteFile(OldNamesPath, ClientBytes({"Old"}));   // the backup of an earlier deletion
    FillScreenWithPattern();
    ScreenCopy before = CaptureScreen();

    PopupRun run = RunPopup(c.command);   // a fault meant for the entry is set as the script is made

    EXPECT_FALSE(run.keysRanOut) << "the pop-up waits where the script cannot follow";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardOutput;
    EXPECT_EQ(run.menuAgain, c.menuAgain);
    if (c.exitCode >= 0) {
        EXPECT_EQ(run.standardOutput, "Runtime error " + std::to_string(c.exitCode) + "\r\n");
    }
    if (c.message != nullptr) {
        EXPECT_TRUE(run.Showed(c.message)) << c.message;
    }
    EXPECT_TRUE(CaptureScreen() == before) << "the interrupted program's screen comes back";
    files.ExpectNothingLost();
    if (c.statusKept) {
        EXPECT_EQ(HostReadFile(StatusPath), files.status);
    }
}

INSTANTIATE_TEST_SUITE_P(RealKernel, CriticalErrorTest, ::testing::ValuesIn(CriticalCases),
                         [](const ::testing::TestParamInfo<CriticalCase>& info) { return std::string(info.param.name); });
// --- swap files an earlier copy left behind ---

// A copy that ended without cleaning up leaves its swap files hidden and system (or made
// read-only by the user); a real kernel refuses to create over them, so the next copy must
// clear their attributes first. DOSBox, keeping no attributes, cannot show this.
struct LeftSwapFile {
    const char* name;
    uint16_t attributes1, attributes2;   // 0xFFFF: that file is not there
    const char* knownFault;
};

const LeftSwapFile LeftSwapFiles[] = {
    {"NoneLeft", 0xFFFF, 0xFFFF, nullptr},
    {"TheFirstHiddenAndSystem", Hidden | System, 0xFFFF, nullptr},
    {"BothHiddenAndSystem", Hidden | System, Hidden | System, nullptr},
    {"TheFirstReadOnlyToo", ReadOnly | Hidden | System, 0xFFFF, nullptr},
    {"TheSecondReadOnly", 0xFFFF, ReadOnly, nullptr},
};

void PrintTo(const LeftSwapFile& c, std::ostream* out) { *out << c.name; }

class LeftSwapFileTest : public ::testing::TestWithParam<LeftSwapFile> {};

TEST_P(LeftSwapFileTest, TheFirstImageIsWrittenOverThem) {
    const LeftSwapFile& c = GetParam();
    if (c.knownFault != nullptr) GTEST_SKIP() << c.knownFault;
    const char* const Swap1 = "C:\\CHRONEX1.$$$";
    const char* const Swap2 = "C:\\CHRONEX2.$$$";
    HostReset();
    HostSetKernel(HostKernel::Real);
    KernelInit();
    const struct {
        const char* path;
        uint16_t attributes;
    } left[] = {{Swap1, c.attributes1}, {Swap2, c.attributes2}};
    for (const auto& file : left) {
        if (file.attributes == 0xFFFF) continue;
        HostWriteFile(file.path, std::vector<uint8_t>(100, 0xAA));
        ASSERT_EQ(FileSetAttributes(file.path, file.attributes), 0);
    }
    HostSetFreeBytes(1u << 20);
    const uint32_t image = 0x1000;
    FarPtr top = MakeFar(uint16_t(KernelSegment() + KernelParas() + image / 16), 0);

    ASSERT_TRUE(ChooseSwapMedium(top, Swap1, Swap2));

    EXPECT_EQ(HostReadFile(Swap1).size(), size_t(image + SavedVectorTableBytes));
    uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes(Swap1, attributes), 0);
    EXPECT_EQ(attributes & (ReadOnly | Hidden | System), Hidden | System);
}

INSTANTIATE_TEST_SUITE_P(RealKernel, LeftSwapFileTest, ::testing::ValuesIn(LeftSwapFiles),
                         [](const ::testing::TestParamInfo<LeftSwapFile>& info) { return std::string(info.param.name); });
}  // namespace
