// The simulated keyboard: a queue of key words a test fills, and the BIOS flag bytes.
//
// A program that waits for a key must not hang a test whose script has run out: reading from
// an empty queue throws HostKeysExhausted, and so does the poll after 100000 "no key" answers in a row.
#include <deque>
#include <functional>

#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"

namespace {
constexpr FarPtr BiosShiftFlags = MakeFar(0x40, 0x17);
constexpr FarPtr BiosKeyboardStatus = MakeFar(0x40, 0x96);
constexpr uint8_t EnhancedKeyboardBit = 0x10;
constexpr int MaxIdlePolls = 100000;

std::deque<uint16_t> keys;
int idlePolls;
std::function<void()> pollHook;

// Scan codes of the US keyboard, so a pushed character looks like a real key press.
uint8_t ScanCodeOf(char c) {
    static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t firstCode[] = {0x02, 0x10, 0x1E, 0x2B};
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == c || shifted[r][i] == c) return uint8_t(firstCode[r] + i);
    switch (c) {
    case ' ': return 0x39;
    case '\r': return 0x1C;
    case '\x1B': return 0x01;
    case '\t': return 0x0F;
    case '\b': return 0x0E;
    default: return 0;
    }
}
}  // namespace

void HostResetKeyboard() {
    keys.clear();
    idlePolls = 0;
    pollHook = nullptr;
    FarWrite8(BiosShiftFlags, 0);
    FarWrite8(BiosKeyboardStatus, EnhancedKeyboardBit);   // as in DOSBox
}

void HostPushKey(uint16_t keyWord) {
    keys.push_back(keyWord);
    idlePolls = 0;
}

void HostPushText(const std::string& text) {
    for (char c : text) HostPushKey(uint16_t(ScanCodeOf(c) << 8 | uint8_t(c)));
}

void HostSetShiftFlags(uint8_t flags) { FarWrite8(BiosShiftFlags, flags); }

void HostSetKeyPollHook(std::function<void()> hook) { pollHook = std::move(hook); }

// --- BIOS keyboard services ---

bool EnhancedKeyboard() { return (FarRead8(BiosKeyboardStatus) & EnhancedKeyboardBit) != 0; }

bool KeyAvailable() {
    if (pollHook) pollHook();
    if (!keys.empty()) {
        idlePolls = 0;
        return true;
    }
    if (idlePolls >= MaxIdlePolls) {
        idlePolls = 0;
        throw HostKeysExhausted{};
    }
    ++idlePolls;
    return false;
}

uint16_t ReadKeyWord() {
    if (keys.empty()) throw HostKeysExhausted{};
    uint16_t keyWord = keys.front();
    keys.pop_front();
    return keyWord;
}

uint8_t ShiftFlags() { return FarRead8(BiosShiftFlags); }

void IdleInterrupt() {
    Registers r = NewRegisters(0);
    CallInterrupt(0x28, r);
}
