// Writes the manager block's field offsets as assembler constants, so the kernel's assembly
// and the C++ struct can never disagree. Built and run on the build machine.
#include <cstdio>
#include "resident/manager_block.h"
#include "resident/multiplex.h"

#define FIELD(name) std::printf(".equ MB_%s, %u\n", #name, unsigned(offsetof(ManagerBlock, name)))

int main() {
    FIELD(popupProcedures);
    FIELD(popupStacks);
    FIELD(pending);
    FIELD(hotKeyScan);
    FIELD(hotKeyShift);
    FIELD(requestCountdown);
    FIELD(requestedPopup);
    FIELD(popupsEnabled);
    FIELD(dosMinor);
    FIELD(dosMajor);
    FIELD(swapPages);
    FIELD(swapBytes);
    FIELD(emsHandle);
    FIELD(emsPageFrame);
    FIELD(emsChosen);
    FIELD(diskChosen);
    FIELD(showSwapMessages);
    FIELD(statusAttribute);
    FIELD(statusRow);
    FIELD(moduleRecord);
    FIELD(registered);
    FIELD(unloadRequested);
    FIELD(swappingActive);
    FIELD(swapFile1);
    FIELD(swapFile2);
    FIELD(serialSave);
    FIELD(remotePopup);
    FIELD(returnContext);
    FIELD(managerFlags);
    FIELD(savedMouseHandler);
    FIELD(swapFileAttribute);
    FIELD(ticksSinceKey);
    FIELD(inDosAddress);
    FIELD(keptParas);
    FIELD(criticalErrorAddress);
    FIELD(currentPopupIndex);
    FIELD(popupWaitTicks);
    FIELD(inPopup);
    FIELD(toneTicks);
    FIELD(toneSpeakerBits);
    FIELD(multiplexNumber);
    FIELD(hotKeyList);
    FIELD(regionSegment);
    FIELD(regionHeader);
    FIELD(regionOwnerWhileIn);
    std::printf(".equ MB_SIZE, %u\n", unsigned(sizeof(ManagerBlock)));
    std::printf(".equ MB_POPUP_SLOTS, %d\n", PopupSlotCount);
    std::printf(".equ MB_SAVED_VECTOR_BYTES, %u\n", unsigned(SavedVectorTableBytes));
    std::printf(".equ MR_RESULT, %u\n", unsigned(offsetof(ModuleRecord, result)));
    std::printf(".equ MR_NEXT, %u\n", unsigned(offsetof(ModuleRecord, next)));
    std::printf(".equ HK_COUNT, %u\n", unsigned(offsetof(MultiplexHotKeys, count)));
    std::printf(".equ MULTIPLEX_VERSION, 0x%04X\n", unsigned(MultiplexVersion));
    std::printf(".macro MULTIPLEX_SIGNATURE\n    .asciz \"%s\"\n.endm\n", MultiplexSignature);
    return 0;
}
