// The three record layouts of the data files, byte for byte as they lie on disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/pstring.h"

using DayNumber = int32_t;   // days since 1 January 1600, -1 for none
using ClockTime = int32_t;   // seconds since midnight, -1 for none
using HotKey = uint16_t;     // shift mask high, scan code low

constexpr int ClientNameCapacity = 25;
using ClientName = PString<ClientNameCapacity>;

#pragma pack(push, 1)
// "Client.tbr": exactly one record.
struct StatusRecord {
    HotKey hotKey;
    ClientName clientName;
    ClockTime eventTime;
    DayNumber eventDate;
    uint8_t running;
    uint16_t reserved;   // never interpreted, carried through every rewrite
};
// "Client.tbp": one record per client, in the order first started.
struct ClientRecord {
    ClientName clientName;
    uint16_t entryFlag;
};
// "Client.tbd": one record per start or stop.
struct LogRecord {
    ClientName clientName;   // in capitals
    PString<10> eventLabel;  // "Start time" or "Stop time"
    ClockTime eventTime;
    DayNumber eventDate;
};
#pragma pack(pop)

static_assert(sizeof(StatusRecord) == 39, "status record size");
static_assert(offsetof(StatusRecord, clientName) == 2, "status name offset");
static_assert(offsetof(StatusRecord, eventTime) == 28, "status time offset");
static_assert(offsetof(StatusRecord, eventDate) == 32, "status date offset");
static_assert(offsetof(StatusRecord, running) == 36, "status running offset");
static_assert(offsetof(StatusRecord, reserved) == 37, "status reserved offset");
static_assert(sizeof(ClientRecord) == 28, "client record size");
static_assert(offsetof(ClientRecord, entryFlag) == 26, "client flag offset");
static_assert(sizeof(LogRecord) == 45, "log record size");
static_assert(offsetof(LogRecord, eventLabel) == 26, "log label offset");
static_assert(offsetof(LogRecord, eventTime) == 37, "log time offset");
static_assert(offsetof(LogRecord, eventDate) == 41, "log date offset");

constexpr HotKey DefaultHotKey = 0x0A14;   // Alt + left Shift + T
