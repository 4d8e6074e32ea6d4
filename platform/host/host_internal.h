// Reset hooks of the simulated devices, called by HostReset.
#pragma once

void HostResetFiles();
void HostResetSystem();
void HostResetScreenAndInput();
void HostResetMemory();
void HostResetRuntime();
void HostResetEms();
void HostResetInterrupts();

// DOS services the simulated disk answers through CallInterrupt when no test handler is set:
// true when it took the call.
struct Registers;
bool HostDiskFreeSpace(Registers& registers);

// The parts of HostResetScreenAndInput, one per simulated device.
void HostResetVideo();
void HostResetKeyboard();
void HostResetMouse();
void HostResetSound();
