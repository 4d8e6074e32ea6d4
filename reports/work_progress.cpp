// Stepping the long piece of work, with the progress line of boxes/ drawing it.
#include "reports/work_progress.h"
#include "boxes/progress_line.h"
#include "records/log_change.h"

namespace {
struct WorkState {
    bool shows;           // the line is to be drawn; false again once Esc was pressed
    bool cancelled;
    uint16_t untilLook;   // steps before the line is drawn again
    uint32_t done;        // steps of the phase so far
    uint32_t total;
};

WorkState work = {};
}  // namespace

// The counts start with each phase.
void BeginWork(uint32_t logRecords) {
    work.shows = logRecords >= ProgressFromRecords;
    work.cancelled = false;
}

void BeginPhase(const char* what, uint32_t total) {
    BeginProgress(what);
    work.untilLook = 0;
    work.done = 0;
    work.total = total;
}

bool StepWork(uint16_t steps) {
    work.done += steps;
    if (work.shows) {
        if (work.untilLook > steps) {
            work.untilLook = uint16_t(work.untilLook - steps);
        } else {
            work.untilLook = ProgressEveryRecords;
            work.cancelled = !ShowProgress(work.done, work.total);
            work.shows = !work.cancelled;
        }
    }
    return !work.cancelled;
}

bool WorkCancelled() { return work.cancelled; }

void EndWork() {
    work.shows = work.cancelled = false;
    EndProgress();
}
