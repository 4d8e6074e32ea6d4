// Expanded memory (LIM EMS, int 67h). Each call returns the EMS status in AH (0 = success).
#pragma once
#include <cstdint>

bool EmsDriverPresent();  // int 67h vector set and the device EMMXXXX0 answers as ready
uint8_t EmsPageFrame(uint16_t& segment);                        // 41h
uint8_t EmsUnallocatedPages(uint16_t& freePages);               // 42h
uint8_t EmsAllocate(uint16_t pages, uint16_t& handle);          // 43h
uint8_t EmsMapPage(uint8_t physicalPage, uint16_t logicalPage, uint16_t handle);  // 44h
uint8_t EmsFree(uint16_t handle);                               // 45h
uint8_t EmsSavePageMap(uint16_t handle);                        // 47h
uint8_t EmsRestorePageMap(uint16_t handle);                     // 48h
constexpr uint16_t EmsPageBytes = 16384;
