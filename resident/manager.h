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

// Idle time, in this copy's manager block: the timer ticks since the last key the keyboard
// handler counted, and the minutes without a key after which a pop-up asks (0: never).
uint32_t TicksSinceLastKey();
void KeepKeyMomentNow();   // now becomes the last key's moment: the count starts again
uint8_t IdleMinutes();
void SetIdleMinutes(uint8_t minutes);

// Registers the copy under its name; its remote entry runs UnloadCommand.
void RegisterModule(const ModuleName& name);
// Hooks int 2Dh on the first free multiplex number, after a scan of all 256 finds no copy of
// the program answering already; nothing is hooked otherwise.
enum class MultiplexResult { Hooked, AlreadyInstalled, NoFreeNumber };
MultiplexResult HookMultiplex();
void UnlinkModule();

uint16_t MinKeepParas();
uint16_t MaxKeepParas();
// Where the resident part goes: into an upper memory block when DOS offers one large enough
// (the PSP's head and the kernel together, nothing kept in conventional memory), or low.
enum class ResidentHome { UpperIfOffered, Low };
// The paragraphs the resident part takes: the PSP's head and the kernel.
uint16_t ResidentParas();
// Does not return when the program has gone resident. The resident line, when given, goes to
// standard output once the image is stored, just before DOS keeps the copy; a first image
// that cannot be stored ends the program with "Error attempting to swap memory - program
// aborting" and the failure exit code.
void GoResident(uint16_t keepParas, uint8_t exitCode, const char* swapName1, const char* swapName2,
                ResidentHome home = ResidentHome::Low, const char* residentLine = nullptr,
                uint8_t failureExitCode = 1);

bool CanUnload();
bool UnloadSelf();
void UnloadCommand();   // the remote command: unloads and leaves the result in the module record
// Switches the copy off for good: its hot key goes to the program below, no pop-up of it ever
// starts again (the remote one neither), and it stays registered for /U to remove it.
void SwitchOff();

// The /U side, for the resident copy behind a registry record: asks it to unload itself (on its
// multiplex number when it answers there, else through the record's remote entry) and, when it
// cannot (its image is lost, it is switched off, a later program's hook with a header stands in
// front), removes it from here. Busy, with nothing changed: the copy is popped up or DOS is
// busy; try again later.
enum class UnloadOutcome : uint8_t { Unloaded, Busy, Refused };
UnloadOutcome UnloadResidentCopy(FarPtr record);
// Removal from outside: the copy's vectors go back (each either still names the copy's entry
// or reaches it through the interrupt-sharing headers of later programs, whose header in front
// of the copy then skips it; changed only when every vector can be), its record leaves the
// registry, its handles are closed, and its
// EMS pages or swap files, environment and memory are freed. False, with nothing changed,
// when that is not safe: a later program without an interrupt-sharing header hooked one of its vectors, it is popped up, or the
// record does not lie in a copy laid out as this program lays itself out.
bool RemoveResidentCopy(FarPtr record);
