// The run-time pieces: heap over far memory, the exit chain, the I/O error stop.
#pragma once
#include <cstdint>
#include "far_pointer.h"

// Heap of paragraphs in far memory. Blocks start at offset 0 of their segment.
void HeapInit(uint16_t firstSegment, uint16_t endSegment);
FarPtr HeapAlloc(uint32_t bytes);          // nil when the heap cannot supply the block
void HeapFree(FarPtr block, uint32_t bytes);
uint32_t HeapLargestFree();                // bytes
uint16_t HeapTopSegment();                 // first paragraph above every block ever handed out
uint16_t HeapEndSegment();
void SetHeapEndSegment(uint16_t endSegment);

// Exit chain: a handler installs itself by saving the previous handler and calling it when done.
using ExitHandler = void (*)();
ExitHandler SetExitHandler(ExitHandler handler);  // returns the previous one
[[noreturn]] void ExitProgram(uint8_t exitCode);
void RunExitHandlers();   // what ExitProgram does before the program ends

// The program's own entry, called by the DOS start-up; its result is the exit code.
int ProgramMain();

// I/O error stop: a file operation that no caller checks ends the program here.
// Writes "Runtime error N" as one line and exits with N.
void IoCheck(uint16_t dosError);
[[noreturn]] void RunErrorStop(uint16_t errorNumber);

uint16_t ProgramSegmentPrefix();

// Vectors saved when the program starts, set back before it goes resident.
constexpr uint8_t SavedVectorNumbers[] = {0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
constexpr int SavedVectorCount = sizeof(SavedVectorNumbers);
FarPtr SavedVector(int index);
void RestoreSavedVectors();
