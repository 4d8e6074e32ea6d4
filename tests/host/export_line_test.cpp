// The export's lines read back for the import: each kind of line, every refusal, and the lines
// the export itself writes.
#include <gtest/gtest.h>
#include <string>

#include "reports/csv_export.h"
#include "reports/export_line.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

ExportLine Read(const std::string& text, bool firstLine = false) {
    return ReadExportLine(text.data(), int(text.size()), firstLine);
}

std::string Text(const ClientName& name) { return std::string(name.text, size_t(name.Length())); }

TEST(ExportLine, EachKindOfLineIsToldApart) {
    const std::string header = "\"Client\",\"Start date\",\"Start time\",\"Stop date\",\"Stop time\",\"Hours\",\"Length\",\"Note\"";
    struct Case {
        std::string text;
        bool firstLine;
        ExportLineKind kind;
        ExportLineFault fault;
    } cases[] = {
        {header, true, ExportLineKind::Header, ExportLineFault::None},
        {header + ",\"Description\"", true, ExportLineKind::Header, ExportLineFault::None},
        {header, false, ExportLineKind::Header, ExportLineFault::NotAnExportLine},
        {"", false, ExportLineKind::Blank, ExportLineFault::None},
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::None},
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"Call\"", false, ExportLineKind::Period, ExportLineFault::None},
        {"\"Acme\",2026-03-04,09:00:00,,,,,\"Start time with no stop\"", false, ExportLineKind::Unpaired, ExportLineFault::None},
        {"\"Acme\",,,2026-03-05,17:00:00,,,\"Stop time with no start\"", false, ExportLineKind::Unpaired, ExportLineFault::None},
        {"\"Acme\",2026-03-06,08:00:00,,,,,\"Running\",", false, ExportLineKind::Unpaired, ExportLineFault::None},
        // Refused, each for its own reason.
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00", false, ExportLineKind::Period, ExportLineFault::NotAnExportLine},
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,,", false, ExportLineKind::Period, ExportLineFault::NotAnExportLine},
        {"\"Acme,2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::NotAnExportLine},
        {"\"Acme\"x,2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::NotAnExportLine},
        {"\"Twenty-six characters long\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::NameTooLong},
        {"\"  \",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::NoName},
        {"\"Acme\",2026-02-30,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::BadDate},
        {"\"Acme\",26-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::BadDate},
        {"\"Acme\",2026-03-02,24:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::BadTime},
        {"\"Acme\",2026-03-02,9:00:00,2026-03-02,10:00:00,1.00,1:00:00,", false, ExportLineKind::Period, ExportLineFault::BadTime},
        {"\"Acme\",2026-03-02,10:00:00,2026-03-02,09:59:59,,,", false, ExportLineKind::Period, ExportLineFault::StopBeforeStart},
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"" + std::string(61, 'n') + "\"", false,
         ExportLineKind::Period, ExportLineFault::NoteTooLong},
        {"\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"" + std::string(400, 'n') + "\"", false,
         ExportLineKind::Period, ExportLineFault::NoteTooLong},
    };
    for (const Case& c : cases) {
        ExportLine line = Read(c.text, c.firstLine);
        EXPECT_EQ(int(line.fault), int(c.fault)) << c.text;
        if (c.fault == ExportLineFault::None) {
            EXPECT_EQ(int(line.kind), int(c.kind)) << c.text;
        }
    }
}

TEST(ExportLine, EveryLineTheExportWritesForAPeriodReadsBackAsThatPeriod) {
    const DayNumber d = Date(2026, 11, 3);
    struct Case {
        const char* name;
        ClockTime start;
        DayNumber stopDate;
        ClockTime stop;
    } cases[] = {
        {"Acme", Time(9, 15, 30), d, Time(10, 0, 0)},
        {"Night \"Owl\" Ltd", Time(23, 30, 0), d + 1, Time(1, 0, 0)},
        {"A,B", Time(8, 0, 0), d + 3, Time(9, 0, 0)},
        {"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"", Time(0, 0, 0), d, Time(0, 0, 0)},
        {"Caf\x82 M\x81ller", Time(12, 0, 0), d, Time(23, 59, 59)},
    };
    for (const Case& c : cases) {
        ClientName name;
        name.Assign(c.name);
        PairedPeriod period{};
        period.kind = PairedKind::Interval;
        period.start = LogEvent(c.name, StartLabel, d, c.start);
        period.stop = LogEvent(c.name, StopLabel, c.stopDate, c.stop);
        CsvLine csv = CsvPeriodLine(name, period);
        ASSERT_GE(csv.Length(), 2);
        ExportLine line = ReadExportLine(csv.text, csv.Length() - 2, false);
        EXPECT_EQ(int(line.fault), int(ExportLineFault::None)) << c.name;
        EXPECT_EQ(int(line.kind), int(ExportLineKind::Period)) << c.name;
        EXPECT_EQ(Text(line.client), c.name);
        EXPECT_EQ(line.startDate, d);
        EXPECT_EQ(line.startTime, c.start);
        EXPECT_EQ(line.stopDate, c.stopDate);
        EXPECT_EQ(line.stopTime, c.stop);
    }
}

TEST(ExportLine, TheDescriptionIsTheNoteWithItsQuotesUndone) {
    ExportLine line = Read("\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,,\"Call with \"\"Bob\"\", Inc\"");
    ASSERT_EQ(int(line.fault), int(ExportLineFault::None));
    EXPECT_EQ(std::string(line.note.text, size_t(line.note.Length())), "Call with \"Bob\", Inc");
    EXPECT_EQ(Read("\"Acme\",2026-03-02,09:00:00,2026-03-02,10:00:00,1.00,1:00:00,").note.Length(), 0);
}
}  // namespace
