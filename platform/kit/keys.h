// Key input as the kit hands it on: characters in the manner of the classic ReadKey, or whole
// key words for dialogs.
//
// A key without a character (cursor and function keys, Alt combinations) reads as two
// characters: first 0, then its scan code. The grey keys of an enhanced keyboard, which the
// BIOS reports with E0h in place of the character, read the same way as their plain twins.
#pragma once
#include <cstdint>

bool KitKeyPressed();         // a key, or the second half of one, is waiting
char KitReadKey();
uint16_t KitReadKeyWord();    // scan code high, character low (0 for keys without one)
void KitForgetPendingKey();   // drops a scan code still waiting to be read as a character

constexpr char KeyCharacter(uint16_t keyWord) { return char(keyWord & 0xFF); }
constexpr uint8_t KeyScanCode(uint16_t keyWord) { return uint8_t(keyWord >> 8); }

constexpr char EnterCharacter = '\r';
constexpr char EscapeCharacter = '\x1B';
constexpr char TabCharacter = '\t';
constexpr uint16_t ShiftTabKey = 0x0F00;

// The letter of an Alt + letter key word, in capitals; 0 for any other key.
char AltLetter(uint16_t keyWord);
char UpperLetter(char c);   // a to z only
