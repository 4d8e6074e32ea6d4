// Bench fixture: what REPTIME's timings share, the emulated machine's clock among them.
#pragma once
#include <cstdint>
#include "platform/pstring.h"
#include "reports/report_store.h"

// The pop-up keeps a heap of 64,000 bytes and gives the store half of what is free.
constexpr uint32_t StoreBudget = 32000;

// The PIT's channel 0 counting down by one, and the count since midnight in its steps
// (1,193,182 a second), read with the BIOS tick count.
void TimerCountsByOne();
uint32_t Stamp();

void Say(const String255& line);
void AppendField(String255& line, const char* name, uint32_t value);
// Reads "CLIENT.TBD" a record a DOS call: the reference of every timing.
bool PlainRead(uint32_t& records);
const char* MediumName(StoreMedium medium);

// "/S", "/E" or "/M": the summary, the export or Modify's rewrite timed, its line said; false
// for anything else.
bool OtherTiming(const char* mode);
