// A power cut as far as the simulated disk can tell, for the tests of changes and recoveries.
#pragma once
#include "platform/dos_file.h"
#include "platform/host/host_control.h"

// From the nth file operation on, nothing reaches the disk. The program goes on running,
// meeting failures; whatever it then tries changes nothing, as if it had stopped. Power comes
// back when the cut goes out of scope, before the next pop-up's recovery.
class PowerCut {
public:
    explicit PowerCut(int nth) {
        for (int k = 0; k < Span; ++k) HostFailFileOperation(nth + k, DosError::WriteFault);
        lastFailing = HostFileOperationCount() + nth + Span - 1;
    }
    ~PowerCut() {
        uint16_t attributes;
        while (HostFileOperationCount() < lastFailing) FileGetAttributes("C:\\NOFILE", attributes);
    }

private:
    static constexpr int Span = 1000;
    int lastFailing;
};
