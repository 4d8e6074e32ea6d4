// The time log "Client.tbd": one record for every start and every stop of a client's time.
#pragma once
#include "records/data_records.h"

constexpr const char* StartLabel = "Start time";
constexpr const char* StopLabel = "Stop time";

// The log record of a start or stop: the status record's name in capitals (not trimmed), the
// label, and the status record's time and date.
LogRecord LogRecordFor(const StatusRecord& status, const char* label);

// Opens "Client.tbd" for update (creating it empty when it does not exist), puts the record
// after the last whole record, and closes the file. Returns the DOS error of the first step
// that failed, 0 when all succeeded; after a failure nothing more is written, but a file that
// was opened is still closed. A partial record at the end, left by an interrupted write, is
// overwritten.
uint16_t AppendLogRecord(const LogRecord& record);
