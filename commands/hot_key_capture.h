// The H(ot key) command: reads a new hot key from the keyboard, moves the pop-up to it and
// keeps it in the status file for the next start.
#pragma once
#include <cstdint>
#include "records/data_records.h"
#include "resident/manager.h"

// Scan codes of the US keyboard's keys by the character they produce; for control
// characters, the key that gives the character together with Ctrl.
constexpr int CharScanTableSize = 0x40;
extern const uint8_t CharScanTable[CharScanTableSize];

// For key words without a character (character byte 00h or E0h): the physical key behind
// each scan byte the BIOS reports, so Alt+F1 (68h) counts as F1 (3Bh). 0 for no key.
constexpr int ExtendedScanTableSize = 0xA6;
extern const uint8_t ExtendedScanTable[ExtendedScanTableSize];

// Ctrl with the 2 key, the "Ctrl-@" of the prompt. Esc with no shift key down cancels too.
constexpr uint16_t CancelKeyWord = 0x0300;
// The shift flag bits a hot key may require: both Shift keys, Ctrl and Alt.
constexpr uint8_t HotKeyShiftMask = 0x0F;

enum class CaptureAction : uint8_t {
    Cancel,   // leave everything as it is
    Ignore,   // no shift key was down: wait for another key
    Offer,    // ask the manager to move the pop-up to the key
};
struct CapturedKey {
    CaptureAction action;
    HotKey key;   // meaningful for Offer only; its scan code is 0 when no key fits
};

// The scan code a key word stands for, 0 when the tables know no key for it.
uint8_t CapturedScanCode(uint16_t keyWord);

// What one key read in the capture means. shiftFlags is the BIOS shift flags byte as read
// right after the key; the lock and insert bits are dropped.
CapturedKey TranslateCapturedKey(uint16_t keyWord, uint8_t shiftFlags);

// Shows the hot key in force for the pop-up procedure popup (Chronex's own, passed in by the
// pop-up) on an 80-column screen, waits for a new one that the manager accepts in its place or
// for a cancel key (Ctrl-@, or Esc alone), and stores an accepted key in status and in "Client.tbr".
void CaptureHotKey(StatusRecord& status, PopupProcedure popup);
