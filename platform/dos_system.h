// DOS services that are not files: drives and directories, date and time, version, country, program.
#pragma once
#include <cstdint>

struct DosDate { uint16_t year; uint8_t month; uint8_t day; };
struct DosTime { uint8_t hour; uint8_t minute; uint8_t second; uint8_t hundredths; };

DosDate GetDosDate();                     // 2Ah
DosTime GetDosTime();                     // 2Ch
uint8_t GetCurrentDrive();                // 19h: 0 = A
void SelectDrive(uint8_t drive);          // 0Eh: 0 = A
// 47h: the directory without drive or leading backslash, zero-terminated, at most 64 characters.
// drive: 0 = current, 1 = A. Returns the DOS error code.
uint16_t GetCurrentDirectory(uint8_t drive, char (&path)[65]);
uint16_t ChangeDirectory(const char* path);  // 3Bh
// 60h: the full name DOS resolves a path to, zero-terminated: "X:\DIR\NAME.EXT" with the drive,
// every directory from the root, "." and ".." resolved, letters in capitals and each name cut to
// 8.3, as a create of that path would take it; a device as "X:/NAME". The path need not exist.
// Returns 0, or the DOS error code with full empty (1 where DOS has no such service).
uint16_t TrueName(const char* path, char (&full)[128]);
// Major version in the high byte, minor in the low byte (30h).
uint16_t DosVersion();
// Upper-case images of the characters 80h..A5h from the country information (38h, DOS 3+).
// Returns false when the running DOS has no such service.
bool CountryUpperCaseMap(uint8_t (&upper)[0xA6 - 0x80]);
// The full path of the program file as DOS passed it (after the environment), zero-terminated.
void ProgramPath(char (&path)[128]);
// The command line arguments, split at blanks and tabs; index 1 is the first.
int ArgumentCount();
// Copies argument n (1-based) zero-terminated, cut to the buffer. Returns its length.
int Argument(int n, char* buffer, int capacity);
// The PSP of the program DOS takes as the current one: its handles and its termination (51h, 50h).
uint16_t GetCurrentPsp();
void SetCurrentPsp(uint16_t psp);
// Writes text to standard output (40h on handle 1).
void WriteStandardOutput(const char* text);
