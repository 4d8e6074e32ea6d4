// The report's ready test against both kernels: a disk file is always ready, whatever a DOS
// answers for its output status; a device is ready when its output status says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dos_file.h"
#include "platform/host/host_control.h"
#include "reports/report_output.h"

namespace {
constexpr uint8_t DeviceInformationCall = 0x00, OutputStatusCall = 0x07;

struct Case {
    const char* what;
    const char* output;              // "" for the printer
    std::function<void(ReportOutput&)> arrange;
    bool ready;
};

const Case Cases[] = {
    {"a new file", "REP.TXT", [](ReportOutput&) {}, true},
    {"a file already written", "REP.TXT", [](ReportOutput& out) { WriteText(out, "x"); }, true},
    {"a file whose output status fails", "REP.TXT", [](ReportOutput&) { HostFailIoctl(OutputStatusCall, 1); }, true},
    {"a file whose device information fails", "REP.TXT",
     [](ReportOutput&) { HostFailIoctl(DeviceInformationCall, 1); }, false},
    {"a closed file", "REP.TXT", [](ReportOutput& out) { FileClose(out.handle); }, false},
    {"a ready printer", "", [](ReportOutput&) {}, true},
    {"a printer that has printed", "", [](ReportOutput& out) { WriteText(out, "x"); }, true},
    {"a printer not ready", "", [](ReportOutput&) { HostSetPrinterReady(false); }, false},
    {"a printer whose output status fails", "", [](ReportOutput&) { HostFailIoctl(OutputStatusCall, 1); }, false},
    {"a printer whose device information fails", "",
     [](ReportOutput&) { HostFailIoctl(DeviceInformationCall, 1); }, false},
};

TEST(ReportReadyTest, EachOutputIsReadyAsItsDeviceSaysUnderBothKernels) {
    for (HostKernel kernel : {HostKernel::DosBox, HostKernel::Real}) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(c.what) + (kernel == HostKernel::Real ? ", real kernel" : ", DOSBox"));
            HostReset();
            HostSetKernel(kernel);
            ReportOutput out;
            ASSERT_EQ(OpenReportOutput(out, c.output), 0);
            c.arrange(out);
            EXPECT_EQ(OutputReady(out), c.ready);
            HostFailIoctl(DeviceInformationCall, 0);
            HostFailIoctl(OutputStatusCall, 0);
            CloseReportOutput(out);
        }
    }
}

// Why a file must not be asked: a real kernel calls every disk file "not ready".
TEST(ReportReadyTest, ARealKernelSaysNotReadyForADiskFile) {
    HostReset();
    HostSetKernel(HostKernel::Real);
    FileHandle file;
    ASSERT_EQ(FileCreate("C:\\REP.TXT", 0, file), 0);
    uint16_t info = 0;
    uint8_t status = 0xFF;
    ASSERT_EQ(DeviceInformation(file, info), 0);
    EXPECT_EQ(info, 0x0042) << "drive C:, not yet written";
    ASSERT_EQ(DeviceOutputStatus(file, status), 0);
    EXPECT_EQ(status, 0x00);
    FileClose(file);
}
}  // namespace
