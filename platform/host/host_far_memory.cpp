// The simulated PC's memory: the first megabyte plus the 64 KB a segment can reach beyond it.
//
// Everything that lies in real memory on a PC lies here too, at segment * 16 + offset: the BIOS
// data area at 0040:0000, the screen at B800:0000 (B000:0000 in mode 7), the heap, the
// simulated kernel. Near data is ordinary host memory and has no address in this array.
#include <cstring>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/host/host_internal.h"

namespace {
// FFFF:FFFF is the highest byte a far pointer reaches; a 32-bit access there needs 3 more.
constexpr uint32_t SimulatedBytes = 0x110000 + 4;
// A segment no simulated block uses; DOS calls that take DS get it, but on the host they
// never reach through it.
constexpr uint16_t SimulatedDataSegment = 0x2800;

std::vector<uint8_t>& Memory() {
    static std::vector<uint8_t> memory(SimulatedBytes);
    return memory;
}

uint8_t* At(FarPtr p) { return Memory().data() + LinearAddress(p); }
}  // namespace

void HostResetMemory() { std::memset(Memory().data(), 0, Memory().size()); }

uint8_t FarRead8(FarPtr p) { return *At(p); }

uint16_t FarRead16(FarPtr p) {
    const uint8_t* b = At(p);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t FarRead32(FarPtr p) {
    const uint8_t* b = At(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void FarWrite8(FarPtr p, uint8_t value) { *At(p) = value; }

void FarWrite16(FarPtr p, uint16_t value) {
    uint8_t* b = At(p);
    b[0] = uint8_t(value);
    b[1] = uint8_t(value >> 8);
}

void FarWrite32(FarPtr p, uint32_t value) {
    uint8_t* b = At(p);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(value >> (8 * i));
}

void FarCopyIn(void* nearDestination, FarPtr source, uint16_t bytes) {
    std::memcpy(nearDestination, At(source), bytes);
}

void FarCopyOut(FarPtr destination, const void* nearSource, uint16_t bytes) {
    std::memcpy(At(destination), nearSource, bytes);
}

// Overlapping blocks move like the DOS version's, which copies backwards when it must.
void FarCopy(FarPtr destination, FarPtr source, uint16_t bytes) { std::memmove(At(destination), At(source), bytes); }

void FarFill(FarPtr destination, uint8_t value, uint16_t bytes) { std::memset(At(destination), value, bytes); }

uint32_t FarFnv1a(uint32_t sum, FarPtr bytes, uint16_t count) {
    const uint8_t* b = At(bytes);
    for (uint16_t i = 0; i < count; ++i) sum = (sum ^ b[i]) * 16777619u;
    return sum;
}

bool FarEqual(FarPtr far, const void* nearObject, uint16_t count) {
    return std::memcmp(At(far), nearObject, count) == 0;
}

void FarWordSums(uint32_t& sum, uint32_t& sumOfSums, FarPtr words, uint16_t count) {
    const uint8_t* b = At(words);
    for (uint16_t i = 0; i < count; ++i, b += 4) {
        sum += uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        sumOfSums += sum;
    }
}

uint16_t NearDataSegment() { return SimulatedDataSegment; }

// Near objects are host memory, outside the simulated megabyte, so they have no far address.
// Only the DOS backend's calls through ES:DI need one; on the host the answer is nil.
FarPtr FarAddressOf(const void*) { return NilFar(); }
