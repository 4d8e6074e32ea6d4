// The kernel's hook list, each entry an interrupt-sharing header: hooking and unhooking.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "resident/isp_header.h"

// One entry of a kernel's hook list (the list that int 2Dh function 04h returns): the vector
// and its entry, which starts with the header.
struct HookEntry {
    uint8_t vector;
    FarPtr entry;
};
constexpr int MaxHooks = 12;
// The list of the kernel in this segment, up to and including its 2Dh entry.
int ReadHookList(uint16_t kernelSegment, HookEntry (&hooks)[MaxHooks]);
// Whether the entry is in a chain now: its header names a next handler.
bool EntryHooked(const HookEntry& hook);
FarPtr NextHandler(const HookEntry& hook);

// Hooks the vector: the header takes the handler in force as its next, the vector the entry.
// A vector that names no handler gets the kernel's IRET as the next one.
void HookEntryIn(const HookEntry& hook, FarPtr iret);
// Ends the own kernel's list after the entry at this index by the 2Dh entry, dropping those
// in between (the vectors hooked only under DOS 10 and later).
void EndHookListAt(int index);
