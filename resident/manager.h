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

void RegisterModule(const ModuleName& name, PopupProcedure command);
void UnlinkModule();

uint16_t MinKeepParas();
uint16_t MaxKeepParas();
// Does not return when the program has gone resident.
void GoResident(uint16_t keepParas, uint8_t exitCode, const char* swapName1, const char* swapName2);

bool CanUnload();
bool UnloadSelf();
void UnloadCommand();   // the remote command: unloads and leaves the result in the module record
