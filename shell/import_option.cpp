// "/I" from the DOS prompt: the file read and checked, its refused lines and the outcome as
// lines on standard output, the import written as one change of the data files.
#include "shell/import_option.h"
#include "boxes/message_box.h"
#include "platform/dos_system.h"
#include "records/change_recovery.h"
#include "records/date_time.h"
#include "records/log_import.h"
#include "records/period_notes.h"
#include "reports/period_import.h"
#include "shell/output_line.h"

namespace {
constexpr const char* Usage = "Use CHRONEX /I file, a file that CHRONEX /E wrote";

void AppendError(String255& line, uint16_t error) {
    line.Append(", error: ");
    line.AppendDecimal(error);
}

void AppendMoment(String255& line, DayNumber date, ClockTime time) {
    line.Append(DateToText(DatePicture, date));
    line.Append(' ');
    line.Append(TimeToText(TimePicture, time));
}

const char* ReasonOf(ExportLineFault fault) {
    switch (fault) {
    case ExportLineFault::None: break;
    case ExportLineFault::NotAnExportLine: return "not a line of the export";
    case ExportLineFault::NameTooLong: return "client name longer than 25 characters";
    case ExportLineFault::NoName: return "no client name";
    case ExportLineFault::BadDate: return "not a date (YYYY-MM-DD)";
    case ExportLineFault::BadTime: return "not a time (hh:mm:ss)";
    case ExportLineFault::StopBeforeStart: return "stop before start";
    case ExportLineFault::NoteTooLong: return "description longer than 60 characters";
    }
    return "longer than any line of the export";
}

// "line 12: overlaps 03/02/26 09:00:00 - 10:00:00", the stop's date given when it is another.
void SayRefusal(const ImportRefusal& refusal) {
    String255 line;
    line.Assign("line ");
    line.AppendDecimal(int32_t(refusal.line));
    line.Append(": ");
    if (refusal.tooLong || refusal.fault != ExportLineFault::None) {
        line.Append(refusal.tooLong ? ReasonOf(ExportLineFault::None) : ReasonOf(refusal.fault));
    } else if (refusal.running) {
        line.Append("overlaps the running period since ");
        AppendMoment(line, refusal.startDate, refusal.startTime);
    } else {
        line.Append("overlaps ");
        AppendMoment(line, refusal.startDate, refusal.startTime);
        line.Append(" - ");
        if (refusal.stopDate != refusal.startDate) {
            line.Append(DateToText(DatePicture, refusal.stopDate));
            line.Append(' ');
        }
        line.Append(TimeToText(TimePicture, refusal.stopTime));
    }
    WriteOutputLine(line);
}

int SayFailure(const PeriodImport& run, const char* name) {
    String255 line;
    line.Clear();
    switch (run.failure) {
    case ImportFailure::None: break;
    case ImportFailure::OpenFile:
        line.Append("Can't open ");
        line.Append(name);
        AppendError(line, run.error);
        break;
    case ImportFailure::ReadFile:
        line.Append("Error reading ");
        line.Append(name);
        line.Append(" at line ");
        line.AppendDecimal(int32_t(run.line + 1));
        AppendError(line, run.error);
        break;
    case ImportFailure::NotAnExport:
        line.Append(name);
        line.Append(" is not an export of Chronex: line 1 is not its header");
        break;
    case ImportFailure::TooBig:
        line.Append(name);
        line.Append(" holds more periods or clients than the memory does: nothing imported");
        break;
    case ImportFailure::ReadLog:
        line.Append("Error reading Client.TBD file");
        AppendError(line, run.error);
        break;
    case ImportFailure::ReadNames:
        line.Append("Error reading Client.TBP file");
        AppendError(line, run.error);
        break;
    case ImportFailure::StoreFailed:
        line.Append("The store of the periods here failed");
        AppendError(line, run.error);
        break;
    case ImportFailure::StoreFull: line.Append("Too many entries for one client here: nothing imported"); break;
    }
    return SayLine(line, ImportExit::NothingDone);
}

// The notes could not be read or written: "Nothing imported: can't write Clientn.del, error: 5".
int SayNotesFailure(const NotesPrepared& notes) {
    String255 line;
    line.Assign("Nothing imported: can't ");
    line.Append(notes.file == DataFile::Notes ? "open " : "write ");
    line.Append(DataFileBaseName(notes.file));
    AppendError(line, notes.error);
    return SayLine(line, ImportExit::NothingDone);
}

// The outcome of a write that was not made, as one line (two for a work file left behind).
int SayChangeFailure(const ChangeOutcome& outcome) {
    String255 line;
    line.Clear();
    const char* file = DataFileBaseName(outcome.file);
    const char* action = nullptr;
    switch (outcome.fault) {
    case ChangeFault::ReadLog: line.Append("Error reading Client.TBD file: nothing imported"); break;
    case ChangeFault::ReadNames: line.Append("Error reading Client.TBP file: nothing imported"); break;
    case ChangeFault::WorkFile: line.Append("Error writing Clientd.del or Clientc.del: nothing imported"); break;
    case ChangeFault::ReplaceBackup: action = "replace "; break;
    case ChangeFault::WriteJournal: action = "write "; break;
    case ChangeFault::LookForFile: action = "look for "; break;
    case ChangeFault::Rename: action = "rename "; break;
    case ChangeFault::WriteStatus: action = "write "; break;
    case ChangeFault::Stopped: line.Append("Import stopped: the files are put right at the next pop-up"); break;
    case ChangeFault::InTheWay:
        line.Append(file);
        line.Append(" is in the way: delete it by hand (ATTRIB -R, then DEL)");
        break;
    case ChangeFault::NoRoomForUndo:
        line.Append("No room to keep the Undo of the last change: nothing imported");
        break;
    case ChangeFault::NoRoom: line.Append("Not enough room on the disk: nothing imported"); break;
    case ChangeFault::FilesChanged:
        line.Append("Client.tbp or Client.tbd changed while the import was written: nothing imported");
        break;
    default: line.Append("Nothing imported"); break;
    }
    if (action != nullptr) {
        line.Append("Nothing imported: can't ");
        line.Append(action);
        line.Append(file);
        AppendError(line, outcome.error);
    }
    WriteOutputLine(line);
    if (outcome.stray.left) {
        line.Assign("Can't remove ");
        line.Append(DataFileBaseName(outcome.stray.file));
        AppendError(line, outcome.stray.error);
        WriteOutputLine(line);
    }
    return ImportExit::NothingDone;
}

void AppendCount(String255& line, uint32_t count, const char* one, const char* many) {
    line.AppendDecimal(int32_t(count));
    line.Append(count == 1 ? one : many);
}

// "5 periods added, 2 already here, 3 unpaired lines skipped, 1 line refused".
int SaySummary(const ImportCounts& counts) {
    String255 line;
    line.Clear();
    AppendCount(line, counts.added, " period added, ", " periods added, ");
    line.AppendDecimal(int32_t(counts.alreadyHere));
    line.Append(" already here");
    if (counts.newClients != 0) {
        line.Append(", ");
        AppendCount(line, counts.newClients, " new client", " new clients");
    }
    if (counts.unpaired != 0) {
        line.Append(", ");
        AppendCount(line, counts.unpaired, " unpaired line skipped", " unpaired lines skipped");
    }
    if (counts.refused != 0) {
        line.Append(", ");
        AppendCount(line, counts.refused, " line refused", " lines refused");
    }
    return SayLine(line, counts.refused == 0 ? ImportExit::Imported : ImportExit::SomeRefused);
}

// The file's name without its drive and directory, in capitals, as Undo names the import.
ClientName BaseNameOf(const char* name) {
    const char* base = name;
    for (const char* c = name; *c != 0; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    ClientName text;
    text.Clear();
    for (const char* c = base; *c != 0 && text.Length() < ClientNameCapacity; ++c)
        text.Append(*c >= 'a' && *c <= 'z' ? char(*c - 'a' + 'A') : *c);
    return text;
}

PeriodImport importRun;   // out of the small stack
}  // namespace

int ImportFromCommandLine(bool quiet) {
    if (ArgumentCount() < 2) return SayLine("No file name given. ", Usage, ImportExit::NothingDone);
    // The options come first or last: the file is the one plain argument.
    char name[128] = {};
    for (int n = 1; n <= ArgumentCount(); ++n) {
        char argument[128];
        Argument(n, argument, sizeof argument);
        if (argument[0] != '/') Argument(n, name, sizeof name);
    }
    if (name[0] == 0) return SayLine("No file name given. ", Usage, ImportExit::NothingDone);
    // A change cut short is carried forward first, as the pop-up would: the import may not
    // begin beside its files.
    RecoveryOutcome recovery = RecoverInterruptedChange();
    if (recovery.result == RecoveryResult::Failed)
        return SayLine("An interrupted change could not be put right (pop up Chronex to see why): nothing imported", "",
                   ImportExit::NothingDone);
    if (recovery.result == RecoveryResult::Finished) {
        String255 line;
        line.Assign("An interrupted change was completed first");
        WriteOutputLine(line);
    }
    // So too a rewrite of the notes cut short, which the import's notes would meet.
    RecoverNotes();

    PeriodImport& run = importRun;
    if (!OpenImport(run, name)) return SayFailure(run, name);
    if (!ReadCandidates(run) || !CheckImport(run)) {
        int exitCode = SayFailure(run, name);
        CloseImport(run);
        return exitCode;
    }
    ImportRefusal refusal;
    while (NextRefusal(run, refusal)) SayRefusal(refusal);
    if (run.failure != ImportFailure::None) {
        int exitCode = SayFailure(run, name);
        CloseImport(run);
        return exitCode;
    }
    NotesPrepared notes;
    if (!PrepareImportNotes(run, notes)) {
        int exitCode = run.failure != ImportFailure::None ? SayFailure(run, name) : SayNotesFailure(notes);
        CloseImport(run);
        return exitCode;
    }
    const LogImport& import = PeriodsToAdd(run, BaseNameOf(name));
    if (import.periodCount != 0) {
        ChangeOutcome outcome = ImportIntoLog(import);
        if (outcome.fault == ChangeFault::NoRoomForUndo && !quiet &&
            AskQuestion("No room to keep the Undo of the last change. Go on without it?"))
            outcome = ImportIntoLog(import, true);
        if (outcome.result == ChangeResult::Unchanged) DropImportNotes(run);
        if (outcome.result != ChangeResult::Made) {
            CloseImport(run);
            return SayChangeFailure(outcome);
        }
    }
    ImportCounts counts = run.counts;
    CloseImport(run);
    return SaySummary(counts);
}
