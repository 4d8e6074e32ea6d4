// The import's reading and checking: the file's lines, the candidates in heap blocks, and each
// client's periods here collected, sorted and paired as the report does it.
#include "reports/period_import.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/client_names.h"
#include "records/date_time.h"
#include "reports/period_pairing.h"
#include "reports/report_collect.h"
#include "reports/report_request.h"
#include "reports/report_store.h"

namespace {
// What the checks found of a candidate.
enum class Verdict : uint8_t { Add, AlreadyHere, Overlaps };

#pragma pack(push, 1)
struct CandidateCheck {
    uint32_t line;
    uint8_t verdict;
    uint8_t running;
    // The period it overlaps.
    DayNumber startDate;
    ClockTime startTime;
    DayNumber stopDate;
    ClockTime stopTime;
};
#pragma pack(pop)
static_assert(sizeof(CandidateCheck) == 22, "a candidate's check is its line, its verdict and a period");

// The heap the collection keeps beside the blocks: its store's smallest cache and more.
constexpr uint32_t CollectionReserve = 8192;
// A line ends at LF; DOS editors may end the file with Ctrl-Z.
constexpr char EndOfFileMark = 0x1A;

CandidateCheck CheckAt(const PeriodImport& run, uint32_t index) {
    CandidateCheck check;
    FarCopyIn(&check, FarAdvance(run.checks, index * sizeof check), sizeof check);
    return check;
}
void SetCheck(PeriodImport& run, uint32_t index, const CandidateCheck& check) {
    FarCopyOut(FarAdvance(run.checks, index * sizeof check), &check, sizeof check);
}
void SetPeriod(PeriodImport& run, uint32_t index, const ImportedPeriod& period) {
    FarCopyOut(FarAdvance(run.import.periods, index * sizeof period), &period, sizeof period);
}
void SetClient(PeriodImport& run, uint16_t index, const ImportClient& client) {
    FarCopyOut(FarAdvance(run.import.clients, uint32_t(index) * sizeof client), &client, sizeof client);
}

bool Fail(PeriodImport& run, ImportFailure failure, uint16_t error) {
    run.failure = failure;
    run.error = error;
    return false;
}

// Back to the file's first line.
bool Rewind(PeriodImport& run) {
    run.bufferUsed = run.bufferAt = 0;
    run.atEnd = false;
    run.line = 0;
    uint32_t position = 0;
    uint16_t error = FileSeek(run.file, SeekFrom::Start, 0, position);
    return error == DosError::None || Fail(run, ImportFailure::ReadFile, error);
}

// The next line into text, without its CR LF; false at the end of the file or after a failed
// read (failure ReadFile).
bool ReadLine(PeriodImport& run) {
    if (run.atEnd) return false;
    run.textLength = 0;
    run.textTooLong = false;
    bool any = false;
    for (;;) {
        if (run.bufferAt == run.bufferUsed) {
            uint16_t got = 0;
            uint16_t error = FileRead(run.file, run.buffer, sizeof run.buffer, got);
            if (error != DosError::None) {
                run.atEnd = true;
                return Fail(run, ImportFailure::ReadFile, error);
            }
            run.bufferAt = 0;
            run.bufferUsed = got;
            if (got == 0) run.atEnd = true;
        }
        char c = run.atEnd ? EndOfFileMark : run.buffer[run.bufferAt++];
        if (c == EndOfFileMark) {
            run.atEnd = true;
            if (!any) return false;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (run.textLength < ExportLineCapacity) run.text[run.textLength++] = c;
        else run.textTooLong = true;
    }
    if (run.textLength > 0 && run.text[run.textLength - 1] == '\r') --run.textLength;
    ++run.line;
    return true;
}

void FreeBlocks(PeriodImport& run) {
    if (!IsNil(run.import.periods)) HeapFree(run.import.periods, run.capacity * sizeof(ImportedPeriod));
    if (!IsNil(run.checks)) HeapFree(run.checks, run.capacity * sizeof(CandidateCheck));
    if (!IsNil(run.import.clients)) HeapFree(run.import.clients, run.capacity * sizeof(ImportClient));
    run.import.periods = run.checks = run.import.clients = NilFar();
}

// The client's index among the file's clients, added when the file names it first; false when
// the block holds no more.
bool ClientIndex(PeriodImport& run, const ClientName& name, uint16_t& index) {
    const ClientName key = ClientKey(name);
    for (index = 0; index < run.import.clientCount; ++index)
        if (ClientKey(ImportClientAt(run.import, index).name) == key) return true;
    if (run.import.clientCount >= run.capacity || run.import.clientCount == 0xFFFF) return false;
    ImportClient client = {};
    client.name = name;
    SetClient(run, index, client);
    ++run.import.clientCount;
    return true;
}

bool Earlier(DayNumber date, ClockTime time, DayNumber thanDate, ClockTime thanTime) {
    return date < thanDate || (date == thanDate && time < thanTime);
}

// Two periods overlap when each begins before the other ends.
bool Overlap(const ImportedPeriod& a, DayNumber startDate, ClockTime startTime, DayNumber stopDate,
             ClockTime stopTime) {
    return Earlier(a.startDate, a.startTime, stopDate, stopTime) && Earlier(startDate, startTime, a.stopDate, a.stopTime);
}

bool Same(const ImportedPeriod& a, const ImportedPeriod& b) {
    return a.startDate == b.startDate && a.startTime == b.startTime && a.stopDate == b.stopDate &&
           a.stopTime == b.stopTime;
}

// The candidates of one client against one of its periods here: the same start and stop is
// already here; an overlap is kept unless the candidate is already here.
void CheckAgainst(PeriodImport& run, uint16_t client, const ImportedPeriod& here, bool running) {
    for (uint32_t k = 0; k < run.import.periodCount; ++k) {
        ImportedPeriod candidate = ImportedPeriodAt(run.import, k);
        if (candidate.client != client) continue;
        CandidateCheck check = CheckAt(run, k);
        if (!running && Same(candidate, here)) {
            check.verdict = uint8_t(Verdict::AlreadyHere);
        } else if (check.verdict == uint8_t(Verdict::Add) &&
                   Overlap(candidate, here.startDate, here.startTime, here.stopDate, here.stopTime)) {
            check.verdict = uint8_t(Verdict::Overlaps);
            check.running = running;
            check.startDate = here.startDate;
            check.startTime = here.startTime;
            check.stopDate = here.stopDate;
            check.stopTime = here.stopTime;
        } else {
            continue;
        }
        SetCheck(run, k, check);
    }
}

// From the earliest start to the latest stop of the client's candidates.
ImportedPeriod SpanOf(const PeriodImport& run, uint16_t client) {
    ImportedPeriod span = {client, 0, 0, 0, 0};
    bool any = false;
    for (uint32_t k = 0; k < run.import.periodCount; ++k) {
        ImportedPeriod candidate = ImportedPeriodAt(run.import, k);
        if (candidate.client != client) continue;
        if (!any || Earlier(candidate.startDate, candidate.startTime, span.startDate, span.startTime)) {
            span.startDate = candidate.startDate;
            span.startTime = candidate.startTime;
        }
        if (!any || Earlier(span.stopDate, span.stopTime, candidate.stopDate, candidate.stopTime)) {
            span.stopDate = candidate.stopDate;
            span.stopTime = candidate.stopTime;
        }
        any = true;
    }
    return span;
}

// One client's periods in the log, walked as the report walks them.
bool CheckClient(PeriodImport& run, uint16_t client, FileHandle log, uint32_t records, ReportEntries& entries,
                 const RunningPeriod& running) {
    uint32_t position = 0;
    uint16_t error = FileSeek(log, SeekFrom::Start, 0, position);
    if (error != DosError::None) return Fail(run, ImportFailure::ReadLog, error);
    ReportRequest request{};
    request.clientName = ImportClientAt(run.import, client).name;
    request.fromDate = 0;
    request.toDate = DateToDayNumber(31, 12, 3999);
    Selection selection;
    CollectResult collected = CollectEntries(log, records, request, entries, selection);
    if (collected == CollectResult::ReadFailed) return Fail(run, ImportFailure::ReadLog, DosError::ReadFault);
    if (collected == CollectResult::StoreFull) return Fail(run, ImportFailure::StoreFull, 0);
    if (collected != CollectResult::Complete) return Fail(run, ImportFailure::StoreFailed, entries.error);
    SortEntries(entries, selection.entryCount);
    PeriodWalk walk = BeginPeriods(entries, selection, request, running);
    const ImportedPeriod span = SpanOf(run, client);
    const DayNumber today = Today();
    const ClockTime now = CurrentTime();
    PairedPeriod period;
    while (entries.error == 0 && NextPeriod(walk, entries, period)) {
        if (period.kind != PairedKind::Interval && period.kind != PairedKind::Running) continue;
        bool isRunning = period.kind == PairedKind::Running;
        ImportedPeriod here = {client, period.start.eventDate, period.start.eventTime,
                               isRunning ? today : period.stop.eventDate, isRunning ? now : period.stop.eventTime};
        // A period wholly before or after the file's periods of the client meets none of them.
        if (Earlier(here.stopDate, here.stopTime, span.startDate, span.startTime) ||
            Earlier(span.stopDate, span.stopTime, here.startDate, here.startTime))
            continue;
        CheckAgainst(run, client, here, isRunning);
    }
    return entries.error == 0 || Fail(run, ImportFailure::StoreFailed, entries.error);
}

bool CheckAgainstLog(PeriodImport& run) {
    FileHandle log;
    uint32_t records = 0;
    uint16_t error = OpenTimeLog(log, records);
    if (error == DosError::FileNotFound) return true;   // no log yet: nothing here to meet
    if (error != DosError::None) return Fail(run, ImportFailure::ReadLog, error);
    ReportEntries entries;
    error = CreateReportEntries(entries, StoreRowsFor(records), HeapLargestFree());
    bool checked = error == 0 || Fail(run, ImportFailure::StoreFailed, error);
    const RunningPeriod running = RunningFromStatusFile();
    for (uint16_t client = 0; checked && client < run.import.clientCount; ++client)
        checked = CheckClient(run, client, log, records, entries, running);
    if (error == 0) ReleaseReportEntries(entries);
    FileClose(log);
    return checked;
}

// Each candidate still to add against the earlier lines' periods still to add.
void CheckAgainstEarlierLines(PeriodImport& run) {
    for (uint32_t k = 1; k < run.import.periodCount; ++k) {
        CandidateCheck check = CheckAt(run, k);
        if (check.verdict != uint8_t(Verdict::Add)) continue;
        ImportedPeriod candidate = ImportedPeriodAt(run.import, k);
        for (uint32_t j = 0; j < k; ++j) {
            if (CheckAt(run, j).verdict != uint8_t(Verdict::Add)) continue;
            ImportedPeriod earlier = ImportedPeriodAt(run.import, j);
            if (earlier.client != candidate.client) continue;
            if (Same(candidate, earlier)) {
                check.verdict = uint8_t(Verdict::AlreadyHere);
            } else if (Overlap(candidate, earlier.startDate, earlier.startTime, earlier.stopDate, earlier.stopTime)) {
                check.verdict = uint8_t(Verdict::Overlaps);
                check.running = 0;
                check.startDate = earlier.startDate;
                check.startTime = earlier.startTime;
                check.stopDate = earlier.stopDate;
                check.stopTime = earlier.stopTime;
            } else {
                continue;
            }
            SetCheck(run, k, check);
            break;
        }
    }
}
}  // namespace

bool OpenImport(PeriodImport& run, const char* fileName) {
    run = PeriodImport{};
    uint16_t error = FileOpen(fileName, OpenMode::Read, run.file);
    if (error != DosError::None) return Fail(run, ImportFailure::OpenFile, error);
    run.fileOpen = true;
    bool header = ReadLine(run) && !run.textTooLong &&
                  ReadExportLine(run.text, run.textLength, true).kind == ExportLineKind::Header;
    if (!header) {
        if (run.failure == ImportFailure::None) Fail(run, ImportFailure::NotAnExport, 0);
        CloseImport(run);
        return false;
    }
    uint32_t lines = 0;
    while (ReadLine(run)) ++lines;
    if (run.failure != ImportFailure::None || !Rewind(run) || !ReadLine(run)) {   // to the header again
        if (run.failure == ImportFailure::None) Fail(run, ImportFailure::ReadFile, 0);
        CloseImport(run);
        return false;
    }
    // Every line after the header may be a period of a client of its own.
    run.capacity = lines;
    if (lines != 0) {
        constexpr uint32_t PerLine = sizeof(ImportedPeriod) + sizeof(CandidateCheck) + sizeof(ImportClient);
        if (HeapLargestFree() < CollectionReserve || lines > (HeapLargestFree() - CollectionReserve) / PerLine) {
            Fail(run, ImportFailure::TooBig, 0);
            CloseImport(run);
            return false;
        }
        run.import.periods = HeapAlloc(lines * sizeof(ImportedPeriod));
        run.checks = HeapAlloc(lines * sizeof(CandidateCheck));
        run.import.clients = HeapAlloc(lines * sizeof(ImportClient));
        if (IsNil(run.import.periods) || IsNil(run.checks) || IsNil(run.import.clients) ||
            HeapLargestFree() < CollectionReserve) {
            Fail(run, ImportFailure::TooBig, 0);
            CloseImport(run);
            return false;
        }
    }
    return true;
}

bool ReadCandidates(PeriodImport& run) {
    while (ReadLine(run)) {
        if (run.textTooLong) continue;
        ExportLine line = ReadExportLine(run.text, run.textLength, false);
        if (line.fault != ExportLineFault::None) continue;
        if (line.kind == ExportLineKind::Unpaired) ++run.counts.unpaired;
        if (line.kind != ExportLineKind::Period) continue;
        // A period's Description (line.note) stays behind: the data files have no place for it.
        uint16_t client = 0;
        if (run.import.periodCount >= run.capacity || !ClientIndex(run, line.client, client))
            return Fail(run, ImportFailure::TooBig, 0);   // the file grew since it was counted
        ImportedPeriod period = {client, line.startDate, line.startTime, line.stopDate, line.stopTime};
        SetPeriod(run, run.import.periodCount, period);
        CandidateCheck check = {};
        check.line = run.line;
        check.verdict = uint8_t(Verdict::Add);
        SetCheck(run, run.import.periodCount, check);
        ++run.import.periodCount;
    }
    return run.failure == ImportFailure::None;
}

bool CheckImport(PeriodImport& run) {
    for (uint16_t i = 0; i < run.import.clientCount; ++i) {
        ImportClient client = ImportClientAt(run.import, i);
        bool known = false;
        uint16_t error = FindClientInFile(client.name, known);
        if (error != DosError::None) return Fail(run, ImportFailure::ReadNames, error);
        client.isNew = !known;
        SetClient(run, i, client);
    }
    if (!CheckAgainstLog(run)) return false;
    CheckAgainstEarlierLines(run);
    return true;
}

bool NextRefusal(PeriodImport& run, ImportRefusal& refusal) {
    refusal = ImportRefusal{};
    if (!run.refusalsBegun) {
        run.refusalsBegun = true;
        run.nextCandidate = 0;
        if (!Rewind(run) || !ReadLine(run)) return false;   // the header
    }
    while (ReadLine(run)) {
        refusal.line = run.line;
        if (run.textTooLong) {
            refusal.tooLong = true;
            ++run.counts.refused;
            return true;
        }
        ExportLine line = ReadExportLine(run.text, run.textLength, false);
        if (line.fault != ExportLineFault::None) {
            refusal.fault = line.fault;
            ++run.counts.refused;
            return true;
        }
        if (line.kind != ExportLineKind::Period || run.nextCandidate >= run.import.periodCount) continue;
        CandidateCheck check = CheckAt(run, run.nextCandidate++);
        if (check.verdict != uint8_t(Verdict::Overlaps)) continue;
        ++run.counts.refused;
        refusal.running = check.running != 0;
        refusal.startDate = check.startDate;
        refusal.startTime = check.startTime;
        refusal.stopDate = check.stopDate;
        refusal.stopTime = check.stopTime;
        return true;
    }
    return false;
}

const LogImport& PeriodsToAdd(PeriodImport& run, const char* fileName) {
    uint32_t kept = 0;
    for (uint32_t k = 0; k < run.import.periodCount; ++k) {
        Verdict verdict = Verdict(CheckAt(run, k).verdict);
        if (verdict == Verdict::AlreadyHere) ++run.counts.alreadyHere;
        if (verdict != Verdict::Add) continue;
        SetPeriod(run, kept++, ImportedPeriodAt(run.import, k));
    }
    run.import.periodCount = kept;
    run.counts.added = kept;
    run.counts.newClients = 0;
    for (uint16_t i = 0; i < run.import.clientCount; ++i) {
        if (!ImportClientAt(run.import, i).isNew) continue;
        bool used = false;
        for (uint32_t k = 0; k < kept && !used; ++k) used = ImportedPeriodAt(run.import, k).client == i;
        if (used) ++run.counts.newClients;
    }
    // Undo names the file by its base name.
    const char* base = fileName;
    for (const char* c = fileName; *c != 0; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    run.import.fileName.Clear();
    for (const char* c = base; *c != 0 && run.import.fileName.Length() < ClientNameCapacity; ++c)
        run.import.fileName.Append(*c >= 'a' && *c <= 'z' ? char(*c - 'a' + 'A') : *c);
    return run.import;
}

void CloseImport(PeriodImport& run) {
    if (run.fileOpen) FileClose(run.file);
    run.fileOpen = false;
    FreeBlocks(run);
}
