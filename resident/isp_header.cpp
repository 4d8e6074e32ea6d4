// Interrupt-sharing headers and the chains through them, in any program's memory.
#include "resident/isp_header.h"

namespace {
// A chain longer than this is taken for a damaged one.
constexpr int MaxChainSteps = 64;

IspHeader ReadHeader(FarPtr at) {
    IspHeader header;
    FarCopyIn(&header, at, sizeof header);
    return header;
}
}  // namespace

bool WellFormedHeader(FarPtr at) {
    IspHeader header = ReadHeader(at);
    return header.entryJump[0] == ShortJump && header.entryJump[1] == 0x10 && header.signature == IspSignature &&
           header.resetJump[0] == ShortJump;
}

bool FindLink(FarPtr handlerInForce, FarPtr ours, FarPtr& nextField) {
    nextField = NilFar();
    FarPtr handler = handlerInForce;
    for (int step = 0; step < MaxChainSteps; ++step) {
        if (handler == ours) return true;
        if (!WellFormedHeader(handler)) return false;
        nextField = FarAdvance(handler, IspNextOffset);
        handler = ReadHeader(handler).next;
    }
    return false;
}
