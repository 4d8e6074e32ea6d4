// A simulated expanded memory manager: pages kept on the host, one physical page at E000h.
#include <map>
#include <vector>
#include "platform/ems.h"
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"

namespace {
constexpr uint16_t FrameSegment = 0xE000;
constexpr uint8_t Ok = 0x00, BadHandle = 0x83, NotEnoughPages = 0x88, BadLogicalPage = 0x8A;
constexpr uint8_t MapAlreadySaved = 0x8D, NoSavedMap = 0x8E;

struct Mapping { uint16_t handle = 0; int page = -1; };

bool present = false;
uint16_t totalPages = 0;
std::map<uint16_t, std::vector<std::vector<uint8_t>>> handles;
uint16_t nextHandle = 1;
Mapping mapped;                       // what physical page 0 shows
std::map<uint16_t, Mapping> savedMaps;
int mappingsUntilFailure = 0;        // 0: mapping never fails

uint16_t AllocatedPages() {
    uint16_t n = 0;
    for (auto& entry : handles) n = uint16_t(n + entry.second.size());
    return n;
}

// The frame's bytes belong to the page mapped into it: write them back before remapping.
void Unmap() {
    if (mapped.page < 0) return;
    auto& page = handles[mapped.handle][size_t(mapped.page)];
    FarCopyIn(page.data(), MakeFar(FrameSegment, 0), EmsPageBytes);
    mapped = Mapping{};
}

void Map(Mapping to) {
    Unmap();
    if (to.page < 0) return;
    FarCopyOut(MakeFar(FrameSegment, 0), handles[to.handle][size_t(to.page)].data(), EmsPageBytes);
    mapped = to;
}
}  // namespace

void HostResetEms() {
    present = false;
    totalPages = 0;
    handles.clear();
    nextHandle = 1;
    mapped = Mapping{};
    savedMaps.clear();
    mappingsUntilFailure = 0;
}

void HostFailEmsMapping(int nth) { mappingsUntilFailure = nth; }

void HostSetEms(bool on, uint16_t pages) {
    HostResetEms();
    present = on;
    totalPages = on ? pages : 0;
}

bool EmsDriverPresent() { return present; }

uint8_t EmsPageFrame(uint16_t& segment) {
    segment = present ? FrameSegment : 0;
    return Ok;
}

uint8_t EmsUnallocatedPages(uint16_t& freePages) {
    freePages = uint16_t(totalPages - AllocatedPages());
    return Ok;
}

uint8_t EmsAllocate(uint16_t pages, uint16_t& handle) {
    if (pages > totalPages - AllocatedPages()) return NotEnoughPages;
    handle = nextHandle++;
    handles[handle].assign(pages, std::vector<uint8_t>(EmsPageBytes, 0));
    return Ok;
}

uint8_t EmsMapPage(uint8_t physicalPage, uint16_t logicalPage, uint16_t handle) {
    auto found = handles.find(handle);
    if (found == handles.end()) return BadHandle;
    if (physicalPage != 0 || logicalPage >= found->second.size()) return BadLogicalPage;
    if (mappingsUntilFailure > 0 && --mappingsUntilFailure == 0) return BadLogicalPage;
    Map(Mapping{handle, logicalPage});
    return Ok;
}

uint8_t EmsFree(uint16_t handle) {
    if (handles.find(handle) == handles.end()) return BadHandle;
    if (mapped.handle == handle) mapped = Mapping{};
    handles.erase(handle);
    return Ok;
}

uint8_t EmsSavePageMap(uint16_t handle) {
    if (handles.find(handle) == handles.end()) return BadHandle;
    if (savedMaps.count(handle)) return MapAlreadySaved;
    savedMaps[handle] = mapped;
    return Ok;
}

uint8_t EmsRestorePageMap(uint16_t handle) {
    auto saved = savedMaps.find(handle);
    if (saved == savedMaps.end()) return NoSavedMap;
    Map(saved->second);
    savedMaps.erase(saved);
    return Ok;
}
