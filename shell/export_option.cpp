// "/E" from the DOS prompt: its arguments checked, the export run, and its outcome as a line
// on standard output.
#include "shell/export_option.h"
#include "platform/dos_system.h"
#include "records/date_time.h"
#include "reports/csv_export.h"
#include "reports/report_request.h"
#include "reports/report_target.h"
#include "shell/output_line.h"

namespace {
constexpr const char* Usage = "Use CHRONEX /E file [from [to]], dates as mm/dd/yy";

int SayError(const char* first, const char* name, uint16_t error) {
    String255 line;
    line.Assign(first);
    line.Append(name);
    line.Append(", error: ");
    line.AppendDecimal(error);
    return SayLine(line, ExportExit::Failed);
}

// Argument n as a date, or the given default when there is no such argument; -1 when it is
// there but no date.
DayNumber DateArgument(int n, DayNumber absent, char (&text)[128]) {
    text[0] = 0;
    if (ArgumentCount() < n) return absent;
    int length = Argument(n, text, sizeof text);
    if (length > DateText::capacity) return -1;
    DateText date;
    date.Assign(text);
    return TextToDate(DatePicture, date);
}
}  // namespace

int ExportFromCommandLine() {
    if (ArgumentCount() < 2) return SayLine("No file name given. ", Usage, ExportExit::Failed);
    if (ArgumentCount() > 4) return SayLine("Too many arguments. ", Usage, ExportExit::Failed);
    char name[128];
    Argument(2, name, sizeof name);
    BaseFileName own;
    if (IsChronexFile(name, own)) {
        String255 line;
        line.Assign("Can't write the export over Chronex's file ");
        line.Append(own);
        return SayLine(line, ExportExit::Failed);
    }
    char text[128];
    DayNumber fromDate = DateArgument(3, 0, text);
    if (fromDate < 0) return SayLine("Not a date (mm/dd/yy): ", text, ExportExit::Failed);
    DayNumber toDate = DateArgument(4, DateToDayNumber(31, 12, 3999), text);
    if (toDate < 0) return SayLine("Not a date (mm/dd/yy): ", text, ExportExit::Failed);
    if (toDate < fromDate) return SayLine("The to date comes before the from date", "", ExportExit::Failed);

    ExportOutcome outcome = ExportPeriods(name, fromDate, toDate);
    switch (outcome.failure) {
    case ExportFailure::None: break;
    case ExportFailure::LogUnreadable: return SayError("Error reading ", "Client.TBD file", outcome.error);
    case ExportFailure::NoMemory: return SayLine("Not enough memory for the client names", "", ExportExit::Failed);
    case ExportFailure::StoreFailed: return SayError("Export store failed for ", name, outcome.error);
    case ExportFailure::StoreFull: return SayLine("Too many entries for one client, nothing written to ", name, ExportExit::Failed);
    case ExportFailure::OutputFailed: return SayError("Error writing ", name, outcome.error);
    case ExportFailure::Cancelled: return SayLine("Export cancelled, nothing written to ", name, ExportExit::Failed);
    }
    String255 line;
    line.Clear();
    line.AppendDecimal(int32_t(outcome.periods));
    line.Append(" periods written to ");
    line.Append(name);
    if (outcome.damagedRecords != 0) {
        line.Append(", records skipped (damaged): ");
        line.AppendDecimal(int32_t(outcome.damagedRecords));
    }
    return SayLine(line, ExportExit::Written);
}
