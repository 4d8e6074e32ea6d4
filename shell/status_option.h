// "/S": the state of Chronex and of the current client, as plain lines on standard output.
#pragma once
#include <cstdint>

// What the exit code of "/S" tells a batch file.
namespace StatusExit {
constexpr int Running = 0;
constexpr int Stopped = 1;       // no status file yet counts as stopped
constexpr int Unreadable = 2;    // the status file cannot be opened or read, or is damaged
}

// Writes whether a copy is resident (its hot key and the bytes it holds in memory), the current client,
// whether its time is running, since when and for how long; returns the exit code. Goes
// neither resident nor into a box, so that a batch file can redirect every line.
int ShowStatusLines();
