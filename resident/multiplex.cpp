// The install check and the uninstall call through int 2Dh, and the hot key list the copy
// publishes there.
#include "resident/multiplex.h"
#include "platform/interrupt.h"

namespace {
// Int 16h function 12h's shift bits: the low byte as at 0040:0017, the high byte left and
// right Ctrl and Alt apart.
constexpr uint16_t RightShift = 0x0001, LeftShift = 0x0002, EitherCtrl = 0x0004, EitherAlt = 0x0008;
constexpr uint16_t LeftCtrl = 0x0100, LeftAlt = 0x0200, RightCtrl = 0x0400, RightAlt = 0x0800;
constexpr uint16_t TestedShifts = RightShift | LeftShift | EitherCtrl | EitherAlt;

bool VectorSet() {
    Registers r = NewRegisters(uint16_t(0x3500 | MultiplexInterrupt));
    CallInterrupt(0x21, r);
    return r.es != 0 || r.bx() != 0;
}
}  // namespace

MultiplexHotKeys HotKeyListFor(uint16_t hotKey) {
    MultiplexHotKeys list{};
    list.checkingType = CheckedBeforeChainingInt09;
    uint8_t scan = uint8_t(hotKey);
    if (scan == 0) return list;
    list.count = 1;
    list.scanCode = scan;
    list.requiredShift = uint16_t(hotKey >> 8) & TestedShifts;
    uint16_t disallowed = TestedShifts & ~list.requiredShift;
    // A disallowed "either side" state takes both sides with it.
    if (disallowed & EitherCtrl) disallowed |= LeftCtrl | RightCtrl;
    if (disallowed & EitherAlt) disallowed |= LeftAlt | RightAlt;
    list.disallowedShift = disallowed;
    return list;
}

MultiplexOwner AskMultiplexOwner(uint8_t number) {
    MultiplexOwner owner{false, false, 0};
    Registers r = NewRegisters(uint16_t(number << 8 | MultiplexCall::InstallCheck));
    CallInterrupt(MultiplexInterrupt, r);
    if (r.al() == MultiplexAnswer::Free) return owner;
    owner.inUse = true;
    if (r.al() != MultiplexAnswer::InUse) return owner;
    // Whatever DX:DI names is read, 16 bytes of it; a garbage pointer only fails to match.
    char id[MultiplexIdBytes];
    FarCopyIn(id, MakeFar(r.dx(), r.di()), sizeof id);
    owner.isChronex = true;
    for (size_t i = 0; i < sizeof id; ++i) owner.isChronex = owner.isChronex && id[i] == MultiplexSignature[i];
    owner.segment = r.dx();
    return owner;
}

MultiplexScan ScanMultiplexNumbers() {
    MultiplexScan scan{false, 0, false, 0};
    // With no handler at all on int 2Dh, nothing answers and every number is free.
    if (!VectorSet()) {
        scan.freeNumber = true;
        return scan;
    }
    for (int number = 0; number < 256 && !scan.found; ++number) {
        MultiplexOwner owner = AskMultiplexOwner(uint8_t(number));
        if (owner.isChronex) {
            scan.found = true;
            scan.foundNumber = uint8_t(number);
        } else if (!owner.inUse && !scan.freeNumber) {
            scan.freeNumber = true;
            scan.number = uint8_t(number);
        }
    }
    return scan;
}

uint8_t AskUninstall(uint8_t number) {
    Registers r = NewRegisters(uint16_t(number << 8 | MultiplexCall::Uninstall));
    CallInterrupt(MultiplexInterrupt, r);
    return r.al();
}
