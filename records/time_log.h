// The time log "Client.tbd": one record for every start and every stop of a client's time.
#pragma once
#include "records/data_records.h"

constexpr const char* StartLabel = "Start time";
constexpr const char* StopLabel = "Stop time";

// The log record of a start or stop: the status record's name in capitals (not trimmed), the
// label, and the status record's time and date.
LogRecord LogRecordFor(const StatusRecord& status, const char* label);
// The same for a client's event at a moment of its own.
LogRecord LogRecordFor(const ClientName& client, const char* label, DayNumber date, ClockTime time);

// A start opens a period and the next stop of its client, in time order, closes it: a stop
// right after a start of the same client is that start's partner. A stop with no start right
// before it, and a start with no stop right after it, have no partner; the report and Modify
// pair them alike.
bool IsStopRecord(const LogRecord& record);
inline bool ArePartners(const LogRecord& earlier, const LogRecord& later) {
    return !IsStopRecord(earlier) && IsStopRecord(later);
}

// Two records of the same event: the same name, label, time and date.
bool SameEvent(const LogRecord& a, const LogRecord& b);

// What became of an append. A close can fail after the record was written, and then the
// record may or may not be in the file: recorded tells, so that no caller writes it twice.
struct LogAppend {
    uint16_t error;   // the DOS error of the first step that failed, 0 when none did
    bool recorded;    // the record is now the log's last whole record
};

// Opens "Client.tbd" for update (creating it empty when it does not exist), puts the record
// after the last whole record, and closes the file; a partial record at the end, left by an
// interrupted write, is overwritten. After a failure nothing more is written, but a file that
// was opened is still closed.
//
// A record of the same event as the log's last whole record is not written again: two equal
// records in a row are never two events, only one written by an attempt that reported a
// failure. When the close fails, the log is read back to see whether the record is there.
LogAppend AppendLogRecord(const LogRecord& record);
