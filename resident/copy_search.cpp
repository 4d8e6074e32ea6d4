// Finding this program's resident copy: the registry first, then the multiplex numbers.
#include "resident/copy_search.h"
#include "resident/kernel_link.h"
#include "resident/multiplex.h"
#include "resident/registry.h"

FarPtr FindResidentCopy(const ModuleName& name) {
    FarPtr record = FindModule(name);
    if (!IsNil(record)) return record;
    // A copy that answers on a multiplex number has its kernel in the signature's segment.
    MultiplexScan scan = ScanMultiplexNumbers();
    if (!scan.found) return NilFar();
    uint16_t kernel = AskMultiplexOwner(scan.foundNumber).segment;
    FarPtr candidate = MakeFar(kernel, uint16_t(KernelOffset(KernelSymbol::ManagerBlock) + offsetof(ManagerBlock, moduleRecord)));
    ModuleName stored;
    FarPtr namePlace = ReadKernel<ModuleRecord>(candidate).name;
    FarCopyIn(&stored, namePlace, 1);
    FarCopyIn(stored.text, FarAdvance(namePlace, 1), uint16_t(stored.Length()));
    return stored == name ? candidate : NilFar();
}
