// What start-up records once for every later pop-up: where the program was started, the hot
// key, and the mouse driver's state buffer.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "platform/pstring.h"
#include "records/data_records.h"

struct StartState {
    char drive;                 // 'A' for the first drive
    PString<255> directory;     // drive letter, colon and full path, as "C:\WORK"
    HotKey hotKey;              // 0 until read
    FarPtr mouseState;          // nil when no usable mouse driver is present
    uint16_t mouseStateBytes;
};
extern StartState Start;

// The start drive and its current directory.
void RecordStartPlace();
// How the hot key was found at start-up.
enum class StartHotKey : uint8_t {
    Read,        // from the status file, or the default when there is none
    FellBack,    // the stored key could not be pressed: the default, written back
    NotOpened,   // the file exists but cannot be opened: the hot key is 0
};
// "Client.tbr" gives the hot key when it is an ordinary file of at least one record; without
// one the default. A stored key that could not be pressed as intended (shift bits above 0Fh,
// or none at all) gives way to the default, which is written back into the file; a scan code
// outside 1..88 is left for the manager to refuse.
StartHotKey ReadStartHotKey();
// Sets aside the mouse driver's state buffer; false when the driver cannot save its state
// (no size, or one above 998 bytes, however large), and the mouse then counts as absent from
// here on: the caller says so.
bool ReserveMouseState();

// The largest mouse state the program keeps room for, the word of extra room included.
constexpr uint16_t LargestMouseState = 1000;
