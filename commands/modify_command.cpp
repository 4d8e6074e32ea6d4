// Modify: the client list with Undo, the list of the chosen client's periods, and the dialog
// of a period's moments. Every change goes through ChangeClientLog (records/log_change).
#include "commands/modify_command.h"
#include "boxes/date_fields.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"
#include "boxes/program_dialog.h"
#include "commands/change_messages.h"
#include "commands/names_left_out.h"
#include "commands/note_command.h"
#include "commands/period_list.h"
#include "commands/undo_command.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/runtime.h"
#include "records/client_names.h"
#include "records/date_time.h"
#include "records/log_change.h"
#include "records/period_notes.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "reports/report_collect.h"
#include "reports/report_command.h"
#include "reports/period_pairing.h"
#include "reports/report_print.h"

namespace {
constexpr int LineCapacity = 53;
constexpr int NoteMarkColumn = 49;   // "note" after the elapsed time: the period has a note
// A line of the period list: the text the list shows, and the period's last store entry.
struct PeriodLine {
    PString<LineCapacity> text;
    uint16_t last;
};
// The dialogs need room beside the lines: their windows and a message box over them.
constexpr uint32_t LinesHeapReserve = 8192;
// The list holds one page of lines; Older and Newer move through any number of periods while
// the entries stay in the report's store (heap, EMS or "TEMP.ARR").
constexpr uint32_t PeriodsPerPage = 200;

// One dialog at a time, built afresh by each step; out of the small stack.
struct ModifyBox {
    Dialog dialog;
    StaticText heading, columns;
    Label listLabel, startTimeLabel, startDateLabel, stopTimeLabel, stopDateLabel;
    PickList list;
    EntryField startTime, startDate, stopTime, stopDate;
    PushButton ok, second, third, older, newer, note, cancel;
};
ModifyBox box;

// The chosen client's entries in the report's store, sorted in time, and the lines made of
// them, newest first.
struct ClientPeriods {
    ClientName client;
    ReportRun run;
    PeriodWalk walk;   // how the entries pair, the running period among them
    uint16_t count;
    FarPtr lines;
    uint32_t lineBytes;
    int lineCount;
    ClientNotes notes;
    uint16_t newest, oldest;   // the entries at the ends of the page: newest's last, oldest's first
};

void AddViews(View* const* views, int count, int& result) {
    for (int i = 0; i < count; ++i)
        if (result == KitStatus::Ok) result = box.dialog.Add(*views[i]);
}

Command RunBox() { return RunProgramDialog(box.dialog); }

// "12/23/26 09:00:00"
using MomentText = PString<17>;
MomentText MomentOf(const LogRecord& record) {
    MomentText text;
    text.Assign(DateToText(DatePicture, record.eventDate));
    text.Append(' ');
    text.Append(TimeToText(TimePicture, record.eventTime));
    return text;
}

template <int Capacity>
void PadTo(PString<Capacity>& text, int length) {
    while (text.Length() < length) text.Append(' ');
}

// The period's note; where the period before it has the same key, that one has the note.
bool NoteOf(ClientPeriods& periods, const PairedPeriod& period, NoteText& text) {
    PeriodKey key = NoteKeyOf(periods.client, period);
    if (!FindNote(periods.notes, key, text)) return false;
    if (period.first <= 1) return true;
    PairedPeriod before = PeriodEndingAt(periods.walk, periods.run.entries, uint16_t(period.first - 1));
    NoteText other;
    return !(SameKey(NoteKeyOf(periods.client, before), key) && FindNote(periods.notes, key, other));
}

PString<LineCapacity> LineFor(const PairedPeriod& period) {
    PString<LineCapacity> line;
    line.Clear();
    if (period.kind == PairedKind::StopWithoutStart) line.Append("(no start)");
    else line.Append(MomentOf(period.start));
    PadTo(line, 19);
    if (period.kind == PairedKind::Running) {
        line.Append("running");
    } else if (period.kind == PairedKind::StartWithoutStop) {
        line.Append("(no stop)");
    } else {
        line.Append(MomentOf(period.stop));
        if (period.kind == PairedKind::Interval) {
            TimeDistance distance = DateTimeDifference(period.start.eventDate, period.start.eventTime,
                                                       period.stop.eventDate, period.stop.eventTime);
            uint32_t seconds = uint32_t(distance.seconds);
            line.Append("  ");
            line.Append(ElapsedTimeText(distance.days * 24 + seconds / 3600, seconds / 60 % 60, seconds % 60));
        }
    }
    return line;
}

void FreeLines(ClientPeriods& periods) {
    if (!IsNil(periods.lines)) HeapFree(periods.lines, periods.lineBytes);
    periods.lines = NilFar();
    FreeClientNotes(periods.notes);
}

void ClosePeriods(ClientPeriods& periods) {
    FreeLines(periods);
    CloseReport(periods.run);
}

// Collects and sorts the client's entries as the report does, over every date, and makes the
// page of lines whose newest period ends at entry newest (0: the newest of all). False, with
// the message shown and nothing left open, when that failed.
bool LoadPeriods(ClientPeriods& periods, uint16_t newest) {
    periods.lines = NilFar();
    periods.lineCount = 0;
    if (!OpenReport(periods.run)) return false;
    ReportRequest request = DefaultReportRequest();
    request.clientName = periods.client;
    request.fromDate = 0;
    request.toDate = 0x7FFFFFFF;
    request.keepsLeadingStop = true;
    Selection selection;
    CollectResult collected =
        CollectEntries(periods.run.log, periods.run.logRecords, request, periods.run.entries, selection);
    FileClose(periods.run.log);
    periods.run.logOpen = false;
    periods.count = selection.entryCount;
    if (collected == CollectResult::Complete) SortEntries(periods.run.entries, periods.count);
    if (collected != CollectResult::Complete || periods.run.entries.error != 0) {
        CloseReport(periods.run);
        ShowMessage(collected == CollectResult::ReadFailed ? "Error reading Client.TBD file"
                                                           : "Too many entries to list the periods");
        return false;
    }
    periods.walk = BeginPeriods(periods.run.entries, selection, request, RunningPeriodOf(CurrentStatus));
    // Notes that cannot be read leave the periods unmarked; the list still works.
    LoadClientNotes(periods.client, RunningKeyOf(CurrentStatus), periods.notes);

    uint32_t room = HeapLargestFree();
    room = room > LinesHeapReserve ? room - LinesHeapReserve : 0;
    uint32_t capacity = room / sizeof(PeriodLine);
    if (capacity > 0xFFF0 / sizeof(PeriodLine)) capacity = 0xFFF0 / sizeof(PeriodLine);
    if (capacity > PeriodsPerPage) capacity = PeriodsPerPage;
    if (capacity > periods.count) capacity = periods.count;
    if (capacity == 0) capacity = 1;
    periods.lineBytes = capacity * sizeof(PeriodLine);
    periods.lines = HeapAlloc(periods.lineBytes);
    if (IsNil(periods.lines)) {
        CloseReport(periods.run);
        ShowMessage("Not enough memory to list the periods");
        return false;
    }
    uint16_t last = newest == 0 || newest > periods.count ? periods.count : newest;
    periods.newest = last;
    while (last >= 1 && uint32_t(periods.lineCount) < capacity) {
        PairedPeriod period = PeriodEndingAt(periods.walk, periods.run.entries, last);
        PeriodLine line = {LineFor(period), last};
        NoteText note;
        if (NoteOf(periods, period, note)) {
            PadTo(line.text, NoteMarkColumn - 1);
            line.text.Append("note");
        }
        FarCopyOut(FarAdvance(periods.lines, uint32_t(periods.lineCount) * sizeof line), &line, sizeof line);
        ++periods.lineCount;
        last = uint16_t(period.first - 1);
    }
    periods.oldest = uint16_t(last + 1);
    return true;
}

// The newest entry of the page after this one, towards the newer periods: as many periods
// forward from the page's newest as a page holds. The periods walked forwards are the ones
// the list shows walking backwards.
uint16_t NewerPage(ClientPeriods& periods) {
    uint32_t next = periods.newest + 1u, pageLines = periods.lineBytes / sizeof(PeriodLine);
    for (uint32_t lines = 0; lines < pageLines && next <= periods.count; ++lines)
        next = uint32_t(PeriodStartingAt(periods.walk, periods.run.entries, uint16_t(next)).last) + 1;
    return uint16_t(next - 1);
}

PairedPeriod PeriodOfLine(ClientPeriods& periods, int index) {
    PeriodLine line;
    FarCopyIn(&line, FarAdvance(periods.lines, uint32_t(index - 1) * sizeof line), sizeof line);
    return PeriodEndingAt(periods.walk, periods.run.entries, line.last);
}

// "Overlaps the period 12/23/26 09:00:00 - 12/23/26 12:00:00", or of the running period.
// "<opening>12/23/26 09:00:00 - 12/23/26 12:00:00"
String255 PeriodText(const char* opening, const PairedPeriod& period) {
    String255 text;
    text.Assign(opening);
    text.Append(MomentOf(period.start));
    text.Append(" - ");
    text.Append(MomentOf(period.stop));
    return text;
}

void ShowOverlap(const PairedPeriod& other) {
    if (other.kind != PairedKind::Running) {
        ShowMessage(PeriodText("Overlaps the period ", other));
        return;
    }
    String255 message;
    message.Assign("Overlaps the running period from ");
    message.Append(MomentOf(other.start));
    ShowMessage(message);
}

// The checks before a period from start to stop (none: running) is written in place of the
// period edited (none for an added one): the stop after the start, and no time shared with
// another period of the client. False once the message is shown.
bool Acceptable(ClientPeriods& periods, const LogRecord& start, const LogRecord* stop, const PairedPeriod* edited) {
    if (stop != nullptr &&
        !MomentBefore(start.eventDate, start.eventTime, stop->eventDate, stop->eventTime)) {
        ShowMessage(edited == nullptr ? "The stop must come after the start: the period is not added"
                                      : "The stop must come after the start: the period is not changed");
        return false;
    }
    // A running period that began later than now would have run a negative time.
    if (stop == nullptr && MomentBefore(Today(), CurrentTime(), start.eventDate, start.eventTime)) {
        ShowMessage("The running period cannot start after the current time");
        return false;
    }
    uint16_t last = periods.count;
    while (last >= 1) {
        PairedPeriod other = PeriodEndingAt(periods.walk, periods.run.entries, last);
        if ((edited == nullptr || other.last != edited->last) && Overlaps(start, stop, other)) {
            ShowOverlap(other);
            return false;
        }
        last = uint16_t(other.first - 1);
    }
    return true;
}

void AddChange(LogEdit& edit, bool hasOld, const LogRecord& old, const LogRecord& replacement) {
    LogRecordChange& change = edit.changes[edit.count++];
    change.hasOld = hasOld;
    change.hasNew = true;
    change.old = old;
    change.replacement = replacement;
}

// The dialog of a period's moments, filled with the period's (now for an added period and for
// a missing end). Running periods show no stop. False on Cancel.
bool AskMoments(const char* heading, bool withStop, ClockTime& startTime, DayNumber& startDate, ClockTime& stopTime,
                DayNumber& stopDate) {
    int result = BuildProgramDialog(box.dialog, box.heading, heading, box.ok, box.cancel);
    SetTimeField(box.startTime, 11, 4, startTime);
    box.startTimeLabel.Set("&Start time", 11, 3, box.startTime);
    SetDateField(box.startDate, 41, 4, startDate);
    box.startDateLabel.Set("Start &date", 41, 3, box.startDate);
    SetTimeField(box.stopTime, 11, 8, stopTime);
    box.stopTimeLabel.Set("S&top time", 11, 7, box.stopTime);
    SetDateField(box.stopDate, 41, 8, stopDate);
    box.stopDateLabel.Set("Stop d&ate", 41, 7, box.stopDate);
    View* const views[] = {&box.startTimeLabel, &box.startTime, &box.startDateLabel, &box.startDate,
                           &box.stopTimeLabel,  &box.stopTime,  &box.stopDateLabel,  &box.stopDate};
    AddViews(views, withStop ? 8 : 4, result);
    View* const buttons[] = {&box.ok, &box.cancel};
    AddViews(buttons, 2, result);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    return RunBox() == Command::Ok;
}

// The client's notes checked against its periods before a change writes them: a note of the
// start alone that a stopped period took (a cut came before its stop reached the notes) gets
// that stop, and a note that no period takes (its period is gone: changed where notes are
// unknown, say) is emptied, so that the change drops it. One walk over the periods, each
// compared with every note by its start first. False when the check could not be made (no
// room on the heap): the notes then stay as they are. mends says whether any note changed.
bool CheckNotes(ClientPeriods& periods, bool& mends) {
    mends = false;
    ClientNotes& notes = periods.notes;
    if (notes.count == 0) return true;
    FarPtr taken = HeapAlloc(notes.count);
    if (IsNil(taken)) return false;
    for (uint16_t i = 0; i < notes.count; ++i) FarWrite8(FarAdvance(taken, i), 0);
    for (uint16_t last = periods.count; last >= 1;) {
        PairedPeriod period = PeriodEndingAt(periods.walk, periods.run.entries, last);
        last = uint16_t(period.first - 1);
        PeriodKey key = NoteKeyOf(periods.client, period);
        for (uint16_t i = 0; i < notes.count; ++i) {
            FarPtr at = FarAdvance(notes.notes, uint32_t(i) * sizeof(NoteRecord));
            if (FarRead8(FarAdvance(taken, i)) != 0 ||
                FarRead32(FarAdvance(at, offsetof(NoteRecord, period.startTime))) != uint32_t(key.startTime) ||
                FarRead32(FarAdvance(at, offsetof(NoteRecord, period.startDate))) != uint32_t(key.startDate))
                continue;
            NoteRecord note;
            FarCopyIn(&note, at, sizeof note);
            if (!NoteFits(note.period, key, notes.running)) continue;
            FarWrite8(FarAdvance(taken, i), 1);
            if (!SameKey(note.period, key)) {
                note.period = key;
                FarCopyOut(at, &note, sizeof note);
                mends = true;
            }
            break;
        }
    }
    for (uint16_t i = 0; i < notes.count; ++i) {
        if (FarRead8(FarAdvance(taken, i)) != 0) continue;
        FarWrite8(FarAdvance(notes.notes, uint32_t(i) * sizeof(NoteRecord) + offsetof(NoteRecord, text)), 0);
        mends = true;
    }
    HeapFree(taken, notes.count);
    return true;
}

// The log changed with the notes: these are written to their work file first, so that notes
// that cannot be written leave the periods as they were, and move in within the change's
// journal.
void ChangeWithNotes(ClientPeriods& periods, const LogEdit& edit, bool moveStatus, const StatusRecord& after,
                     NotesEdit& notesEdit) {
    bool mends = false;
    if (CheckNotes(periods, mends)) notesEdit.checked = &periods.notes;
    NotesPrepared notes;
    if (!PrepareNotesWithMessages(notesEdit, notes)) return;
    FinishNotesOfChange(ChangeLogWithMessages(periods.client, edit, moveStatus, after, NotesToMove(notes)));
}

// Where "Add a Period" begins: at the selected period's stop (at its start where it has no
// stop), else at the present moment, with the stop an hour after that.
void ProposeAddedPeriod(const PairedPeriod* selected, LogRecord& start, LogRecord& stop) {
    if (selected != nullptr) {
        bool hasStop = selected->kind == PairedKind::Interval || selected->kind == PairedKind::StopWithoutStart;
        const LogRecord& from = hasStop ? selected->stop : selected->start;
        start.eventTime = from.eventTime;
        start.eventDate = from.eventDate;
    }
    constexpr ClockTime Hour = 3600, Day = 86400;
    stop.eventTime = start.eventTime + Hour;
    stop.eventDate = start.eventDate;
    if (stop.eventTime >= Day) {
        stop.eventTime -= Day;
        ++stop.eventDate;
    }
}

// Change (or, for an unpaired record, give it its partner) or add: the moments asked, checked
// and written. edited is null for an added period, which is proposed next to selected (null:
// none is selected); a missing end starts from the moment of the end that is there. False
// when nothing was written: the dialog was cancelled or left every moment as it was.
bool EditPeriod(ClientPeriods& periods, const PairedPeriod* edited, const PairedPeriod* selected) {
    PairedKind kind = edited != nullptr ? edited->kind : PairedKind::Interval;
    bool startKnown = edited != nullptr && kind != PairedKind::StopWithoutStart;
    bool stopKnown = edited != nullptr && (kind == PairedKind::Interval || kind == PairedKind::StopWithoutStart);
    bool running = kind == PairedKind::Running;
    LogRecord start = startKnown ? edited->start : LogRecordFor(periods.client, StartLabel, Today(), CurrentTime());
    LogRecord stop = stopKnown ? edited->stop : LogRecordFor(periods.client, StopLabel, start.eventDate, start.eventTime);
    if (edited == nullptr) ProposeAddedPeriod(selected, start, stop);
    if (edited != nullptr && !startKnown) {
        start.eventTime = stop.eventTime;
        start.eventDate = stop.eventDate;
    }
    ClockTime startTime = start.eventTime, stopTime = stop.eventTime;
    DayNumber startDate = start.eventDate, stopDate = stop.eventDate;
    for (;;) {
        if (!AskMoments(edited == nullptr ? "Add a Period" : "Change a Period", !running, startTime, startDate,
                        stopTime, stopDate))
            return false;
        start.eventTime = startTime;
        start.eventDate = startDate;
        stop.eventTime = stopTime;
        stop.eventDate = stopDate;
        if (Acceptable(periods, start, running ? nullptr : &stop, edited)) break;
    }
    LogEdit edit = {};
    if (!startKnown || !SameEvent(start, edited->start)) AddChange(edit, startKnown, startKnown ? edited->start : start, start);
    if (!running && (!stopKnown || !SameEvent(stop, edited->stop)))
        AddChange(edit, stopKnown, stopKnown ? edited->stop : stop, stop);
    if (edit.count == 0) return false;
    StatusRecord after = CurrentStatus;
    after.eventTime = startTime;
    after.eventDate = startDate;
    // A changed period takes its note with it.
    NotesEdit notesEdit = {};
    notesEdit.kind = NotesEditKind::MovePeriod;
    // An added period has no note yet: its key of no moments is no note's.
    notesEdit.period = edited != nullptr ? NoteKeyOf(periods.client, *edited) : KeyOfPeriod(periods.client, nullptr, nullptr);
    notesEdit.moved = KeyOfPeriod(periods.client, &start, running ? nullptr : &stop);
    notesEdit.hasMoved = true;
    ChangeWithNotes(periods, edit, running, after, notesEdit);
    return true;
}

// False when nothing was written: the running period, or the question answered no.
bool DeletePeriod(ClientPeriods& periods, const PairedPeriod& period) {
    if (period.kind == PairedKind::Running) {
        ShowMessage("The running period can't be deleted: end it first, use E(nd)");
        return false;
    }
    String255 question;
    LogEdit edit = {};
    if (period.kind == PairedKind::Interval) {
        question = PeriodText("Delete the period ", period);
        edit.count = 2;
        edit.changes[0] = LogRecordChange{true, false, period.start, LogRecord{}};
        edit.changes[1] = LogRecordChange{true, false, period.stop, LogRecord{}};
    } else {
        const LogRecord& record = period.kind == PairedKind::StopWithoutStart ? period.stop : period.start;
        question.Assign("Delete the record ");
        question.Append(record.eventLabel);
        question.Append(' ');
        question.Append(MomentOf(record));
        edit.count = 1;
        edit.changes[0] = LogRecordChange{true, false, record, LogRecord{}};
    }
    question.Append('?');
    if (!AskQuestion(question)) return false;
    NotesEdit notesEdit = {};
    notesEdit.kind = NotesEditKind::MovePeriod;
    notesEdit.period = NoteKeyOf(periods.client, period);
    notesEdit.hasMoved = false;
    ChangeWithNotes(periods, edit, false, CurrentStatus, notesEdit);
    return true;
}

// "Note for the period 12/23/26 09:00:00 - 12:00:00": the stop's date only where it is
// another day. The client's notes of periods that are gone leave with this change. False
// when nothing was written.
void NotePeriod(ClientPeriods& periods, const PairedPeriod& period) {
    String255 heading;
    heading.Assign("Note for the period ");
    if (period.kind == PairedKind::StopWithoutStart) heading.Append("(no start)");
    else heading.Append(MomentOf(period.start));
    heading.Append(" - ");
    if (period.kind == PairedKind::Running) {
        heading.Append("running");
    } else if (period.kind == PairedKind::StartWithoutStop) {
        heading.Append("(no stop)");
    } else if (period.kind == PairedKind::Interval && period.stop.eventDate == period.start.eventDate) {
        heading.Append(TimeToText(TimePicture, period.stop.eventTime));
    } else {
        heading.Append(MomentOf(period.stop));
    }
    char text[256];
    heading.CopyTo(text);
    NoteText note = {};
    NoteOf(periods, period, note);
    bool mends = false;
    const ClientNotes* checked = CheckNotes(periods, mends) ? &periods.notes : nullptr;
    EditNoteOfPeriod(periods.client, NoteKeyOf(periods.client, period), text, note, checked, mends);
}

// The list of the client's periods, a page at a time, again after every change, until Cancel.
// A change starts the list again from the newest period; anything else (a question answered
// no, a dialog cancelled, no older page) keeps the page and the selected period.
void ModifyPeriods(const ClientName& client) {
    uint16_t newest = 0;
    int selected = 1;
    for (;;) {
        ClientPeriods periods = {};
        periods.client = client;
        if (!LoadPeriods(periods, newest)) return;
        int result = box.list.Build(6, 5, LineCapacity, 10, periods.lines, sizeof(PeriodLine), periods.lineCount);
        if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);
        box.list.SetCurrent(selected);
        result = BuildProgramDialog(box.dialog, box.heading, "Modify a Client's Time", box.ok, box.cancel);
        box.listLabel.Set("&Periods, newest first", 6, 3, box.list);
        box.columns.Set("From               To                 Elapsed   Note", 55, 6, 4);
        box.ok.Set("&Change", 2, 16, 9, Command::Ok, true);
        box.second.Set("&Delete", 12, 16, 9, Command::Second, false);
        box.third.Set("&Add", 22, 16, 7, Command::Third, false);
        box.older.Set("&Older", 30, 16, 9, Command::Fourth, false);
        box.newer.Set("&Newer", 40, 16, 9, Command::Fifth, false);
        box.cancel.Set("Cancel", 51, 16, 9, Command::Quit, false);
        box.note.Set("No&te", 2, 17, 9, Command::Sixth, false);
        View* const views[] = {&box.listLabel, &box.columns, &box.list,  &box.ok,   &box.second,
                               &box.third,     &box.older,   &box.newer, &box.note, &box.cancel};
        AddViews(views, 10, result);
        if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
        Command command = RunBox();
        int chosen = box.list.Current();
        selected = chosen;
        bool acted = true, changed = false;
        if (command == Command::Third) {
            PairedPeriod period = chosen > 0 ? PeriodOfLine(periods, chosen) : PairedPeriod{};
            changed = EditPeriod(periods, nullptr, chosen > 0 ? &period : nullptr);
        } else if (command == Command::Fourth || command == Command::Fifth) {
            bool older = command == Command::Fourth;
            if (older ? periods.oldest <= 1 : periods.newest >= periods.count) {
                ShowMessage(older ? "No older periods" : "No newer periods");
            } else {
                newest = older ? uint16_t(periods.oldest - 1) : NewerPage(periods);
                selected = 1;
            }
        } else if (command == Command::Sixth && chosen > 0) {
            // A note keeps the page and the selected period.
            NotePeriod(periods, PeriodOfLine(periods, chosen));
        } else if ((command == Command::Ok || command == Command::Second) && chosen > 0) {
            PairedPeriod period = PeriodOfLine(periods, chosen);
            changed = command == Command::Ok ? EditPeriod(periods, &period, nullptr) : DeletePeriod(periods, period);
        } else {
            acted = command == Command::Ok || command == Command::Second || command == Command::Sixth;
        }
        if (changed) {
            newest = 0;
            selected = 1;
        }
        ClosePeriods(periods);
        if (!acted) return;
    }
}
}  // namespace

void ModifyClientTime() {
    if (WorkFileStandsInTheWay()) return;
    ClientNameList names;
    if (!AllocateClientNameList(names)) EndForBuildFailure("Error initializing PickList: ", KitStatus::OutOfMemory);
    if (ClientCount > 0) LoadClientNames(names);
    int result = box.list.Build(19, 7, ClientNameCapacity, 7, names.names, sizeof(ClientName), names.count);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);
    result = BuildProgramDialog(box.dialog, box.heading, "Modify a Client's Time", box.ok, box.cancel);
    box.listLabel.Set("&Client", 28, 5, box.list);
    box.second.Set("&Undo", 30, 16, 8, Command::Second, false);
    View* const views[] = {&box.listLabel, &box.list, &box.ok, &box.second, &box.cancel};
    AddViews(views, 5, result);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    ClearToBackdrop();
    box.dialog.Draw();
    ShowNamesLeftOut(names);
    Command command = box.dialog.Run();
    box.dialog.Erase();
    box.dialog.Dispose();
    ClearToBackdrop();
    int chosen = box.list.Current();
    ClientName client = ClientNameAt(names, chosen);
    FreeClientNameList(names);
    if (command == Command::Second) UndoWithMessages();
    else if (command == Command::Ok && chosen > 0 && Trimmed(client).Length() != 0) ModifyPeriods(client);
}
