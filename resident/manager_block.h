// The resident manager's data block: one per copy, in the kernel, never swapped.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/far_pointer.h"
#include "resident/module_record.h"
#include "resident/multiplex.h"

constexpr int PopupSlotCount = 8;
constexpr int MaxScanCode = 88;

#pragma pack(push, 1)
struct ReturnContext {
    uint16_t stackSegment, stackPointer, codeOffset, codeSegment;
};

struct ManagerBlock {
    FarPtr popupProcedures[PopupSlotCount];   // nil marks a free slot
    FarPtr popupStacks[PopupSlotCount];
    uint8_t pending[PopupSlotCount];
    uint8_t hotKeyScan[PopupSlotCount];       // pop-up n's hot key at n - 1: scan code, 0 = none
    uint8_t hotKeyShift[PopupSlotCount];      // and the shift mask required with it
    uint16_t requestCountdown;
    uint8_t requestedPopup;
    uint8_t popupsEnabled;
    uint8_t dosMinor, dosMajor;
    uint16_t swapPages;
    int32_t swapBytes;
    uint16_t emsHandle;
    uint16_t emsPageFrame;
    uint16_t swapFileHandle;
    uint8_t emsChosen;
    uint8_t diskChosen;
    uint8_t showSwapMessages;
    uint8_t statusAttribute;
    uint8_t statusRow;
    ModuleRecord moduleRecord;
    ModuleName moduleName;
    uint8_t registered;
    uint8_t unloadRequested;
    uint8_t swappingActive;
    char swapFile1[68];
    char swapFile2[68];
    uint8_t serialSave[4][2];   // per COM port: saved interrupt-enable value, marker
    uint8_t remotePopup;
    ReturnContext returnContext;
    uint16_t managerFlags;
    uint16_t savedMouseHandler[3];   // offset, segment, mask
    uint16_t swapFileAttribute;
    FarPtr inDosAddress;
    uint16_t keptParas;
    FarPtr criticalErrorAddress;
    uint16_t currentPopupIndex;
    uint16_t popupWaitTicks;
    uint8_t inPopup;
    // The lapse tone: timer ticks it still sounds, and port 61h's two speaker bits before it.
    uint8_t toneTicks;
    uint8_t toneSpeakerBits;
    uint8_t multiplexNumber;           // the copy's number on int 2Dh, once that is hooked
    MultiplexHotKeys hotKeyList;       // what int 2Dh function 05h returns
    // The swap region's first paragraph, and the memory block header that a pop-up makes the
    // last one of DOS's chain, owned by the copy's PSP: low, the copy's own block's header;
    // in upper memory, the header of the free block the low memory left behind.
    uint16_t regionSegment;
    uint16_t regionHeader;
    uint16_t regionOwnerWhileIn;
    // Idle time: timer ticks since the last key released with no Shift, Ctrl or Alt held (the
    // timer handler counts them, the keyboard handler zeroes the count), and the minutes
    // without a key after which a pop-up asks about the running time, 0 for never (the C++
    // side sets it, a second copy too).
    uint32_t ticksSinceKey;
    uint8_t idleMinutes;
};
#pragma pack(pop)

static_assert(offsetof(ManagerBlock, popupStacks) == 32, "pop-up stacks");
static_assert(offsetof(ManagerBlock, pending) == 64, "pending flags");
static_assert(offsetof(ManagerBlock, hotKeyScan) == 72, "hot key scan codes");
static_assert(offsetof(ManagerBlock, hotKeyShift) == 80, "hot key shift masks");
static_assert(offsetof(ManagerBlock, requestCountdown) == 88, "request countdown");
static_assert(offsetof(ManagerBlock, swapBytes) == 96, "swap size");
static_assert(offsetof(ManagerBlock, moduleRecord) == 111, "module record");
static_assert(offsetof(ManagerBlock, moduleName) == 137, "module name");
static_assert(offsetof(ManagerBlock, swapFile1) == 161, "swap file 1");
static_assert(offsetof(ManagerBlock, serialSave) == 297, "serial port save");
static_assert(offsetof(ManagerBlock, returnContext) == 306, "return context");
static_assert(offsetof(ManagerBlock, managerFlags) == 314, "manager flags");
static_assert(offsetof(ManagerBlock, inDosAddress) == 324, "InDOS address");
static_assert(offsetof(ManagerBlock, keptParas) == 328, "kept size");
static_assert(offsetof(ManagerBlock, criticalErrorAddress) == 330, "critical-error flag address");
static_assert(offsetof(ManagerBlock, currentPopupIndex) == 334, "current pop-up index");
static_assert(offsetof(ManagerBlock, inPopup) == 338, "in pop-up");
static_assert(offsetof(ManagerBlock, toneTicks) == 339, "lapse tone");
static_assert(offsetof(ManagerBlock, multiplexNumber) == 341, "multiplex number");
static_assert(offsetof(ManagerBlock, hotKeyList) == 342, "hot key list");
static_assert(offsetof(ManagerBlock, regionSegment) == 350, "swap region");
static_assert(offsetof(ManagerBlock, ticksSinceKey) == 356, "ticks since the last key");
static_assert(sizeof(ManagerBlock) == 361, "manager block size");

// The vector table outside a pop-up, and the image's own while its memory is out, lie on the
// swap medium, not in the block: in EMS at the start of the work page after the image's pages,
// on a disk in the first kilobyte of each swap file, before its memory.
constexpr uint16_t SavedVectorTableBytes = 256 * 4;

namespace ManagerFlag {
constexpr uint16_t MousePresent = 0x0001;
constexpr uint16_t SwappingToEms = 0x0008;
constexpr uint16_t SerialGuard = 0x0020;
}

// One bit per guarded interrupt in progress, and one for a running pop-up.
namespace BusyFlags {
constexpr uint16_t PrintScreen = 0x0001, Timer = 0x0002, Keyboard = 0x0004, Video = 0x0008;
constexpr uint16_t Disk = 0x0010, Serial = 0x0020, KeyboardServices = 0x0040, Printer = 0x0080;
constexpr uint16_t AbsoluteRead = 0x0100, AbsoluteWrite = 0x0200, DosIdle = 0x0400, Popup = 0x0800;
}
