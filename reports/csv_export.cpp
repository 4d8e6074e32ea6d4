// The export's file: its lines, and the walk over every client of the names file and the log.
#include "reports/csv_export.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/date_time.h"
#include "reports/report_collect.h"
#include "reports/report_print.h"
#include "reports/work_progress.h"

namespace {
void AppendTwoDigits(CsvLine& line, int value) {
    line.Append(char('0' + value / 10 % 10));
    line.Append(char('0' + value % 10));
}

void AppendDate(CsvLine& line, DayNumber date) {
    int day, month, year;
    DayNumberToDate(date, day, month, year);
    AppendTwoDigits(line, year / 100);
    AppendTwoDigits(line, year);
    line.Append('-');
    AppendTwoDigits(line, month);
    line.Append('-');
    AppendTwoDigits(line, day);
}

// The date and the time of a moment, or two empty fields.
void AppendMoment(CsvLine& line, const LogRecord* moment) {
    line.Append(',');
    if (moment != nullptr) AppendDate(line, moment->eventDate);
    line.Append(',');
    if (moment != nullptr) line.Append(TimeToText(TimePicture, moment->eventTime));
}

template <int Capacity>
void AppendQuoted(CsvLine& line, const PString<Capacity>& text) {
    line.Append('"');
    for (int i = 0; i < text.Length(); ++i) {
        if (text.text[i] == '"') line.Append('"');
        line.Append(text.text[i]);
    }
    line.Append('"');
}

// Hours to the nearest hundredth, a half rounded up.
void AppendDecimalHours(CsvLine& line, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    uint32_t hundredths = (seconds % 3600 * 100 + 1800) / 3600;
    if (hundredths == 100) {
        hours += 1;
        hundredths = 0;
    }
    line.AppendDecimal(int32_t(hours));
    line.Append('.');
    AppendTwoDigits(line, int(hundredths));
}

const char* NoteOf(PairedKind kind) {
    if (kind == PairedKind::StartWithoutStop) return "\"Start time with no stop\"";
    if (kind == PairedKind::StopWithoutStart) return "\"Stop time with no start\"";
    if (kind == PairedKind::Running) return "\"Running\"";
    return "";
}
}  // namespace

CsvLine CsvPeriodLine(const ClientName& client, const PairedPeriod& period) {
    CsvLine line;
    line.Clear();
    AppendQuoted(line, client);
    bool hasStart = period.kind != PairedKind::StopWithoutStart;
    bool hasStop = period.kind == PairedKind::Interval || period.kind == PairedKind::StopWithoutStart;
    AppendMoment(line, hasStart ? &period.start : nullptr);
    AppendMoment(line, hasStop ? &period.stop : nullptr);
    line.Append(',');
    if (period.kind == PairedKind::Interval) {
        uint32_t seconds = IntervalSeconds(period);
        AppendDecimalHours(line, seconds);
        line.Append(',');
        line.Append(ElapsedTimeText(seconds / 3600, seconds / 60 % 60, seconds % 60));
    } else {
        line.Append(',');
    }
    line.Append(',');
    line.Append(NoteOf(period.kind));
    line.Append("\r\n");
    return line;
}

namespace {
// What the export holds open while it runs.
struct ExportRun {
    FileHandle log;
    bool logOpen;
    uint32_t logRecords;
    ReportEntries entries;
    ClientNameList names;
    ClientNameList keys;     // the client key of each name, at the same index
    ReportOutput output;
    ExportOutcome outcome;
};

bool Failed(ExportRun& run, ExportFailure failure, uint16_t error) {
    run.outcome.failure = failure;
    run.outcome.error = error;
    return false;
}

bool Rewind(ExportRun& run) {
    uint32_t position = 0;
    if (!run.logOpen) return true;
    uint16_t error = FileSeek(run.log, SeekFrom::Start, 0, position);
    return error == DosError::None || Failed(run, ExportFailure::LogUnreadable, error);
}

// One client's lines, collected and sorted by the report's own steps.
bool ExportClient(ExportRun& run, const ClientName& name, DayNumber fromDate, DayNumber toDate) {
    if (!run.logOpen) return true;
    if (!Rewind(run)) return false;
    ReportRequest request{};
    request.clientName = name;
    request.fromDate = fromDate;
    request.toDate = toDate;
    Selection selection;
    CollectResult collected = CollectEntries(run.log, run.logRecords, request, run.entries, selection);
    run.outcome.damagedRecords += selection.damagedRecords;
    if (collected == CollectResult::ReadFailed) return Failed(run, ExportFailure::LogUnreadable, DosError::ReadFault);
    if (collected == CollectResult::StoreFull) return Failed(run, ExportFailure::StoreFull, 0);
    if (collected == CollectResult::Complete) SortEntries(run.entries, selection.entryCount);
    PeriodWalk walk = BeginPeriods(selection.entryCount);
    BeginPhase(WritingWork, selection.entryCount);
    PairedPeriod period;
    // The steps are the entries a period took, one or two.
    uint32_t entriesRead = 0;
    while (!WorkCancelled() && run.entries.error == 0 && NextPeriod(walk, run.entries, period)) {
        CsvLine line = CsvPeriodLine(Trimmed(name), period);
        WriteText(run.output, line.text, uint16_t(line.Length()));
        ++run.outcome.periods;
        StepWork(uint16_t(walk.next - 1 - entriesRead));
        entriesRead = walk.next - 1;
    }
    if (WorkCancelled()) return Failed(run, ExportFailure::Cancelled, 0);
    if (run.entries.error != 0) return Failed(run, ExportFailure::StoreFailed, run.entries.error);
    return run.output.error == 0 || Failed(run, ExportFailure::OutputFailed, run.output.error);
}

bool KnownKey(const ExportRun& run, const ClientName& key, int below) {
    for (int i = 1; i < below; ++i)
        if (ClientNameAt(run.keys, i) == key) return true;
    return false;
}

// The log's clients that "Client.tbp" lacks, one pass each, in the order of their keys.
bool ExportUnlistedClients(ExportRun& run, DayNumber fromDate, DayNumber toDate) {
    ClientName last{};
    bool first = true;
    for (;;) {
        if (!Rewind(run)) return false;
        bool found = false;
        ClientName next{};
        BeginPhase(ReadingLogWork, run.logRecords);
        for (uint32_t n = 0; run.logOpen && n < run.logRecords; ++n) {
            if (!StepWork(1)) return Failed(run, ExportFailure::Cancelled, 0);
            LogRecord record;
            uint16_t read = 0;
            uint16_t error = FileRead(run.log, &record, sizeof record, read);
            if (error != DosError::None || read != sizeof record)
                return Failed(run, ExportFailure::LogUnreadable, error != 0 ? error : DosError::ReadFault);
            ClientName key = ClientKey(record.clientName);
            if (!first && Compare(key, last) <= 0) continue;
            if (found && Compare(key, next) >= 0) continue;
            if (KnownKey(run, key, run.keys.count + 1)) continue;
            next = key;
            found = true;
        }
        if (!found) return true;
        if (!ExportClient(run, next, fromDate, toDate)) return false;
        last = next;
        first = false;
    }
}

bool OpenExport(ExportRun& run, const char* fileName) {
    uint16_t error = OpenTimeLog(run.log, run.logRecords);
    if (error != DosError::None && error != DosError::FileNotFound)
        return Failed(run, ExportFailure::LogUnreadable, error);
    run.logOpen = error == DosError::None;
    // The line comes up before the store takes the heap: the row it covers is kept there.
    BeginWork(run.logRecords);
    BeginPhase(ReadingLogWork, run.logRecords);
    StepWork(0);
    if (!AllocateClientNameList(run.names)) return Failed(run, ExportFailure::NoMemory, 0);
    LoadClientNames(run.names);
    run.keys.capacity = run.names.count;
    run.keys.names = HeapAlloc(uint32_t(run.keys.capacity) * sizeof(ClientName));
    if (run.keys.capacity > 0 && IsNil(run.keys.names)) return Failed(run, ExportFailure::NoMemory, 0);
    for (int i = 1; i <= run.names.count; ++i) SetClientNameAt(run.keys, i, ClientKey(ClientNameAt(run.names, i)));
    run.keys.count = run.names.count;
    if (run.logOpen) {
        error = CreateReportEntries(run.entries, StoreRowsFor(run.logRecords), HeapLargestFree());
        if (error != 0) return Failed(run, ExportFailure::StoreFailed, error);
    }
    error = OpenReportOutput(run.output, fileName);
    if (error != DosError::None) return Failed(run, ExportFailure::OutputFailed, error);
    WriteText(run.output, CsvHeader);
    return true;
}

void CloseExport(ExportRun& run, const char* fileName, bool written) {
    uint16_t error = CloseReportOutput(run.output);
    if (written && error != DosError::None) Failed(run, ExportFailure::OutputFailed, error);
    if (written && run.outcome.failure != ExportFailure::None) FileDelete(fileName);
    ReleaseReportEntries(run.entries);
    if (!IsNil(run.keys.names)) HeapFree(run.keys.names, uint32_t(run.keys.capacity) * sizeof(ClientName));
    FreeClientNameList(run.names);
    if (run.logOpen) FileClose(run.log);
    EndWork();
}

ExportRun exportRun;   // out of the small stack
}  // namespace

ExportOutcome ExportPeriods(const char* fileName, DayNumber fromDate, DayNumber toDate) {
    ExportRun& run = exportRun;
    run = ExportRun{};
    bool opened = OpenExport(run, fileName);
    if (opened) {
        bool whole = true;
        // Two stored spellings of one client export its periods once.
        for (int i = 1; whole && i <= run.names.count; ++i)
            if (!KnownKey(run, ClientNameAt(run.keys, i), i))
                whole = ExportClient(run, ClientNameAt(run.names, i), fromDate, toDate);
        if (whole) ExportUnlistedClients(run, fromDate, toDate);
    }
    CloseExport(run, fileName, opened);
    return run.outcome;
}
