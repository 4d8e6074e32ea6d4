// The current client panel: shown while the command menu waits for a letter or a click.
#pragma once
#include "records/data_records.h"

// Draws the panel for the status record, waits for a menu letter (either case of D, E, H, M,
// P, Q, R, S) or a mouse button held on row 1 within columns 1-70, removes the panel and
// returns the letter, or 0 for the mouse. The pointer's position stays readable afterwards.
char ShowCurrentClient(const StatusRecord& status);
