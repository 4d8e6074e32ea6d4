// Changing a client's periods in the time log: records replaced, removed or added, the log
// rewritten whole through a work file, the old one kept as the backup.
#pragma once
#include "records/change_outcome.h"
#include "records/change_record.h"
#include "records/data_records.h"

// One record of the log changed. With an old record, the first record of the log equal to it
// byte for byte is replaced by the new one in its place, or leaves when there is no new one;
// a new record without an old one goes after the last record.
struct LogRecordChange {
    bool hasOld, hasNew;
    LogRecord old, replacement;
};
// A period's two records at most change together.
constexpr int MaxRecordChanges = 2;
struct LogEdit {
    int count;
    LogRecordChange changes[MaxRecordChanges];
};

// Rewrites "Client.tbd" with the edit and, when moveStatus, the status with the moment of
// statusAfter (the start of the running period moved). Every other record keeps its bytes and
// its place. The steps: the new log is written as "Clientd.del" and "Client.tbp" copied to
// "Clientc.del", both read back; the backups of the last change are removed and the journal
// "Newclnt.tbc" written; then "Clientc.del" becomes "Oldclnt.tbp", "Client.tbd" "Oldclnt.tbd",
// the status is rewritten, "Clientd.del" becomes "Client.tbd" and the journal "Oldclnt.tbc"
// (change_steps.cpp). Until the journal, the last change keeps its backups and its Undo.
// With notes (the fingerprint of the notes the change leaves, written whole to "Clientn.del"
// before), "Oldclnt.tbn" goes with the backups, the journal covers the notes, and
// "Client.tbn" becomes "Oldclnt.tbn" after "Client.tbd" steps aside and "Clientn.del"
// "Client.tbn" last. An outcome Unchanged leaves "Clientn.del" for the caller to remove.
//
// Made when the change is made; Unchanged with the fault (RecordGone when the log no longer
// holds a record to change; NoRoomForUndo when the disk has room only once the last change's
// backups go, and withoutUndo is false); Interrupted when a rename and putting it back both
// failed.
//
// A log of at least ProgressFromRecords records calls progress (when not null) every
// ProgressEveryRecords records while it is copied and once more before the backups go:
// when it returns false the change stops there (Cancelled) and nothing is changed.
using ProgressHook = bool (*)(uint32_t done, uint32_t total);
constexpr uint32_t ProgressFromRecords = 2048;
constexpr uint32_t ProgressEveryRecords = 512;
ChangeOutcome ChangeClientLog(const ClientName& client, const LogEdit& edit, bool moveStatus,
                              const StatusRecord& statusAfter, ProgressHook progress = nullptr,
                              bool withoutUndo = false, const FileFingerprint* notes = nullptr);
