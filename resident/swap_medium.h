// Choosing EMS or the disk for the program image, and writing the first image.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"

// Serial ports that had interrupts on at going resident keep them during pop-ups.
void SerialGuardMark();
// Chooses a medium for the swap region ending at top and writes the first image. Ends the
// program when the image cannot be written after a medium was chosen.
bool ChooseSwapMedium(FarPtr top, const char* name1, const char* name2);
bool InitialSwapOut();
// The fingerprint of a 1 KB vector table, by the kernel's rule (fingerprintDwords): the kernel
// keeps the one of the image's table and refuses a pop-up whose table does not match it.
uint32_t VectorTableFingerprint(FarPtr table);

// After ChooseSwapMedium refused the disk for want of room: the free bytes it needed (0 when
// room was not the reason) and the drive's letter.
struct SwapRoomShortfall {
    int32_t bytesNeeded = 0;
    char drive = 0;
};
SwapRoomShortfall DiskRoomShortfall();

// Takes a swap file's hidden and system attributes away, then the file; an empty name is none.
void DeleteSwapFile(const char* name);
