// The import's reading and checking: the file's lines, the candidates in heap blocks, and each
// client's periods here collected, sorted and paired as the report does it.
#include "reports/period_import.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/change_steps.h"
#include "records/client_names.h"
#include "records/date_time.h"
#include "records/record_copy.h"
#include "reports/period_pairing.h"
#include "reports/report_collect.h"
#include "reports/report_request.h"
#include "reports/report_store.h"

namespace {
// What the checks found of a candidate.
enum class Verdict : uint8_t { Add, AlreadyHere, Overlaps };

#pragma pack(push, 1)
struct Candidate {
    ImportedPeriod period;
    uint32_t line;
    uint8_t verdict;
    uint8_t running;
    uint8_t noted;   // the line gives the period a note
    // The period it overlaps.
    DayNumber startDate;
    ClockTime startTime;
    DayNumber stopDate;
    ClockTime stopTime;
};
#pragma pack(pop)
static_assert(sizeof(Candidate) == 41, "a candidate is its period, its line, its verdict and a period it meets");

// The heap the collection keeps beside the blocks: its store's smallest cache and more.
constexpr uint32_t CollectionReserve = 8192;
// Each line may bring a period, but few name a client of their own: a file with more
// clients than this does not fit.
constexpr uint32_t MostClients = 2048;
// A line ends at LF; DOS editors may end the file with Ctrl-Z.
constexpr char EndOfFileMark = 0x1A;

Candidate CandidateAt(const PeriodImport& run, uint32_t index) {
    Candidate candidate;
    FarCopyIn(&candidate, FarAdvance(run.candidates, index * sizeof candidate), sizeof candidate);
    return candidate;
}
void SetCandidate(PeriodImport& run, uint32_t index, const Candidate& candidate) {
    FarCopyOut(FarAdvance(run.candidates, index * sizeof candidate), &candidate, sizeof candidate);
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

// Only a Description of more than blanks is a note, as in the note dialog.
bool HasNote(const ExportLine& line) { return Trimmed(line.note).Length() != 0; }

// The next line that ReadCandidates made a candidate of, and that candidate; false at the end
// of the file or after a failed read.
bool NextCandidateLine(PeriodImport& run, ExportLine& line, Candidate& candidate) {
    while (ReadLine(run)) {
        if (run.textTooLong) continue;
        line = ReadExportLine(run.text, run.textLength, false);
        if (line.fault != ExportLineFault::None || line.kind != ExportLineKind::Period) continue;
        if (run.nextCandidate >= run.candidateCount) return false;
        candidate = CandidateAt(run, run.nextCandidate++);
        return true;
    }
    return false;
}

void FreeBlocks(PeriodImport& run) {
    if (!IsNil(run.candidates)) HeapFree(run.candidates, run.capacity * sizeof(Candidate));
    if (!IsNil(run.import.clients)) HeapFree(run.import.clients, run.clientCapacity * uint32_t(sizeof(ImportClient)));
    run.candidates = run.import.periods = run.import.clients = NilFar();
}

// The client's index among the file's clients, added when the file names it first; false when
// the block holds no more.
bool ClientIndex(PeriodImport& run, const ClientName& name, uint16_t& index) {
    const ClientName key = ClientKey(name);
    // An export gives each client's lines together: the last client found comes first.
    index = run.lastClient;
    if (index < run.import.clientCount && ClientKey(ImportClientAt(run.import, index).name) == key) return true;
    for (index = 0; index < run.import.clientCount; ++index)
        if (ClientKey(ImportClientAt(run.import, index).name) == key) {
            run.lastClient = index;
            return true;
        }
    if (run.import.clientCount >= run.clientCapacity) return false;
    run.lastClient = index;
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
bool Overlap(const ImportedPeriod& a, const ImportedPeriod& b) {
    return Earlier(a.startDate, a.startTime, b.stopDate, b.stopTime) &&
           Earlier(b.startDate, b.startTime, a.stopDate, a.stopTime);
}

bool Same(const ImportedPeriod& a, const ImportedPeriod& b) {
    return a.startDate == b.startDate && a.startTime == b.startTime && a.stopDate == b.stopDate &&
           a.stopTime == b.stopTime;
}

void MarkOverlap(Candidate& candidate, const ImportedPeriod& other, bool running) {
    candidate.verdict = uint8_t(Verdict::Overlaps);
    candidate.running = running;
    candidate.startDate = other.startDate;
    candidate.startTime = other.startTime;
    candidate.stopDate = other.stopDate;
    candidate.stopTime = other.stopTime;
}

// Whether a comes before b: by client, start, stop and line, or (byLine) by line alone.
bool Before(const Candidate& a, const Candidate& b, bool byLine) {
    if (byLine) return a.line < b.line;
    const ImportedPeriod &p = a.period, &q = b.period;
    if (p.client != q.client) return p.client < q.client;
    if (p.startDate != q.startDate || p.startTime != q.startTime)
        return Earlier(p.startDate, p.startTime, q.startDate, q.startTime);
    if (p.stopDate != q.stopDate || p.stopTime != q.stopTime)
        return Earlier(p.stopDate, p.stopTime, q.stopDate, q.stopTime);
    return a.line < b.line;
}

// Shell sort with halving gaps over the candidates.
void SortCandidates(PeriodImport& run, bool byLine) {
    const uint32_t count = run.candidateCount;
    for (uint32_t gap = count / 2; gap > 0; gap /= 2) {
        for (uint32_t i = gap; i < count; ++i) {
            Candidate moving = CandidateAt(run, i);
            uint32_t j = i;
            for (; j >= gap; j -= gap) {
                Candidate before = CandidateAt(run, j - gap);
                if (!Before(moving, before, byLine)) break;
                SetCandidate(run, j, before);
            }
            if (j != i) SetCandidate(run, j, moving);
        }
    }
}

// One client's periods in the log, walked as the report walks them, against its candidates
// (from first to end, sorted by start): the same start and stop is already here; an overlap is
// kept unless the candidate is already here. Both come in the order of their starts, so the
// candidates that end before a period here begins are passed for good.
bool CheckClient(PeriodImport& run, uint16_t client, uint32_t first, uint32_t end, FileHandle log, uint32_t records,
                 ReportEntries& entries, const RunningPeriod& running) {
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
    const DayNumber today = Today();
    const ClockTime now = CurrentTime();
    PairedPeriod period;
    while (entries.error == 0 && NextPeriod(walk, entries, period)) {
        if (period.kind != PairedKind::Interval && period.kind != PairedKind::Running) continue;
        bool isRunning = period.kind == PairedKind::Running;
        ImportedPeriod here = {client, period.start.eventDate, period.start.eventTime,
                               isRunning ? today : period.stop.eventDate, isRunning ? now : period.stop.eventTime};
        while (first < end) {
            ImportedPeriod candidate = CandidateAt(run, first).period;
            if (!Earlier(candidate.stopDate, candidate.stopTime, here.startDate, here.startTime)) break;
            ++first;
        }
        for (uint32_t k = first; k < end; ++k) {
            Candidate candidate = CandidateAt(run, k);
            if (Earlier(here.stopDate, here.stopTime, candidate.period.startDate, candidate.period.startTime)) break;
            if (!isRunning && Same(candidate.period, here)) candidate.verdict = uint8_t(Verdict::AlreadyHere);
            else if (candidate.verdict == uint8_t(Verdict::Add) && Overlap(candidate.period, here))
                MarkOverlap(candidate, here, isRunning);
            else continue;
            SetCandidate(run, k, candidate);
        }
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
    // The candidates are sorted by client: each client's are one run of them.
    for (uint32_t first = 0; checked && first < run.candidateCount;) {
        const uint16_t client = CandidateAt(run, first).period.client;
        uint32_t end = first + 1;
        while (end < run.candidateCount && CandidateAt(run, end).period.client == client) ++end;
        checked = CheckClient(run, client, first, end, log, records, entries, running);
        first = end;
    }
    if (error == 0) ReleaseReportEntries(entries);
    FileClose(log);
    return checked;
}

// The candidates still to add against each other, client by client in the order of their
// starts: one that begins before the latest stop of those added so far overlaps that one; one
// the same as the last added is a line given twice, already here once it is added.
void CheckAgainstEachOther(PeriodImport& run) {
    bool any = false;
    Candidate last = {}, latest = {};
    for (uint32_t k = 0; k < run.candidateCount; ++k) {
        Candidate candidate = CandidateAt(run, k);
        if (any && candidate.period.client != last.period.client) any = false;
        if (candidate.verdict != uint8_t(Verdict::Add)) continue;
        if (any && Same(candidate.period, last.period)) {
            candidate.verdict = uint8_t(Verdict::AlreadyHere);
        } else if (any && Overlap(candidate.period, latest.period)) {
            MarkOverlap(candidate, latest.period, false);
        } else {
            if (!any || Earlier(latest.period.stopDate, latest.period.stopTime, candidate.period.stopDate,
                                candidate.period.stopTime))
                latest = candidate;
            last = candidate;
            any = true;
            continue;
        }
        SetCandidate(run, k, candidate);
    }
}
}  // namespace

bool OpenImport(PeriodImport& run, const char* fileName) {
    run = PeriodImport{};
    uint16_t error = FileOpen(fileName, OpenMode::Read, run.file);
    if (error != DosError::None) return Fail(run, ImportFailure::OpenFile, error);
    run.fileOpen = true;
    ImportFailure failure = ImportFailure::NotAnExport;
    uint32_t lines = 0;
    if (ReadLine(run) && !run.textTooLong &&
        ReadExportLine(run.text, run.textLength, true).kind == ExportLineKind::Header) {
        failure = ImportFailure::ReadFile;
        while (ReadLine(run)) ++lines;
        // Back to the line after the header.
        if (run.failure == ImportFailure::None && Rewind(run) && ReadLine(run)) {
            // Every line after the header may be a period.
            failure = ImportFailure::TooBig;
            run.capacity = lines;
            run.clientCapacity = lines < MostClients ? uint16_t(lines) : uint16_t(MostClients);
            if (lines == 0) return true;
            run.candidates = HeapAlloc(lines * sizeof(Candidate));
            run.import.clients = HeapAlloc(run.clientCapacity * uint32_t(sizeof(ImportClient)));
            if (!IsNil(run.candidates) && !IsNil(run.import.clients) && HeapLargestFree() >= CollectionReserve)
                return true;
        }
    }
    if (run.failure == ImportFailure::None) Fail(run, failure, 0);
    CloseImport(run);
    return false;
}

bool ReadCandidates(PeriodImport& run) {
    while (ReadLine(run)) {
        if (run.textTooLong) continue;
        ExportLine line = ReadExportLine(run.text, run.textLength, false);
        if (line.fault != ExportLineFault::None) continue;
        if (line.kind == ExportLineKind::Unpaired) ++run.counts.unpaired;
        if (line.kind != ExportLineKind::Period) continue;
        Candidate candidate = {};
        if (run.candidateCount >= run.capacity || !ClientIndex(run, line.client, candidate.period.client))
            return Fail(run, ImportFailure::TooBig, 0);   // too many clients, or a file grown since
        candidate.period.startDate = line.startDate;
        candidate.period.startTime = line.startTime;
        candidate.period.stopDate = line.stopDate;
        candidate.period.stopTime = line.stopTime;
        candidate.line = run.line;
        candidate.verdict = uint8_t(Verdict::Add);
        candidate.noted = HasNote(line);
        SetCandidate(run, run.candidateCount++, candidate);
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
    SortCandidates(run, false);
    if (!CheckAgainstLog(run)) return false;
    CheckAgainstEachOther(run);
    // Back in the order of the lines, for the refusals and for the log.
    SortCandidates(run, true);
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
        if (line.kind != ExportLineKind::Period || run.nextCandidate >= run.candidateCount) continue;
        Candidate check = CandidateAt(run, run.nextCandidate++);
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

bool PrepareImportNotes(PeriodImport& run, NotesPrepared& notes) {
    notes = NotesPrepared{DosError::None, DataFile::Notes, false, EmptyFingerprint(PresentFingerprint)};
    bool any = false;
    for (uint32_t k = 0; k < run.candidateCount && !any; ++k) {
        Candidate candidate = CandidateAt(run, k);
        any = candidate.noted && Verdict(candidate.verdict) == Verdict::Add;
    }
    if (!any) return true;
    // The notes move with the change: "Client.tbn" is there first, to become their backup (and
    // so that a work file found without it is always whole).
    run.madeNotesFile = !IsOrdinaryFile(DataFileName(DataFile::Notes));
    notes.error = CreateIfMissing(DataFile::Notes);
    if (notes.error == DosError::None)
        notes.error = FingerprintOf(DataFile::Notes, PresentFingerprint, run.import.notesFound);
    if (notes.error != DosError::None) {
        DropImportNotes(run);
        return false;
    }
    NotesEdit edit = {};
    edit.kind = NotesEditKind::AddNotes;
    NotesRewrite rewrite;
    if (!BeginNotesRewrite(edit, true, rewrite)) {
        notes = rewrite.prepared;
        DropImportNotes(run);
        return false;
    }
    run.nextCandidate = 0;
    bool read = Rewind(run) && ReadLine(run);   // the header
    ExportLine line;
    Candidate candidate;
    while (read && NextCandidateLine(run, line, candidate)) {
        if (!candidate.noted || Verdict(candidate.verdict) != Verdict::Add) continue;
        LogRecord start = {}, stop = {};
        start.eventDate = candidate.period.startDate;
        start.eventTime = candidate.period.startTime;
        stop.eventDate = candidate.period.stopDate;
        stop.eventTime = candidate.period.stopTime;
        AddNoteToRewrite(rewrite, KeyOfPeriod(line.client, &start, &stop), line.note);
    }
    if (run.failure != ImportFailure::None) {
        EndNotesRewrite(rewrite);
        DropImportNotes(run);
        return false;
    }
    notes = EndNotesRewrite(rewrite);
    run.import.withNotes = notes.changed;
    run.import.notes = notes.written;
    if (notes.error != DosError::None) DropImportNotes(run);
    return notes.error == DosError::None;
}

void DropImportNotes(PeriodImport& run) {
    DiscardNotes();
    run.import.withNotes = false;
    if (run.madeNotesFile && SizeOf(DataFile::Notes) == 0) FileDelete(DataFileName(DataFile::Notes));
    run.madeNotesFile = false;
}

const LogImport& PeriodsToAdd(PeriodImport& run, const ClientName& fileName) {
    // Each kept period is written at or before its candidate's place: the block is read ahead
    // of the writing.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < run.candidateCount; ++k) {
        Candidate candidate = CandidateAt(run, k);
        if (Verdict(candidate.verdict) == Verdict::AlreadyHere) ++run.counts.alreadyHere;
        if (Verdict(candidate.verdict) != Verdict::Add) continue;
        FarCopyOut(FarAdvance(run.candidates, kept++ * sizeof(ImportedPeriod)), &candidate.period, sizeof(ImportedPeriod));
    }
    run.import.periods = run.candidates;
    run.import.periodCount = kept;
    run.counts.added = kept;
    // A new client stays new only with a period to add: it is marked by its periods first.
    constexpr uint8_t NewWithPeriod = 2;
    for (uint32_t k = 0; k < kept; ++k) {
        const uint16_t index = ImportedPeriodAt(run.import, k).client;
        ImportClient client = ImportClientAt(run.import, index);
        if (client.isNew == 0 || client.isNew == NewWithPeriod) continue;
        client.isNew = NewWithPeriod;
        SetClient(run, index, client);
    }
    run.counts.newClients = 0;
    for (uint16_t i = 0; i < run.import.clientCount; ++i) {
        ImportClient client = ImportClientAt(run.import, i);
        client.isNew = client.isNew == NewWithPeriod;
        run.counts.newClients = uint16_t(run.counts.newClients + client.isNew);
        SetClient(run, i, client);
    }
    run.import.fileName.Assign(fileName);
    return run.import;
}

void CloseImport(PeriodImport& run) {
    if (run.fileOpen) FileClose(run.file);
    run.fileOpen = false;
    FreeBlocks(run);
}
