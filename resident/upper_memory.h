// Upper memory blocks from DOS for the resident part, and the low memory it leaves behind.
#pragma once
#include <cstdint>

enum class UpperMemory { None, TooSmall, Given };
struct UpperBlock {
    UpperMemory state;
    uint16_t segment;   // the block's first paragraph, its header one below; when given
};
// Asks DOS for an upper block of this many paragraphs: with the upper blocks linked into the
// chain and the strategy "high only, best fit", both put back exactly as they were found.
// None: DOS offers no upper memory (no DOS=UMB, or what it gave lies below A000h, and is given
// back); TooSmall: no upper block holds the paragraphs.
UpperBlock AllocateUpperBlock(uint16_t paras);
// Asks, and gives the block straight back: what AllocateUpperBlock would find now.
UpperMemory UpperMemoryFor(uint16_t paras);
void FreeDosBlock(uint16_t segment);
// The first paragraph a later program gets once this program's blocks are free: the start of
// the run of free blocks and blocks of this PSP that holds the PSP's own block.
uint16_t FirstParagraphLeftBehind(uint16_t psp);
// Makes the block's header name the block as its own owner, under the name (8 bytes at most),
// so that DOS frees it with no program's end.
void OwnBlock(uint16_t segment, const char* name);
// After an upper block was freed: its name goes, and DOS merges it with its free neighbours
// (a request no block can meet makes DOS walk the upper chain), so that the chain is as it was
// before the block was taken. Nothing happens to a block that is not free or not upper.
void ForgetUpperBlock(uint16_t segment);
