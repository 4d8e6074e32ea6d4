// The resident manager as the program calls it: start-up, pop-ups and hot keys, the
// registry, going resident and unloading.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "resident/module_record.h"

using PopupProcedure = void (*)();

// At program start, before anything else: exit handler, kernel state, hooks.
void StartManager();
void KernelInit();
void InstallHooks();
void RestoreHooks();

// Defines a pop-up on the hot key, to run on the stack current at the call.
bool DefinePopup(uint16_t hotKey, PopupProcedure procedure);
bool DefinePopupOnStack(uint16_t hotKey, PopupProcedure procedure, FarPtr stack);
bool ChangeHotKey(uint16_t oldKey, uint16_t newKey);
// The hot key the procedure's pop-up answers to now, from the manager's own tables; 0 when
// no hot key leads to it.
uint16_t PopupHotKey(PopupProcedure procedure);
void EnablePopups();
void DisablePopups();

// Registers the copy under its name; its remote entry runs UnloadCommand.
void RegisterModule(const ModuleName& name);
void UnlinkModule();

uint16_t MinKeepParas();
uint16_t MaxKeepParas();
// Does not return when the program has gone resident. The resident line, when given, goes to
// standard output once the image is stored, just before DOS keeps the copy; a first image
// that cannot be stored ends the program with "Error attempting to swap memory - program
// aborting" and the failure exit code.
void GoResident(uint16_t keepParas, uint8_t exitCode, const char* swapName1, const char* swapName2,
                const char* residentLine = nullptr, uint8_t failureExitCode = 1);

bool CanUnload();
bool UnloadSelf();
void UnloadCommand();   // the remote command: unloads and leaves the result in the module record
// Switches the copy off for good: its hot key goes to the program below, no pop-up of it ever
// starts again (the remote one neither), and it stays registered for /U to remove it.
void SwitchOff();

// The /U side, for the resident copy behind a registry record: asks it to unload itself and,
// when it cannot (its image is lost, it is switched off), removes it from here. Busy, with
// nothing changed, while a pop-up of the copy runs.
enum class UnloadOutcome : uint8_t { Unloaded, Busy, Refused };
UnloadOutcome UnloadResidentCopy(FarPtr record);
// Removal from outside: the copy's vectors go back (only when each is still its own handler,
// by the rule of CanUnload), its record leaves the registry, its handles are closed, and its
// EMS pages or swap files, environment and memory are freed. False, with nothing changed,
// when that is not safe: a later program hooked one of its vectors, it is popped up, or the
// record does not lie in a copy laid out as this program lays itself out.
bool RemoveResidentCopy(FarPtr record);
