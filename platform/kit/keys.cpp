// Key reading over the BIOS keyboard services, with the scan code of a character-less key
// kept for the next read.
#include "platform/kit/keys.h"
#include "platform/keyboard.h"

namespace {
constexpr uint8_t EnhancedKeyPrefix = 0xE0;

uint8_t pendingScanCode;
bool scanCodePending;

// A key word whose character is E0h came from an enhanced key when it has a scan code; typed
// in with Alt and the keypad, the character E0h has scan code 0.
uint16_t ReadNormalisedKeyWord() {
    uint16_t keyWord = ReadKeyWord();
    if (uint8_t(keyWord) == EnhancedKeyPrefix && KeyScanCode(keyWord) != 0) keyWord &= 0xFF00;
    return keyWord;
}
}  // namespace

bool KitKeyPressed() { return scanCodePending || KeyAvailable(); }

char KitReadKey() {
    if (scanCodePending) {
        scanCodePending = false;
        return char(pendingScanCode);
    }
    uint16_t keyWord = ReadNormalisedKeyWord();
    if (KeyCharacter(keyWord) == 0) {
        pendingScanCode = KeyScanCode(keyWord);
        scanCodePending = true;
    }
    return KeyCharacter(keyWord);
}

uint16_t KitReadKeyWord() {
    if (scanCodePending) {
        scanCodePending = false;
        return uint16_t(pendingScanCode << 8);
    }
    return ReadNormalisedKeyWord();
}

void KitForgetPendingKey() { scanCodePending = false; }

char AltLetter(uint16_t keyWord) {
    // Scan codes of the letter rows of the keyboard, in the order of their keys.
    static const char rowQ[] = "QWERTYUIOP", rowA[] = "ASDFGHJKL", rowZ[] = "ZXCVBNM";
    if (KeyCharacter(keyWord) != 0) return 0;
    uint8_t scan = KeyScanCode(keyWord);
    if (scan >= 0x10 && scan < 0x10 + 10) return rowQ[scan - 0x10];
    if (scan >= 0x1E && scan < 0x1E + 9) return rowA[scan - 0x1E];
    if (scan >= 0x2C && scan < 0x2C + 7) return rowZ[scan - 0x2C];
    return 0;
}

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
