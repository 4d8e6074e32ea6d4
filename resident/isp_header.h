// The interrupt-sharing header that well-behaved resident programs put at each hooked entry,
// and the walk along a chain of them.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"

// The 18 bytes at the start of every hooked entry, this copy's and any well-behaved neighbour's.
#pragma pack(push, 1)
struct IspHeader {
    uint8_t entryJump[2];   // EB 10: over the header
    FarPtr next;            // the next handler in the chain, which the handler goes on to
    uint16_t signature;     // 424Bh, "KB"
    uint8_t eoiFlag;        // 80h: the primary handler of a hardware interrupt
    uint8_t resetJump[2];   // EB, a short jump to a far reset routine
    uint8_t reserved[7];
};
#pragma pack(pop)
static_assert(sizeof(IspHeader) == 18, "interrupt-sharing header");
constexpr uint16_t IspSignature = 0x424B;
constexpr uint8_t ShortJump = 0xEB;
constexpr uint16_t IspNextOffset = 2;

// EB 10 at the start, "KB" at 6 and a short jump at 9: the header a chain walk trusts.
bool WellFormedHeader(FarPtr at);

// Where the chain that starts at the handler in force names our entry: the vector itself
// (field nil), or the next field of the header of a program hooked after us. False when a
// handler on the way has no well-formed header, or the chain never reaches our entry.
bool FindLink(FarPtr handlerInForce, FarPtr ours, FarPtr& nextField);
