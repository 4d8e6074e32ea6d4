// BIOS keyboard services.
#pragma once
#include <cstdint>

bool EnhancedKeyboard();        // bit 10h at 0040:0096
bool KeyAvailable();            // 01h or 11h
uint16_t ReadKeyWord();         // 00h or 10h: scan code high, character low
uint8_t ShiftFlags();           // 0040:0017
void IdleInterrupt();           // int 28h, issued while a loop waits for a key
