// The alternate multiplex interrupt (int 2Dh) as the resident copy answers it: its signature,
// its hot key list, and the calls the install check and /U make through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/far_pointer.h"

constexpr uint8_t MultiplexInterrupt = 0x2D;
// Manufacturer and product, eight bytes each and blank-padded, then the description (ASCIZ).
constexpr char MultiplexSignature[] = "CHRONEX CHRONEX Chronex 1.0";
constexpr size_t MultiplexIdBytes = 16;   // what tells one program from another
constexpr uint16_t MultiplexVersion = 0x0100;   // 1.00: major high, minor low
static_assert(sizeof MultiplexSignature - MultiplexIdBytes <= 64, "the description holds at most 64 bytes");

// The functions (AL) and what AL holds on return.
namespace MultiplexCall {
constexpr uint8_t InstallCheck = 0x00, PrivateEntry = 0x01, Uninstall = 0x02, RequestPopup = 0x03;
constexpr uint8_t HookedInterrupts = 0x04, HotKeys = 0x05;
}
namespace MultiplexAnswer {
constexpr uint8_t Free = 0x00, InUse = 0xFF;                      // to the install check
constexpr uint8_t UninstallFailed = 0x01, NotSafeNow = 0x05, Uninstalled = 0xFF;
constexpr uint8_t PopupLater = 0x01, PopupQueued = 0x02, AlreadyPoppedUp = 0x03, PopupNeedsUser = 0x04;
constexpr uint8_t HookList = 0x04, Supported = 0xFF;
}

// The hot key list of function 05h, for the one hot key in force. The keyboard handler looks
// at each key before it chains int 09h, and swallows the hot key.
#pragma pack(push, 1)
struct MultiplexHotKeys {
    uint8_t checkingType;    // bit 0: checked before chaining int 09h
    uint8_t count;           // 0 when no pop-up has a hot key
    uint8_t scanCode;        // bit 7 clear: on the press
    uint16_t requiredShift;  // shift states as int 16h function 12h gives them
    uint16_t disallowedShift;
    uint8_t flags;           // 0: neither chained before nor after
};
#pragma pack(pop)
static_assert(sizeof(MultiplexHotKeys) == 8, "the hot key list: two bytes, then six for the key");
constexpr uint8_t CheckedBeforeChainingInt09 = 0x01;

// The list for a hot key as the keyboard handler tests it: scan code low, the shift mask of
// BIOS byte 0040:0017 high, of which bits 0 to 3 must match exactly.
MultiplexHotKeys HotKeyListFor(uint16_t hotKey);

// What the owner of a multiplex number answers to the install check.
struct MultiplexOwner {
    bool inUse;         // anything but "free"
    bool isChronex;     // in use, with this program's manufacturer and product
    uint16_t segment;   // the segment of the signature it points at
};
MultiplexOwner AskMultiplexOwner(uint8_t number);

// The scan over all 256 numbers: a copy of the program that answers already, and the first
// free number.
struct MultiplexScan {
    bool found;
    uint8_t foundNumber;
    bool freeNumber;
    uint8_t number;
};
MultiplexScan ScanMultiplexNumbers();
// Asks the program on the number to uninstall itself; its answer in AL.
uint8_t AskUninstall(uint8_t number);
