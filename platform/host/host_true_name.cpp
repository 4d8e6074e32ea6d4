// The simulated DOS's full names (int 21h function 60h), over the simulated current directory.
//
// As DOS does it: the drive and the current directory are put in front of a relative path, "/"
// counts as "\", "." and ".." are resolved, names are put in capitals and cut to 8.3, and a
// device name without a directory comes back as "C:/NAME". Only drive C: exists.
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_system.h"

namespace {
constexpr uint8_t DriveC = 2;   // 0 = A

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

bool IsDeviceName(const std::string& component) {
    std::string base = component.substr(0, component.find('.'));
    for (const char* device : {"PRN", "LPT1", "LPT2", "LPT3", "CON", "NUL", "AUX", "COM1", "COM2"})
        if (base == device) return true;
    return false;
}

// A name as DOS keeps it: at most 8 characters before the dot and 3 after it.
bool ShortName(const std::string& component, std::string& name) {
    size_t dot = component.find('.');
    std::string base = component.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return false;
    name = base.substr(0, 8);
    if (!extension.empty()) name += "." + extension.substr(0, 3);
    return true;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}
}  // namespace

uint16_t TrueName(const char* path, char (&full)[128]) {
    full[0] = 0;
    std::string rest = Upper(path);
    for (char& c : rest)
        if (c == '/') c = '\\';
    if (rest.empty()) return DosError::PathNotFound;
    uint8_t drive = GetCurrentDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        if (rest[0] < 'A' || rest[0] > 'Z') return DosError::PathNotFound;
        drive = uint8_t(rest[0] - 'A');
        rest = rest.substr(2);
    }
    if (drive != DriveC) return DosError::PathNotFound;

    std::vector<std::string> names;   // the directories from the root, then the name
    bool fromRoot = !rest.empty() && rest[0] == '\\';
    if (fromRoot) {
        rest = rest.substr(1);
    } else {
        char current[65];
        if (GetCurrentDirectory(uint8_t(drive + 1), current) != DosError::None) return DosError::PathNotFound;
        if (current[0] != 0) names = Split(current);
    }
    std::string prefix = std::string(1, char('A' + drive)) + ":";
    std::vector<std::string> parts = rest.empty() ? std::vector<std::string>{} : Split(rest);
    bool deviceAlone = !fromRoot && parts.size() == 1 && IsDeviceName(parts[0]);
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part.empty()) {
            if (k + 1 == parts.size() && k > 0) break;   // a closing "\"
            return DosError::PathNotFound;
        }
        if (part == ".") continue;
        if (part == "..") {
            if (names.empty()) return DosError::PathNotFound;
            names.pop_back();
            continue;
        }
        std::string name;
        if (!ShortName(part, name)) return DosError::PathNotFound;
        names.push_back(name);
    }
    std::string result;
    if (deviceAlone) {
        result = prefix + "/" + parts[0];
    } else {
        result = prefix + "\\";
        for (size_t k = 0; k < names.size(); ++k) result += (k == 0 ? "" : "\\") + names[k];
    }
    if (result.size() > 127) return DosError::PathNotFound;
    result.copy(full, result.size());
    full[result.size()] = 0;
    return DosError::None;
}
