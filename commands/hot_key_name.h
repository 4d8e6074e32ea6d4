// The names under which the program shows a hot key, such as "<Alt><LtShift><T>".
#pragma once
#include <cstdint>
#include "platform/pstring.h"
#include "records/data_records.h"

constexpr int HotKeyNameCapacity = 40;
using HotKeyText = PString<HotKeyNameCapacity>;

// The name of a key by its scan code; empty for 0, for 55h and 56h, and above 58h.
const char* KeyName(uint8_t scan);

// Each shift key that must be down, in the order Ctrl, Alt, LtShift, RtShift, then the key,
// every name in angle brackets. Shift bits above 08h have no name and are left out.
HotKeyText HotKeyName(HotKey key);
