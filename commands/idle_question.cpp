// The idle question and the stop and start its answers write.
#include "commands/idle_question.h"
#include "boxes/message_box.h"
#include "boxes/program_dialog.h"
#include "platform/kit/kit_status.h"
#include "records/date_time.h"
#include "records/elapsed_time.h"
#include "records/idle_time.h"
#include "records/status_change.h"
#include "records/status_file.h"
#include "records/time_log.h"
#include "resident/manager.h"

namespace {
struct IdleBox {
    Dialog dialog;
    StaticText heading, since, question;
    PushButton keep, drop, stop;
};
// Built afresh by every question; out of the small stack.
IdleBox box;

enum class IdleAnswer : uint8_t { Keep, Drop, Stop };

// The texts the static fields show live here while the box is open.
String255 sinceText, questionText;

IdleAnswer Ask(const KeyMoment& last, DayNumber today, uint32_t idleSeconds) {
    sinceText.Assign("No key pressed since ");
    // A key of an earlier day (a timer left running overnight) is named with its date.
    if (last.date != today) {
        sinceText.Append(DateToText(DatePicture, last.date));
        sinceText.Append(' ');
    }
    DateText time = TimeToText(TimePicture, last.time);
    for (int i = 0; i < 5; ++i) sinceText.Append(time[i]);
    sinceText.Append(" (");
    uint32_t minutes = idleSeconds / 60;
    sinceText.AppendDecimal(int32_t(minutes));
    sinceText.Append(minutes == 1 ? " minute)." : " minutes).");
    questionText.Assign("Was that time work for ");
    questionText.Append(Trimmed(CurrentStatus.clientName));
    questionText.Append('?');
    int result = BuildProgramDialog(box.dialog, box.heading, "Idle Time", box.keep, box.stop);
    SetCentredText(box.since, sinceText.text, sinceText.Length(), 6);
    SetCentredText(box.question, questionText.text, questionText.Length(), 8);
    box.keep.Set("&Keep", 10, 16, 8, Command::Ok, true);
    box.drop.Set("&Drop", 27, 16, 8, Command::Second, false);
    box.stop.Set("S&top", 44, 16, 8, Command::Third, false);
    View* const views[] = {&box.since, &box.question, &box.keep, &box.drop, &box.stop};
    for (View* view : views)
        if (result == KitStatus::Ok) result = box.dialog.Add(*view);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);
    Command command = RunProgramDialog(box.dialog);
    if (command == Command::Second) return IdleAnswer::Drop;
    if (command == Command::Third) return IdleAnswer::Stop;
    return IdleAnswer::Keep;
}

// A stop or a start written as End and Start write them, told as Pause tells it. True when
// the status file and the log both hold it.
bool Write(const StatusRecord& after, const char* label) {
    StatusChange change = ChangeStatus(CurrentStatus, after, label);
    if (change == StatusChange::Done || change == StatusChange::StatusNotPutBack) CurrentStatus = after;
    if (change == StatusChange::StatusNotWritten || change == StatusChange::StatusNotPutBack)
        ShowMessage("Error in Client.TBR");
    if (change == StatusChange::LogNotWritten || change == StatusChange::StatusNotPutBack)
        ShowMessage("Error in Client.TBD");
    return change == StatusChange::Done;
}
}  // namespace

void AskAboutIdleTime() {
    uint8_t minutes = IdleMinutes();
    if (minutes == 0 || CurrentStatus.running == 0) return;
    DayNumber today = Today();
    ClockTime now = CurrentTime();
    KeyMoment last = LastKeyMoment(TicksSinceLastKey(), today, now);
    // Only time after the running period's start can have gone unworked.
    if (SecondsBetween(CurrentStatus.eventDate, CurrentStatus.eventTime, last.date, last.time) == 0) return;
    uint32_t idle = SecondsBetween(last.date, last.time, today, now);
    if (idle < uint32_t(minutes) * 60u) return;
    IdleAnswer answer = Ask(last, today, idle);
    // The answer was a key: the question is not asked again about the same time.
    KeepKeyMomentNow();
    if (answer == IdleAnswer::Keep) return;
    StatusRecord stopped = CurrentStatus;
    stopped.running = 0;
    stopped.eventTime = last.time;
    stopped.eventDate = last.date;
    if (!Write(stopped, StopLabel) || answer == IdleAnswer::Stop) return;
    StatusRecord started = stopped;
    started.running = 1;
    started.eventTime = now;
    started.eventDate = today;
    Write(started, StartLabel);
}
