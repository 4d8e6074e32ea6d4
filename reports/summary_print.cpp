// Laying out the summary with the report's page header, columns and total line.
#include "reports/summary_print.h"
#include "records/date_time.h"
#include "reports/report_print.h"

namespace {
constexpr int PageWidth = 80;
constexpr int TitleLength = int(sizeof SummaryTitle) - 1;
constexpr int NameColumn = 15;
constexpr int ElapsedColumn = 55;
constexpr int TotalColumn = 40;
constexpr char TotalLabel[] = "Elapsed Time:";
constexpr char SkippedLabel[] = "Records skipped (damaged):";
constexpr int SkippedColumn = TotalColumn + int(sizeof TotalLabel) - int(sizeof SkippedLabel);

template <int Capacity>
void WriteAt(ReportOutput& output, int line, int column, const PString<Capacity>& text) {
    MoveTo(output, uint16_t(line), uint16_t(column));
    WriteText(output, text.text, uint16_t(text.Length()));
}

void WriteAt(ReportOutput& output, int line, int column, const char* text) {
    MoveTo(output, uint16_t(line), uint16_t(column));
    WriteText(output, text);
}

ElapsedText SecondsText(uint32_t seconds) { return ElapsedTimeText(seconds / 3600, seconds / 60 % 60, seconds % 60); }

void PrintHeader(SummaryPage& summary) {
    ReportOutput& output = *summary.output;
    summary.page += 1;
    summary.line += 2;
    WriteAt(output, summary.line, (PageWidth - TitleLength) / 2, SummaryTitle);
    summary.line += 2;
    ElapsedText number;
    number.Clear();
    number.AppendDecimal(summary.page);
    MoveTo(output, uint16_t(summary.line), 10);
    WriteText(output, "Page ");
    WriteText(output, number.text, uint16_t(number.Length()));
    WriteAt(output, summary.line, 65, DateToText(LongDatePicture, Today()));
    summary.line += 2;
    WriteAt(output, summary.line, NameColumn, "Client");
    WriteAt(output, summary.line, ElapsedColumn, "Elapsed");
    WriteAt(output, summary.line + 1, ElapsedColumn, "Time");
    summary.line += 3;
}
}  // namespace

SummaryPage BeginSummary(ReportOutput& output) {
    SummaryPage summary{&output, 0, 2, 0};
    PrintHeader(summary);
    return summary;
}

void PrintSummaryLine(SummaryPage& summary, const ClientName& name, uint32_t seconds) {
    WriteAt(*summary.output, summary.line, NameColumn, Trimmed(name));
    WriteAt(*summary.output, summary.line, ElapsedColumn, SecondsText(seconds));
    summary.totalSeconds += seconds;
    if (++summary.line > LastIntervalLine) {
        EndPage(*summary.output);
        summary.line = 2;
        PrintHeader(summary);
    }
}

void EndSummary(SummaryPage& summary, uint32_t damagedRecords) {
    ReportOutput& output = *summary.output;
    WriteAt(output, summary.line, TotalColumn, TotalLabel);
    WriteAt(output, summary.line, ElapsedColumn, SecondsText(summary.totalSeconds));
    if (damagedRecords != 0) {
        ElapsedText count;
        count.Clear();
        count.AppendDecimal(int32_t(damagedRecords));
        WriteAt(output, summary.line + 1, SkippedColumn, SkippedLabel);
        WriteAt(output, summary.line + 1, ElapsedColumn, count);
    }
    EndPage(output);
}
