// Which output names would write a report over one of Chronex's files: by the full name DOS
// makes of them, whatever the case, the relative path or the "..", under either kind of DOS.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos_system.h"
#include "platform/host/host_control.h"
#include "records/data_files.h"
#include "reports/report_target.h"
#include "resident/kernel_link.h"

namespace {

struct Case {
    const char* name;
    const char* refusedAs;   // the file named in the refusal; "" when the name is free
};

// Chronex in C:\CHRONEX, swapping to the two files in the root.
class ReportTargetTest : public ::testing::TestWithParam<HostKernel> {
protected:
    void SetUp() override { StartIn("C:\\CHRONEX"); }

    void StartIn(const char* startDirectory) {
        HostReset();
        HostSetKernel(GetParam());
        HostSetProgramPath("C:\\CHRONEX\\CHRONEX.EXE");
        HostWriteFile("C:\\CHRONEX\\CHRONEX.EXE", {0x4D, 0x5A});
        HostWriteFile("C:\\WORK\\NOTES.TXT", {});
        BuildFileNames();
        StoreSwapName(offsetof(ManagerBlock, swapFile1), "C:\\CHRONEX1.$$$");
        StoreSwapName(offsetof(ManagerBlock, swapFile2), "C:\\CHRONEX2.$$$");
        ASSERT_EQ(ChangeDirectory(startDirectory), 0);
    }

    static void StoreSwapName(size_t field, const char* name) {
        for (size_t i = 0; i <= std::strlen(name); ++i) BlockWrite(field + i, uint8_t(name[i]));
    }

    static void Check(const Case& c) {
        SCOPED_TRACE(c.name);
        BaseFileName file;
        EXPECT_EQ(IsChronexFile(c.name, file), c.refusedAs[0] != 0);
        char base[BaseFileName::capacity + 1];
        file.CopyTo(base);
        EXPECT_STREQ(base, c.refusedAs);
    }
};

TEST_P(ReportTargetTest, ChronexsFilesAreKnownByTheirFullNames) {
    const Case cases[] = {
        {"CLIENT.TBD", "CLIENT.TBD"},
        {"client.tbp", "CLIENT.TBP"},
        {"Client.Tbr", "CLIENT.TBR"},
        {".\\CLIENT.TBD", "CLIENT.TBD"},
        {"..\\CHRONEX\\CLIENT.TBD", "CLIENT.TBD"},
        {"\\WORK\\..\\CHRONEX\\.\\client.tbd", "CLIENT.TBD"},
        {"C:CLIENT.TBD", "CLIENT.TBD"},
        {"c:\\chronex\\CLIENT.TBP", "CLIENT.TBP"},
        {"C:/CHRONEX/CLIENT.TBR", "CLIENT.TBR"},
        {"CLIENT.TBDX", "CLIENT.TBD"},   // DOS cuts the extension to three letters
        {"CLIENTD.DEL", "CLIENTD.DEL"},
        {"clientc.del", "CLIENTC.DEL"},
        {"OLDCLNT.TBP", "OLDCLNT.TBP"},
        {"Oldclnt.tbd", "OLDCLNT.TBD"},
        {"TEMP.ARR", "TEMP.ARR"},
        {"C:\\CHRONEX1.$$$", "CHRONEX1.$$$"},
        {"..\\chronex2.$$$", "CHRONEX2.$$$"},
        {"CHRONEX.EXE", "CHRONEX.EXE"},
        {"chronex.exe", "CHRONEX.EXE"},
    };
    for (const Case& c : cases) Check(c);
}

TEST_P(ReportTargetTest, OtherNamesAreFree) {
    const Case cases[] = {
        {"", ""},
        {"CLIENT.TXT", ""},
        {"REPORT", ""},
        {"\\CLIENT.TBD", ""},            // the root, not Chronex's directory
        {"..\\WORK\\CLIENT.TBD", ""},
        {"CLIENTXX.TBD", ""},
        {"CHRONEX1.$$$", ""},            // the swap files live in the root
        {"TEMP.AR", ""},
        {"PRN", ""},
        {"D:\\CLIENT.TBD", ""},           // no such drive: DOS could not create it either
        {"..\\..\\CLIENT.TBD", ""},
    };
    for (const Case& c : cases) Check(c);
}

// The spill file is where the report runs, the data files where the program file is.
TEST_P(ReportTargetTest, TheSpillFileFollowsTheStartDirectory) {
    StartIn("C:\\WORK");
    const Case cases[] = {
        {"TEMP.ARR", "TEMP.ARR"},
        {"\\CHRONEX\\TEMP.ARR", ""},
        {"CLIENT.TBD", ""},
        {"..\\CHRONEX\\CLIENT.TBD", "CLIENT.TBD"},
        {"\\chronex\\chronex.exe", "CHRONEX.EXE"},
    };
    for (const Case& c : cases) Check(c);
}

// While the copy swaps to EMS there are no swap files to guard.
TEST_P(ReportTargetTest, SwapFileNamesComeFromTheResidentCopy) {
    StoreSwapName(offsetof(ManagerBlock, swapFile1), "");
    StoreSwapName(offsetof(ManagerBlock, swapFile2), "");
    Check({"C:\\CHRONEX1.$$$", ""});
    StoreSwapName(offsetof(ManagerBlock, swapFile1), "C:\\SWAP\\ONE.$$$");
    Check({"\\swap\\one.$$$", "ONE.$$$"});
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReportTargetTest, ::testing::Values(HostKernel::DosBox, HostKernel::Real),
                         [](const ::testing::TestParamInfo<HostKernel>& info) {
                             return info.param == HostKernel::DosBox ? "DosBox" : "RealKernel";
                         });

}  // namespace
