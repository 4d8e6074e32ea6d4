// Shared by the Start and Stop tests: the data files laid out by hand, and the state a pop-up
// has loaded when the menu runs a command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "records/client_names.h"
#include "records/status_file.h"

const char* const NamesPath = "C:\\CLIENT.TBP";
const char* const StatusPath = "C:\\CLIENT.TBR";
const char* const LogPath = "C:\\CLIENT.TBD";

inline void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A string field of the given capacity: the length byte, the characters, zeros after them.
inline void PutString(std::vector<uint8_t>& bytes, const std::string& text, size_t capacity) {
    bytes.push_back(uint8_t(text.size()));
    for (size_t i = 0; i < capacity; ++i) bytes.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

inline std::vector<uint8_t> StatusBytes(const std::string& name, int32_t time, int32_t date, uint8_t running,
                                        uint16_t reserved = 0, uint16_t hotKey = 0x0A14) {
    std::vector<uint8_t> bytes;
    PutLittleEndian(bytes, hotKey, 2);
    PutString(bytes, name, 25);
    PutLittleEndian(bytes, uint32_t(time), 4);
    PutLittleEndian(bytes, uint32_t(date), 4);
    bytes.push_back(running);
    PutLittleEndian(bytes, reserved, 2);
    return bytes;
}

inline std::vector<uint8_t> ClientBytes(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        PutString(bytes, name, 25);
        PutLittleEndian(bytes, 1, 2);   // EntryFlag
    }
    return bytes;
}

struct LogEntry {
    std::string name, label;
    int32_t time, date;
};
inline std::vector<uint8_t> LogBytes(const std::vector<LogEntry>& entries) {
    std::vector<uint8_t> bytes;
    for (const LogEntry& entry : entries) {
        PutString(bytes, entry.name, 25);
        PutString(bytes, entry.label, 10);
        PutLittleEndian(bytes, uint32_t(entry.time), 4);
        PutLittleEndian(bytes, uint32_t(entry.date), 4);
    }
    return bytes;
}

// The files as the test lays them down, then what a pop-up reads from them.
inline void EnterPopup(const std::vector<uint8_t>& status, const std::vector<std::string>& names) {
    HostWriteFile(StatusPath, status);
    HostWriteFile(NamesPath, ClientBytes(names));
    CurrentStatus = StatusRecord{};
    ReadStatusFile(CurrentStatus);
    RefreshClientCount();
}

inline std::vector<uint8_t> RecordBytes(const StatusRecord& record) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

constexpr int32_t Noon = 12 * 3600;
constexpr int32_t Dec22nd2026 = 155949;   // the simulated clock's day
