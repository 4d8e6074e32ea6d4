// The critical-error flag's place by DOS version, and the network shell's login test.
#include "resident/dos_safety.h"
#include "platform/interrupt.h"

namespace {
FarPtr Below(FarPtr p, uint16_t bytes) { return MakeFar(p.segment, uint16_t(p.offset - bytes)); }
}

FarPtr CriticalErrorFlagAddress(FarPtr inDos, uint16_t version) {
    if (version < 0x0200) return NilFar();
    if (version < 0x0300) return MakeFar(inDos.segment, uint16_t(inDos.offset + 1));
    if (version == 0x0300) return inDos.offset == 0x019C ? Below(inDos, 1) : Below(inDos, 0x01AA);
    // From DOS 3.10 on, DOS 6 and later included, the flag is the byte before InDOS.
    if (version >= 0x030A) return Below(inDos, 1);
    return inDos;
}

bool CriticalFlagTestedWhenIdle(uint16_t version) { return !(version >= 0x0301 && version <= 0x0309); }

bool NetworkLoginPresent() {
#pragma pack(push, 1)
    struct Request { uint16_t length; uint8_t subfunction; } request{1, 0x46};
    struct Reply { uint16_t length; uint8_t level; uint32_t object; } reply{5, 0, 0};
#pragma pack(pop)
    Registers r = NewRegisters(0xE300);
    r.esi = uint32_t(reinterpret_cast<uintptr_t>(&request));
    r.edi = uint32_t(reinterpret_cast<uintptr_t>(&reply));
    CallInterrupt(0x21, r);
    return r.al() == 0 && reply.object != 0;
}
