// What host tests use to set up and inspect the simulated PC. Not part of the DOS build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts every simulated device back to its power-on state: an empty C: drive in a fresh
// temporary folder, 80x25 colour text mode, no keys, no mouse, EMS off, clock at
// 2026-12-22 12:00:00, an empty heap of 4000 paragraphs.
void HostReset();

// Which DOS the simulation behaves like; HostReset goes back to DOSBox.
//   DosBox: no file attributes (set succeeds, files read back Archive only, nothing enforced);
//           IOCTL 4400h PRN 80D3h, EMMXXXX0 C080h, a file its drive (+40h until written);
//           4407h FFh (a file too); 440Ah on EMMXXXX0 fails with error 1; a full disk takes
//           writes that report every byte and keep what fits; no drive A: (error 3).
//   Real:   attributes kept; read-only refuses opens for writing, creates and deletes, hidden
//           and system refuse creates over them (error 5), renames are allowed; IOCTL 4400h PRN
//           A0C0h, EMMXXXX0 C0C0h, a file its drive (+40h until written); 4407h PRN and
//           EMMXXXX0 FFh, a file 00h; 440Ah EMMXXXX0 40C0h; a full disk gives short writes;
//           A: is a floppy drive with no disk: every file call there fails with 150 + 12
//           (general failure), as the pop-up's critical-error handler makes it fail.
// Switching the kernel forgets the attributes set so far.
enum class HostKernel { DosBox, Real };
void HostSetKernel(HostKernel kernel);
HostKernel HostCurrentKernel();

// --- program exit (platform/host/host_runtime.cpp) ---
// ExitProgram throws this; tests catch it to see the exit code.
struct HostProgramExit { uint8_t code; };
std::string HostStandardOutput();  // all text written to standard output since the reset

// --- files (platform/host/host_files.cpp) ---
std::string HostDriveRoot();                              // host folder behind C:\ .
std::string HostPath(const std::string& dosPath);         // host path of a DOS path such as "C:\\CLIENT.TBR"
std::vector<uint8_t> HostReadFile(const std::string& dosPath);      // empty when missing
void HostWriteFile(const std::string& dosPath, const std::vector<uint8_t>& bytes);
bool HostFileExists(const std::string& dosPath);
// Fault injection: the nth file operation (counted from 1 after this call) fails with the error.
// Operations counted: create, open, read, write, seek, close, rename, delete, get and set attributes.
void HostFailFileOperation(int nth, uint16_t dosError);
// The nth file operation meets a critical error (DOS's number, 0-12) and fails as the pop-up's
// critical-error handler makes it fail: error 150 + number.
constexpr uint16_t CriticalErrorBase = 150;
namespace HostCritical {
constexpr uint8_t WriteProtect = 0, DriveNotReady = 2, GeneralFailure = 12;   // 12: an empty floppy
}
void HostCriticalError(int nth, uint8_t criticalError);
// The same faults aimed at one file: the nth call from now on that names it (create, open,
// delete, rename from it, get or set attributes) fails with the error, or meets the critical
// error; once. Calls on its handles are not counted.
void HostFailFileNamed(const std::string& dosPath, uint16_t dosError, int nth = 1);
void HostCriticalErrorNamed(const std::string& dosPath, uint8_t criticalError, int nth = 1);
int HostFileOperationCount();
// Deletes and renames of this file fail with the error (as a host file made immutable does
// under DOSBox), under both kernels, until the reset.
void HostMakeUndeletable(const std::string& dosPath, uint16_t dosError = 5);
// C: has this many bytes free from now on (512-byte clusters): writes use them up, deletes give
// them back, and int 21h function 36h reports what is left. Without it the disk never fills
// and function 36h goes only to a handler the test sets.
void HostSetFreeBytes(uint32_t bytes);
uint32_t HostFreeBytes();   // FFFFFFFFh while the disk cannot fill
// Every IOCTL (44xxh) with this subfunction fails with the error; 0 makes it answer again.
void HostFailIoctl(uint8_t subfunction, uint16_t dosError);
void HostSetProgramPath(const std::string& dosPath);   // default "C:\\CHRONEX.EXE"
void HostSetArguments(const std::vector<std::string>& arguments);

// --- clock and DOS (platform/host/host_system.cpp) ---
void HostSetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second);
void HostAdvanceClock(uint32_t milliseconds);
void HostSetDosVersion(uint8_t major, uint8_t minor);
// Country case map for 80h..A5h; an empty vector means DOS has no country service.
void HostSetCountryCaseMap(const std::vector<uint8_t>& upper);

// --- video, keyboard, mouse, sound (platform/host/host_video.cpp and neighbours) ---
void HostSetVideoMode(uint8_t mode, uint8_t columns, uint8_t rows);
void HostSetVideoPage(uint8_t page);   // the display page shown; a mode set shows page 0
// Screen content read from the simulated video memory: row and column are 0-based.
char HostScreenChar(int column, int row);
uint8_t HostScreenAttribute(int column, int row);
std::string HostScreenRow(int row);                   // the whole row's characters
void HostPushKey(uint16_t keyWord);                    // queued for ReadKeyWord
void HostPushText(const std::string& text);            // one key word per character
void HostSetShiftFlags(uint8_t flags);
// When the key queue is empty a read throws HostKeysExhausted, so a test never hangs.
struct HostKeysExhausted {};
void HostSetMousePresent(bool present, uint16_t stateSize = 496);
// Queues a mouse event that the recorder reports at the next poll; column and row 0-based.
void HostPushMouseEvent(uint16_t buttons, int column, int row);
struct HostBeep { uint16_t hertz; uint16_t milliseconds; };
std::vector<HostBeep> HostBeeps();
std::vector<uint16_t> HostDelays();   // every Delay asked for since the reset
uint8_t HostSpeakerBits();            // port 61h's two speaker bits as last put, 0 after the reset

// --- EMS (platform/host/host_ems.cpp) ---
void HostSetEms(bool present, uint16_t pages = 948);
// The nth page mapping (EMS function 44h, counted from 1 after this call) fails.
void HostFailEmsMapping(int nth);

// --- software interrupts (platform/host/host_interrupts.cpp) ---
// A handler for CallInterrupt on this vector; without one a call changes nothing.
#include <functional>
struct Registers;
void HostSetInterruptHandler(uint8_t vector, std::function<void(Registers&)> handler);

// --- printer (platform/host/host_files.cpp) ---
std::string HostPrinterOutput();         // every byte written to PRN (handle 4 or opened by name)
void HostSetPrinterReady(bool ready);    // false: IOCTL 4407h reports the printer not ready

// --- waiting loops (platform/host/host_keyboard.cpp, host_mouse.cpp) ---
// Called at the start of every KeyAvailable, so a test can act while the program waits:
// advance the clock, look at the screen, queue a key. An empty function removes it.
void HostSetKeyPollHook(std::function<void()> hook);
bool HostMousePointerVisible();   // the driver's show/hide counter is at "shown"

// --- drives and directories (platform/host/host_files.cpp) ---
// Adds a drive backed by a fresh host folder, empty, its current directory the root; returns
// that folder. C: always exists; HostReset removes every added drive.
std::string HostAddDrive(char letter);
// The next GetCurrentDirectory fails with this DOS error.
void HostFailDirectoryQuery(uint16_t dosError);
