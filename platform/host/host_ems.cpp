// A simulated expanded memory manager: pages kept on the host, four physical pages from E000h.
#include <array>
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
constexpr int PhysicalPages = 4;
using FrameMap = std::array<Mapping, PhysicalPages>;

bool present = false;
uint16_t totalPages = 0;
std::map<uint16_t, std::vector<std::vector<uint8_t>>> handles;
uint16_t nextHandle = 1;
FrameMap mapped;                     // what each physical page shows
std::map<uint16_t, FrameMap> savedMaps;
int mappingsUntilFailure = 0;        // 0: mapping never fails

uint16_t AllocatedPages() {
    uint16_t n = 0;
    for (auto& entry : handles) n = uint16_t(n + entry.second.size());
    return n;
}

FarPtr PhysicalPage(int physical) { return MakeFar(uint16_t(FrameSegment + physical * (EmsPageBytes / 16)), 0); }

// The frame's bytes belong to the page mapped into it: write them back before remapping.
void Unmap(int physical) {
    Mapping& now = mapped[size_t(physical)];
    if (now.page < 0) return;
    auto& page = handles[now.handle][size_t(now.page)];
    FarCopyIn(page.data(), PhysicalPage(physical), EmsPageBytes);
    now = Mapping{};
}

void Map(int physical, Mapping to) {
    Unmap(physical);
    if (to.page < 0) return;
    FarCopyOut(PhysicalPage(physical), handles[to.handle][size_t(to.page)].data(), EmsPageBytes);
    mapped[size_t(physical)] = to;
}
}  // namespace

void HostResetEms() {
    present = false;
    totalPages = 0;
    handles.clear();
    nextHandle = 1;
    mapped = FrameMap{};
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
    if (physicalPage >= PhysicalPages || logicalPage >= found->second.size()) return BadLogicalPage;
    if (mappingsUntilFailure > 0 && --mappingsUntilFailure == 0) return BadLogicalPage;
    // Two physical pages showing one logical page would each hold a copy of their own here.
    for (int p = 0; p < PhysicalPages; ++p)
        if (p != physicalPage && mapped[size_t(p)].handle == handle && mapped[size_t(p)].page == logicalPage) Unmap(p);
    Map(physicalPage, Mapping{handle, logicalPage});
    return Ok;
}

uint8_t EmsFree(uint16_t handle) {
    if (handles.find(handle) == handles.end()) return BadHandle;
    for (Mapping& page : mapped)
        if (page.handle == handle) page = Mapping{};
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
    for (int p = 0; p < PhysicalPages; ++p) Map(p, saved->second[size_t(p)]);
    savedMaps.erase(saved);
    return Ok;
}
