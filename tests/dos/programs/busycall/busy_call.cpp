// Test fixture for the remote entry /U calls, while a pop-up of the resident Chronex runs:
//   BUSYCALL        marks the copy's pop-up as running (its inPopup flag), calls the remote
//                   entry as /U does and says what came of it, "BUSYCALL result R registered
//                   G"; the mark stays, so that /U meets it too
//   BUSYCALL CLEAR  takes the mark away
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "resident/manager_block.h"
#include "resident/registry.h"

namespace {
FarPtr BlockField(FarPtr record, size_t offset) {
    return MakeFar(record.segment, uint16_t(record.offset - offsetof(ManagerBlock, moduleRecord) + offset));
}
}  // namespace

int ProgramMain() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    FarPtr record = FindModule(name);
    if (IsNil(record)) {
        WriteStandardOutput("BUSYCALL: Chronex is not resident\r\n");
        return 1;
    }
    char mode[16];
    Argument(1, mode, sizeof mode);
    String255 m;
    m.Assign(mode);
    if (m.Equals("CLEAR")) {
        FarWrite8(BlockField(record, offsetof(ManagerBlock, inPopup)), 0);
        WriteStandardOutput("BUSYCALL cleared\r\n");
        return 0;
    }
    FarWrite8(BlockField(record, offsetof(ManagerBlock, inPopup)), 1);
    FarPtr result = FarAdvance(record, offsetof(ModuleRecord, result));
    FarWrite32(result, 0);
    Registers r = NewRegisters(0);
    FarPtr remote = MakeFar(FarRead16(FarAdvance(record, offsetof(ModuleRecord, remoteEntry) + 2)),
                            FarRead16(FarAdvance(record, offsetof(ModuleRecord, remoteEntry))));
    CallFar(remote, r);
    String255 line;
    line.Assign("BUSYCALL result ");
    line.AppendDecimal(int32_t(FarRead32(result)));
    line.Append(" registered ");
    line.AppendDecimal(FarRead8(BlockField(record, offsetof(ManagerBlock, registered))));
    line.Append("\r\n");
    char text[256];
    line.CopyTo(text);
    WriteStandardOutput(text);
    return 0;
}
