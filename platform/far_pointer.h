// Far pointers and the only accessors that reach memory outside the data segment.
#pragma once
#include <cstdint>
#include <cstddef>

struct FarPtr {
    uint16_t offset;
    uint16_t segment;
};
static_assert(sizeof(FarPtr) == 4, "a far pointer is stored as offset then segment");

constexpr FarPtr MakeFar(uint16_t segment, uint16_t offset) { return FarPtr{offset, segment}; }
constexpr FarPtr NilFar() { return FarPtr{0, 0}; }
constexpr bool IsNil(FarPtr p) { return p.offset == 0 && p.segment == 0; }
constexpr uint32_t LinearAddress(FarPtr p) { return uint32_t(p.segment) * 16u + p.offset; }
constexpr bool operator==(FarPtr a, FarPtr b) { return a.offset == b.offset && a.segment == b.segment; }
constexpr bool operator!=(FarPtr a, FarPtr b) { return !(a == b); }
// Moves a pointer forward, keeping the offset below 16 so large blocks can be walked.
constexpr FarPtr FarAdvance(FarPtr p, uint32_t bytes) {
    uint32_t linear = LinearAddress(p) + bytes;
    return FarPtr{uint16_t(linear & 15u), uint16_t(linear >> 4)};
}
constexpr FarPtr Normalized(FarPtr p) { return FarAdvance(p, 0); }

uint8_t FarRead8(FarPtr p);
uint16_t FarRead16(FarPtr p);
uint32_t FarRead32(FarPtr p);
void FarWrite8(FarPtr p, uint8_t value);
void FarWrite16(FarPtr p, uint16_t value);
void FarWrite32(FarPtr p, uint32_t value);
// Block copies; a block may not cross the end of its segment (normalise first).
void FarCopyIn(void* nearDestination, FarPtr source, uint16_t bytes);
void FarCopyOut(FarPtr destination, const void* nearSource, uint16_t bytes);
void FarCopy(FarPtr destination, FarPtr source, uint16_t bytes);
void FarFill(FarPtr destination, uint8_t value, uint16_t bytes);
// The FNV-1a sum carried on over count bytes in far memory, a byte at a time.
uint32_t FarFnv1a(uint32_t sum, FarPtr bytes, uint16_t count);
// Whether count bytes in far memory equal those of a near object.
bool FarEqual(FarPtr far, const void* nearObject, uint16_t count);
// Carries on two sums over count 32-bit words (little-endian) in far memory: each word is
// added to sum, and then sum to sumOfSums.
void FarWordSums(uint32_t& sum, uint32_t& sumOfSums, FarPtr words, uint16_t count);

// The segment that near data lives in: DOS calls that take DS:DX need it.
uint16_t NearDataSegment();
// The far address of a near object (for DOS and BIOS calls that write through ES:DI).
FarPtr FarAddressOf(const void* nearObject);
