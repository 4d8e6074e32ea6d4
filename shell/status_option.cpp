// "/S" from the DOS prompt: the resident copy as its manager block describes it, then the
// status file as it stands, each as a line a batch file can redirect.
#include "shell/status_option.h"
#include "commands/hot_key_name.h"
#include "records/data_files.h"
#include "records/date_time.h"
#include "records/elapsed_time.h"
#include "records/status_file.h"
#include "resident/copy_search.h"
#include "resident/registry.h"
#include "shell/output_line.h"

namespace {
constexpr const char* StatusFileText = "Client.TBR";

void WriteLine(const String255& line) { WriteOutputLine(line); }

void WriteLine(const char* text) {
    String255 line;
    line.Assign(text);
    WriteLine(line);
}

void WriteResidentLine() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    FarPtr record = FindResidentCopy(name);
    if (IsNil(record)) {
        WriteLine("Chronex is not resident");
        return;
    }
    ResidentCopyFacts facts = ReadResidentCopyFacts(record);
    String255 line;
    line.Assign("Chronex is resident, hot key ");
    line.Append(HotKeyName(facts.hotKey));
    // Without a memory block that names the copy there is no true figure to give.
    if (facts.residentParas != 0) {
        line.Append(", ");
        line.AppendDecimal(int32_t(uint32_t(facts.residentParas) * 16));
        if (facts.upperSegment == 0) {
            line.Append(" bytes in memory");
        } else {
            line.Append(" bytes in upper memory at ");
            for (int shift = 12; shift >= 0; shift -= 4) line.Append("0123456789ABCDEF"[(facts.upperSegment >> shift) & 0xF]);
            line.Append('h');
        }
    }
    if (facts.idleMinutes != 0) {
        line.Append(", idle after ");
        line.AppendDecimal(facts.idleMinutes);
        line.Append(facts.idleMinutes == 1 ? " minute" : " minutes");
    }
    WriteLine(line);
}

int WriteFileFailure(const char* what, uint16_t error) {
    String255 line;
    line.Assign(what);
    line.Append(StatusFileText);
    line.Append(" file, error: ");
    line.AppendDecimal(error);
    WriteLine(line);
    return StatusExit::Unreadable;
}

int WriteDamage(const char* how) {
    String255 line;
    line.Assign(StatusFileText);
    line.Append(" is damaged: ");
    line.Append(how);
    WriteLine(line);
    return StatusExit::Unreadable;
}

// A moment no clock gives, or a Running byte other than 0 and 1, cannot be shown as a state.
bool HoldsAState(const StatusRecord& status) {
    int day, month, year;
    DayNumberToDate(status.eventDate, day, month, year);
    return year != 0 && status.eventTime >= 0 && status.eventTime < 86400 && status.running <= 1;
}
}  // namespace

int ShowStatusLines() {
    WriteResidentLine();
    StatusRecord status{};
    StatusFileRead read = ReadStatusFields(status);
    if (read.state == StatusFileState::Missing) {
        WriteLine("No client yet: there is no Client.TBR file");
        return StatusExit::Stopped;
    }
    if (read.state == StatusFileState::NotOpened) return WriteFileFailure("Error opening ", read.error);
    if (read.state == StatusFileState::NotRead) return WriteFileFailure("Error reading ", read.error);
    if (read.state == StatusFileState::Short) return WriteDamage("shorter than one record");
    if (!HoldsAState(status)) return WriteDamage("its date, time or running flag is not valid");

    String255 line;
    line.Assign("Client: ");
    line.Append(status.clientName);
    WriteLine(line);
    bool running = status.running != 0;
    line.Assign(running ? "Time running since " : "Time stopped since ");
    line.Append(DateToText(DatePicture, status.eventDate));
    line.Append(' ');
    line.Append(TimeToText(TimePicture, status.eventTime));
    if (running) {
        line.Append(", for ");
        line.Append(LengthToText(SecondsBetween(status.eventDate, status.eventTime, Today(), CurrentTime())));
    }
    WriteLine(line);
    return running ? StatusExit::Running : StatusExit::Stopped;
}
