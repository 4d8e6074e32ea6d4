// Finding resident copies through the keyboard-services registry requests.
#pragma once
#include "resident/module_record.h"

// The record of the most recently hooked registered copy, or nil.
FarPtr LatestModule();
// Walks back from the latest record to the one registered under the name (exact, case-sensitive).
FarPtr FindModule(const ModuleName& name);
inline bool ModuleInstalled(const ModuleName& name) { return !IsNil(FindModule(name)); }

// What the manager block behind a registered copy's record says of that copy: the hot key of
// its first pop-up (shift mask high, scan code low; 0 for none), and the paragraphs it holds in
// DOS memory: its program block from the PSP on (with swapping, only the kernel stays there),
// or 0 when that block's header does not name the copy as its owner and the size is unknown.
// upperSegment is the copy's block (its PSP) when it lies in upper memory, 0 when it is low.
struct ResidentCopyFacts {
    uint16_t hotKey;
    uint16_t residentParas;
    uint16_t upperSegment;
    uint8_t idleMinutes;   // after how many minutes without a key it asks; 0: never
};
ResidentCopyFacts ReadResidentCopyFacts(FarPtr record);
// Changes the minutes without a key after which the copy behind the record asks.
void SetResidentIdleMinutes(FarPtr record, uint8_t minutes);
