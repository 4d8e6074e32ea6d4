// The simulated DOS services that are not files: a clock that moves only when a test says so,
// the DOS version, the country case map, the program's path and its arguments.
//
// The power-on state matches the DOSBox the DOS tests run in: DOS 5.0, and a country case map
// that leaves 80h..A5h as they are.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_system.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"

namespace {
constexpr int MappedCount = 0xA6 - 0x80;
constexpr uint32_t MillisecondsPerDay = 24u * 60 * 60 * 1000;

struct SimulatedClock {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint32_t millisecondsToday;
};

SimulatedClock simulatedClock;
uint16_t dosVersion;
std::vector<uint8_t> caseMap;   // empty: no country service
std::string programPath;
std::vector<std::string> arguments;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint8_t DaysInMonth(int month, int year) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void NextDay() {
    if (++simulatedClock.day <= DaysInMonth(simulatedClock.month, simulatedClock.year)) return;
    simulatedClock.day = 1;
    if (++simulatedClock.month <= 12) return;
    simulatedClock.month = 1;
    ++simulatedClock.year;
}

std::vector<uint8_t> IdentityCaseMap() {
    std::vector<uint8_t> map(MappedCount);
    for (int i = 0; i < MappedCount; ++i) map[i] = uint8_t(0x80 + i);
    return map;
}
}  // namespace

void HostResetSystem() {
    HostSetClock(2026, 12, 22, 12, 0, 0);
    HostSetDosVersion(5, 0);
    caseMap = IdentityCaseMap();
    programPath = "C:\\CHRONEX.EXE";
    arguments.clear();
}

// --- test controls ---

void HostSetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    simulatedClock.year = year;
    simulatedClock.month = month;
    simulatedClock.day = day;
    simulatedClock.millisecondsToday = ((uint32_t(hour) * 60 + minute) * 60 + second) * 1000u;
}

void HostAdvanceClock(uint32_t milliseconds) {
    uint64_t total = uint64_t(simulatedClock.millisecondsToday) + milliseconds;
    while (total >= MillisecondsPerDay) {
        total -= MillisecondsPerDay;
        NextDay();
    }
    simulatedClock.millisecondsToday = uint32_t(total);
}

void HostSetDosVersion(uint8_t major, uint8_t minor) { dosVersion = uint16_t(major << 8 | minor); }

void HostSetCountryCaseMap(const std::vector<uint8_t>& upper) { caseMap = upper; }

// The program's directory exists on the simulated disk, as it must for the program to have
// been started from it.
void HostSetProgramPath(const std::string& dosPath) {
    programPath = dosPath;
    size_t lastSeparator = dosPath.find_last_of("\\:");
    if (lastSeparator == std::string::npos || dosPath[lastSeparator] == ':') return;
    std::string folder = HostPath(dosPath.substr(0, lastSeparator + 1));
    if (!folder.empty()) std::filesystem::create_directories(folder);
}

void HostSetArguments(const std::vector<std::string>& newArguments) { arguments = newArguments; }

// --- DOS services ---

DosDate GetDosDate() { return DosDate{simulatedClock.year, simulatedClock.month, simulatedClock.day}; }

DosTime GetDosTime() {
    uint32_t ms = simulatedClock.millisecondsToday;
    return DosTime{uint8_t(ms / 3600000), uint8_t(ms / 60000 % 60), uint8_t(ms / 1000 % 60), uint8_t(ms % 1000 / 10)};
}

uint16_t DosVersion() { return dosVersion; }

bool CountryUpperCaseMap(uint8_t (&upper)[0xA6 - 0x80]) {
    if ((dosVersion >> 8) < 3 || caseMap.empty()) return false;
    // A shorter map from a test leaves the rest of the characters as they are.
    for (int i = 0; i < MappedCount; ++i) upper[i] = i < int(caseMap.size()) ? caseMap[i] : uint8_t(0x80 + i);
    return true;
}

void ProgramPath(char (&path)[128]) {
    size_t n = programPath.size() < 127 ? programPath.size() : 127;
    programPath.copy(path, n);
    path[n] = 0;
}

int ArgumentCount() { return int(arguments.size()); }

int Argument(int n, char* buffer, int capacity) {
    if (capacity <= 0) return 0;
    std::string argument = n >= 1 && n <= int(arguments.size()) ? arguments[n - 1] : "";
    int length = int(argument.size()) < capacity - 1 ? int(argument.size()) : capacity - 1;
    argument.copy(buffer, size_t(length));
    buffer[length] = 0;
    return length;
}
