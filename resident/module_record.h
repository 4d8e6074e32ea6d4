// The registry record through which copies of the program find each other, byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/far_pointer.h"
#include "platform/pstring.h"

#pragma pack(push, 1)
struct ModuleRecord {
    FarPtr name;          // the length-prefixed module name in the same manager block
    uint16_t version;     // 0400h, always
    FarPtr remoteEntry;   // nil when no remote command is set
    FarPtr previous;      // the record that was latest when this one registered
    FarPtr next;
    FarPtr managerBlock;
    int32_t result;       // of the last remote command: 1 = unloaded
};
#pragma pack(pop)
static_assert(sizeof(ModuleRecord) == 26, "another copy reads this record through a far pointer");
static_assert(offsetof(ModuleRecord, version) == 4 && offsetof(ModuleRecord, remoteEntry) == 6 &&
                  offsetof(ModuleRecord, previous) == 10 && offsetof(ModuleRecord, next) == 14 &&
                  offsetof(ModuleRecord, managerBlock) == 18 && offsetof(ModuleRecord, result) == 22,
              "registry record offsets");

constexpr uint16_t ModuleRecordVersion = 0x0400;
constexpr int ModuleNameCapacity = 20;
using ModuleName = PString<ModuleNameCapacity>;
constexpr const char* ChronexModuleName = "CHRONEX1.0";
// The version that the module name carries after "CHRONEX": "1.0".
constexpr const char* ChronexVersion = ChronexModuleName + 7;
