// Reset hooks of the simulated devices, called by HostReset.
#pragma once

void HostResetFiles();
void HostResetSystem();
void HostResetScreenAndInput();
void HostResetMemory();
void HostResetRuntime();
void HostResetEms();
void HostResetInterrupts();

// The parts of HostResetScreenAndInput, one per simulated device.
void HostResetVideo();
void HostResetKeyboard();
void HostResetMouse();
void HostResetSound();
