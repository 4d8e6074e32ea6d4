// The menu's commands that open dialogs.
#pragma once
#include "records/data_records.h"

void StartClient();
void StopClient();
void ReportCommand();
void DeleteClient();
void CaptureHotKey(StatusRecord& status);
