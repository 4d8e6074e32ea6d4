// The simulated disk: drive C: in a fresh host folder, with DOS names, handles and error codes.
//
// DOS paths are resolved component by component: names are upper-cased and cut to 8.3 as DOS
// does, and each component is matched without regard to case against the host folder, so a
// file a test placed there in lower case is still found. Device names (PRN, NUL, ...) open as
// character devices in any directory. Handles 0 to 4 are the standard devices, as DOS gives
// them to every program; 15 more can be opened.
//
// Two kernels: DOSBox's built-in DOS (the default), which keeps no file attributes, and a real
// kernel (measured on FreeDOS), which keeps them and enforces read-only, hidden and system the
// way DOS does. Each answers IOCTL 4400h/4407h/440Ah as measured on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_system.h"
#include "platform/ems.h"
#include "platform/far_pointer.h"
#include "platform/interrupt.h"
#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"

namespace fs = std::filesystem;

namespace {
constexpr int HandleCount = 20;
constexpr int StandardHandles = 5;
constexpr uint8_t DriveC = 2;   // 0 = A
constexpr uint16_t SeekError = 25;
constexpr uint32_t ClusterBytes = 512;   // one sector of 512 bytes per cluster
constexpr uint16_t ReadyStatus = 0xFF, NotReadyStatus = 0x00;

enum class HandleKind { Closed, File, Console, Printer, Null, Ems };

struct OpenHandle {
    HandleKind kind = HandleKind::Closed;
    int fd = -1;
    OpenMode mode = OpenMode::Read;
    bool written = false;
};

fs::path driveRoot;
std::vector<std::string> currentDirectory;   // components below C:\, as stored on the host
uint8_t currentDrive = DriveC;
OpenHandle handles[HandleCount];
// By host path, kept only under a real kernel; a file not listed has Archive only.
std::map<std::string, uint16_t> attributes;
std::string printerOutput;
bool printerReady = true;
int operationCount = 0;
HostKernel kernel = HostKernel::DosBox;
std::map<int, uint16_t> pendingFaults;   // operation number -> DOS error
std::map<std::string, uint16_t> undeletable;   // host path -> the error of a delete or rename
std::map<uint8_t, uint16_t> ioctlFaults;       // IOCTL subfunction -> DOS error
// Faults waiting for a call that names a file: host path -> (calls still to pass, DOS error).
struct NamedFault {
    int callsToPass;
    uint16_t error;
};
std::map<std::string, NamedFault> namedFaults;
// A disk that can fill: the clusters in use plus the free ones, fixed when a test sets the free
// space. Without it the disk never fills.
bool diskLimited = false;
uint64_t diskClusters = 0;

// --- names ---

std::string Upper(const std::string& s) {
    std::string result = s;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return result;
}

bool ValidNameChar(unsigned char c) {
    if (c <= ' ') return false;
    for (const char* bad = "\"*+,/:;<=>?[\\]|"; *bad != 0; ++bad)
        if (c == static_cast<unsigned char>(*bad)) return false;
    return true;
}

// One path component as DOS stores it: upper case, name cut to 8 and extension to 3 characters.
bool DosComponent(const std::string& component, std::string& stored) {
    std::string upper = Upper(component);
    size_t dot = upper.find('.');
    std::string base = upper.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return false;
    for (unsigned char c : base + extension)
        if (!ValidNameChar(c)) return false;
    stored = base.substr(0, 8);
    if (!extension.empty()) stored += "." + extension.substr(0, 3);
    return true;
}

HandleKind DeviceKind(const std::string& component) {
    std::string base = Upper(component.substr(0, component.find('.')));
    if (base == "PRN" || base == "LPT1" || base == "LPT2" || base == "LPT3") return HandleKind::Printer;
    if (base == "CON") return HandleKind::Console;
    if (base == "NUL" || base == "AUX" || base == "COM1" || base == "COM2") return HandleKind::Null;
    if (base == "EMMXXXX0" && EmsDriverPresent()) return HandleKind::Ems;   // the EMS driver's device
    return HandleKind::Closed;
}

bool RealKernel() { return kernel == HostKernel::Real; }

// Where a DOS path leads on the host.
struct Target {
    fs::path host;
    bool named = false;           // the path ends in a name, not at a directory separator
    bool parentExists = false;    // every directory before the last component exists
    bool exists = false;
    bool isDirectory = false;
    HandleKind device = HandleKind::Closed;
    std::vector<std::string> parts;
};

// The host entry in folder whose name equals component without regard to case.
fs::path FindEntry(const fs::path& folder, const std::string& component, bool& found) {
    found = false;
    std::error_code ignored;
    if (fs::is_directory(folder, ignored)) {
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            if (Upper(entry.path().filename().string()) == component) {
                found = true;
                return entry.path();
            }
        }
    }
    return folder / component;
}

uint16_t Locate(const char* name, Target& target) {
    std::string path = name;
    if (path.empty()) return DosError::FileNotFound;
    size_t i = 0;
    std::vector<std::string> parts = currentDirectory;
    if (path.size() >= 2 && path[1] == ':') {
        std::string drive = Upper(path.substr(0, 1));
        // A real PC's floppy drive A: with no disk in it: DOS meets "general failure", which
        // the pop-up's critical-error handler turns into a failed call. DOSBox mounts no A:.
        if (drive == "A" && RealKernel()) return uint16_t(CriticalErrorBase + HostCritical::GeneralFailure);
        if (drive != "C") return DosError::PathNotFound;
        i = 2;
    }
    if (i < path.size() && (path[i] == '\\' || path[i] == '/')) {
        parts.clear();
        ++i;
    }
    std::vector<std::string> components;
    std::string current;
    for (; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            components.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    target.named = !components.empty() && !components.back().empty();
    if (components.size() == 1 && components[0].empty()) components.clear();   // "C:" or "C:\"
    for (size_t k = 0; k < components.size(); ++k) {
        const std::string& component = components[k];
        bool last = k + 1 == components.size();
        if (component.empty()) {
            if (last) break;   // a closing separator
            return DosError::PathNotFound;
        }
        if (component == ".") continue;
        if (component == "..") {
            if (parts.empty()) return DosError::PathNotFound;
            parts.pop_back();
            continue;
        }
        if (last && DeviceKind(component) != HandleKind::Closed) {
            target.device = DeviceKind(component);
            return DosError::None;
        }
        std::string stored;
        if (!DosComponent(component, stored)) return DosError::PathNotFound;
        parts.push_back(stored);
    }
    // Map onto the host, matching existing entries without regard to case.
    std::error_code ignored;
    fs::path host = driveRoot;
    target.parentExists = true;
    for (size_t k = 0; k < parts.size(); ++k) {
        bool found;
        host = FindEntry(host, parts[k], found);
        if (k + 1 < parts.size() && !(found && fs::is_directory(host, ignored))) target.parentExists = false;
    }
    target.host = host;
    target.parts = parts;
    target.exists = target.parentExists && fs::exists(host, ignored);
    target.isDirectory = target.exists && fs::is_directory(host, ignored);
    return DosError::None;
}

// --- operations ---

// Every counted operation starts here: true when a test asked this one to fail.
uint16_t directoryQueryFault = 0;

bool Injected(uint16_t& error) {
    ++operationCount;
    auto fault = pendingFaults.find(operationCount);
    if (fault == pendingFaults.end()) return false;
    error = fault->second;
    pendingFaults.erase(fault);
    return true;
}

OpenHandle* Handle(FileHandle handle) {
    if (handle >= HandleCount || handles[handle].kind == HandleKind::Closed) return nullptr;
    return &handles[handle];
}

bool HaveFreeHandle() {
    for (const OpenHandle& open : handles)
        if (open.kind == HandleKind::Closed) return true;
    return false;
}

uint16_t NewHandle(const OpenHandle& open, FileHandle& handle) {
    for (int h = 0; h < HandleCount; ++h) {
        if (handles[h].kind == HandleKind::Closed) {
            handles[h] = open;
            handle = FileHandle(h);
            return DosError::None;
        }
    }
    if (open.fd >= 0) ::close(open.fd);
    return DosError::TooManyOpenFiles;
}

uint16_t OpenDevice(HandleKind kind, OpenMode mode, FileHandle& handle) {
    OpenHandle open;
    open.kind = kind;
    open.mode = mode;
    return NewHandle(open, handle);
}

// DOSBox keeps no attributes: its files are all Archive, its directories all Directory.
uint16_t AttributesOf(const Target& target) {
    auto stored = attributes.find(target.host.string());
    bool kept = RealKernel() && stored != attributes.end();
    if (target.isDirectory) return uint16_t((kept ? stored->second : 0) | FileAttribute::Directory);
    return kept ? stored->second : FileAttribute::Archive;
}

bool HasAttribute(const Target& target, uint16_t bits) { return (AttributesOf(target) & bits) != 0; }
bool ReadOnly(const Target& target) { return HasAttribute(target, FileAttribute::ReadOnly); }

void KeepAttributes(const Target& target, uint16_t bits) {
    if (RealKernel()) attributes[target.host.string()] = bits;
}

// A file a test made undeletable: 0, or the error its deletes and renames give.
uint16_t UndeletableError(const Target& target) {
    auto entry = undeletable.find(target.host.string());
    return entry != undeletable.end() ? entry->second : DosError::None;
}

// 0, or the error a test made wait for this call naming the file.
uint16_t NamedFaultFor(const Target& target) {
    auto fault = namedFaults.find(target.host.string());
    if (fault == namedFaults.end()) return DosError::None;
    if (fault->second.callsToPass-- > 0) return DosError::None;
    uint16_t error = fault->second.error;
    namedFaults.erase(fault);
    return error;
}

// --- a disk that fills ---

uint64_t ClustersFor(uint64_t bytes) { return (bytes + ClusterBytes - 1) / ClusterBytes; }

uint64_t ClustersInUse() {
    uint64_t clusters = 0;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(driveRoot, ignored))
        if (entry.is_regular_file(ignored)) clusters += ClustersFor(entry.file_size(ignored));
    return clusters;
}

uint64_t FreeClusters() {
    uint64_t used = ClustersInUse();
    return diskClusters > used ? diskClusters - used : 0;
}

// How many of the bytes a write at the file's current position finds room for.
uint16_t BytesThatFit(int fd, uint16_t bytes) {
    if (!diskLimited || bytes == 0) return bytes;
    struct stat status;
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(fd, &status) != 0) return bytes;
    uint64_t size = uint64_t(status.st_size), end = uint64_t(position) + bytes;
    if (end <= size || ClustersFor(end) - ClustersFor(size) <= FreeClusters()) return bytes;
    uint64_t room = (ClustersFor(size) + FreeClusters()) * ClusterBytes;
    return room > uint64_t(position) ? uint16_t(room - uint64_t(position)) : 0;
}

uint16_t ReadInto(FileHandle handle, void* buffer, uint16_t bytes, uint16_t& bytesRead) {
    bytesRead = 0;
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (open->mode == OpenMode::Write) return DosError::AccessDenied;
    if (open->kind != HandleKind::File) return DosError::None;   // devices give end of file at once
    char* out = static_cast<char*>(buffer);
    while (bytesRead < bytes) {
        ssize_t n = ::read(open->fd, out + bytesRead, bytes - bytesRead);
        if (n < 0) return DosError::ReadFault;
        if (n == 0) break;
        bytesRead = uint16_t(bytesRead + n);
    }
    return DosError::None;
}

uint16_t WriteFrom(FileHandle handle, const void* buffer, uint16_t bytes, uint16_t& bytesWritten) {
    bytesWritten = 0;
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (open->mode == OpenMode::Read) return DosError::AccessDenied;
    const char* in = static_cast<const char*>(buffer);
    switch (open->kind) {
    case HandleKind::Console:
        WriteStandardOutput(std::string(in, bytes).c_str());
        break;
    case HandleKind::Printer:
        printerOutput.append(in, bytes);
        break;
    case HandleKind::File: {
        if (bytes == 0) {
            // DOS truncates (or extends) the file at the current position on a write of 0 bytes.
            off_t position = ::lseek(open->fd, 0, SEEK_CUR);
            if (position < 0 || ::ftruncate(open->fd, position) != 0) return DosError::WriteFault;
        }
        // On a full disk a real kernel writes what fits and says how much: a short count, no
        // error. DOSBox says every byte went, and the rest is lost.
        uint16_t fits = BytesThatFit(open->fd, bytes);
        while (bytesWritten < fits) {
            ssize_t n = ::write(open->fd, in + bytesWritten, fits - bytesWritten);
            if (n <= 0) return DosError::WriteFault;
            bytesWritten = uint16_t(bytesWritten + n);
        }
        if (!RealKernel()) bytesWritten = bytes;
        open->written = true;
        return DosError::None;
    }
    default:
        break;
    }
    bytesWritten = bytes;
    return DosError::None;
}

void CloseAll() {
    for (OpenHandle& open : handles) {
        if (open.fd >= 0) ::close(open.fd);
        open = OpenHandle();
    }
}

void RemoveDriveRoot() {
    if (driveRoot.empty()) return;
    std::error_code ignored;
    fs::remove_all(driveRoot, ignored);
    driveRoot.clear();
}

void CleanUpAtExit() {
    CloseAll();
    RemoveDriveRoot();
    directoryQueryFault = 0;
}
}  // namespace

// --- reset and test controls ---

void HostResetFiles() {
    static bool cleanUpRegistered = false;
    if (!cleanUpRegistered) {
        std::atexit(CleanUpAtExit);
        cleanUpRegistered = true;
    }
    CloseAll();
    RemoveDriveRoot();
    std::string pattern = (fs::temp_directory_path() / "chronex-c-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot make the folder for drive C:");
    driveRoot = buffer.data();

    handles[0] = OpenHandle{HandleKind::Console, -1, OpenMode::Read, false};
    handles[1] = OpenHandle{HandleKind::Console, -1, OpenMode::Write, false};
    handles[2] = OpenHandle{HandleKind::Console, -1, OpenMode::Write, false};
    handles[3] = OpenHandle{HandleKind::Null, -1, OpenMode::ReadWrite, false};
    handles[4] = OpenHandle{HandleKind::Printer, -1, OpenMode::Write, false};
    static_assert(StandardHandles == 5, "stdin, stdout, stderr, aux and prn");

    currentDirectory.clear();
    currentDrive = DriveC;
    attributes.clear();
    printerOutput.clear();
    printerReady = true;
    operationCount = 0;
    pendingFaults.clear();
    kernel = HostKernel::DosBox;
    undeletable.clear();
    ioctlFaults.clear();
    namedFaults.clear();
    diskLimited = false;
    diskClusters = 0;
}

// Attributes set under one kernel mean nothing to the other: DOSBox never had them.
void HostSetKernel(HostKernel chosen) {
    if (chosen != kernel) attributes.clear();
    kernel = chosen;
}
HostKernel HostCurrentKernel() { return kernel; }

void HostMakeUndeletable(const std::string& dosPath, uint16_t dosError) {
    std::string host = HostPath(dosPath);
    if (host.empty()) throw std::invalid_argument("not a DOS file name: " + dosPath);
    undeletable[host] = dosError;
}

void HostSetFreeBytes(uint32_t bytes) {
    diskLimited = true;
    diskClusters = ClustersInUse() + bytes / ClusterBytes;
}

uint32_t HostFreeBytes() {
    if (!diskLimited) return 0xFFFFFFFFu;
    uint64_t bytes = FreeClusters() * ClusterBytes;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

void HostFailIoctl(uint8_t subfunction, uint16_t dosError) {
    if (dosError == DosError::None) ioctlFaults.erase(subfunction);
    else ioctlFaults[subfunction] = dosError;
}

void HostFailFileNamed(const std::string& dosPath, uint16_t dosError, int nth) {
    std::string host = HostPath(dosPath);
    if (host.empty() || nth < 1) throw std::invalid_argument("not a DOS file name: " + dosPath);
    namedFaults[host] = NamedFault{nth - 1, dosError};
}

void HostCriticalErrorNamed(const std::string& dosPath, uint8_t criticalError, int nth) {
    HostFailFileNamed(dosPath, uint16_t(CriticalErrorBase + (criticalError & 0x1F)), nth);
}

void HostCriticalError(int nth, uint8_t criticalError) {
    HostFailFileOperation(nth, uint16_t(CriticalErrorBase + (criticalError & 0x1F)));
}

// int 21h function 36h (free disk space) for the simulated disk, once a test has set its free
// space: one 512-byte sector per cluster, counts above FFFFh clusters cut there.
bool HostDiskFreeSpace(Registers& r) {
    if (!diskLimited || r.ah() != 0x36) return false;
    uint8_t drive = uint8_t(r.edx) == 0 ? GetCurrentDrive() : uint8_t(uint8_t(r.edx) - 1);
    if (drive != DriveC) {
        r.eax = 0xFFFF;
        return true;
    }
    auto word = [](uint64_t n) { return uint32_t(n > 0xFFFF ? 0xFFFF : n); };
    r.eax = 1;
    r.ebx = word(FreeClusters());
    r.ecx = ClusterBytes;
    r.edx = word(diskClusters);
    return true;
}

std::string HostDriveRoot() { return driveRoot.string(); }

std::string HostPath(const std::string& dosPath) {
    Target target;
    if (Locate(dosPath.c_str(), target) != DosError::None || target.device != HandleKind::Closed) return "";
    return target.host.string();
}

std::vector<uint8_t> HostReadFile(const std::string& dosPath) {
    std::string host = HostPath(dosPath);
    std::error_code ignored;
    if (host.empty() || !fs::is_regular_file(host, ignored)) return {};
    std::ifstream in(host, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void HostWriteFile(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
    Target target;
    if (Locate(dosPath.c_str(), target) != DosError::None || target.device != HandleKind::Closed || !target.named)
        throw std::invalid_argument("not a DOS file name: " + dosPath);
    // Missing directories are made on the way, named as DOS would store them.
    fs::path folder = driveRoot;
    for (size_t k = 0; k + 1 < target.parts.size(); ++k) {
        bool found;
        folder = FindEntry(folder, target.parts[k], found);
        if (!found) fs::create_directory(folder);
    }
    std::string host = HostPath(dosPath);
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool HostFileExists(const std::string& dosPath) {
    std::string host = HostPath(dosPath);
    std::error_code ignored;
    return !host.empty() && fs::is_regular_file(host, ignored);
}

void HostFailFileOperation(int nth, uint16_t dosError) { pendingFaults[operationCount + nth] = dosError; }

int HostFileOperationCount() { return operationCount; }

std::string HostPrinterOutput() { return printerOutput; }

void HostSetPrinterReady(bool ready) { printerReady = ready; }

// --- DOS file calls ---

uint16_t FileCreate(const char* name, uint16_t attributeBits, FileHandle& handle) {
    uint16_t error;
    if (Injected(error)) return error;
    Target target;
    if ((error = Locate(name, target)) != DosError::None) return error;
    if ((error = NamedFaultFor(target)) != DosError::None) return error;
    if (target.device != HandleKind::Closed) return OpenDevice(target.device, OpenMode::ReadWrite, handle);
    if (!target.parentExists) return DosError::PathNotFound;
    if (!target.named) return DosError::PathNotFound;
    if ((attributeBits & (FileAttribute::Directory | FileAttribute::VolumeLabel)) != 0) return DosError::AccessDenied;
    if (target.isDirectory) return DosError::AccessDenied;
    // A real kernel does not empty a read-only file, nor create over a hidden or system one.
    const uint16_t guarded = FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System;
    if (target.exists && HasAttribute(target, guarded)) return DosError::AccessDenied;
    if (!HaveFreeHandle()) return DosError::TooManyOpenFiles;   // before anything is truncated
    int fd = ::open(target.host.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return DosError::AccessDenied;
    OpenHandle open;
    open.kind = HandleKind::File;
    open.fd = fd;
    open.mode = OpenMode::ReadWrite;
    if ((error = NewHandle(open, handle)) != DosError::None) return error;
    // DOS marks a new file for backup.
    KeepAttributes(target, uint16_t((attributeBits & 0x07) | FileAttribute::Archive));
    return DosError::None;
}

uint16_t FileOpen(const char* name, OpenMode mode, FileHandle& handle) {
    uint16_t error;
    if (Injected(error)) return error;
    if (uint8_t(mode) > uint8_t(OpenMode::ReadWrite)) return DosError::InvalidFunction;
    Target target;
    if ((error = Locate(name, target)) != DosError::None) return error;
    if ((error = NamedFaultFor(target)) != DosError::None) return error;
    if (target.device != HandleKind::Closed) return OpenDevice(target.device, mode, handle);
    if (!target.parentExists) return DosError::PathNotFound;
    if (!target.named) return DosError::FileNotFound;
    if (!target.exists) return DosError::FileNotFound;
    if (target.isDirectory) return DosError::AccessDenied;
    if (mode != OpenMode::Read && ReadOnly(target)) return DosError::AccessDenied;
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = ::open(target.host.c_str(), flags);
    if (fd < 0) return DosError::AccessDenied;
    OpenHandle open;
    open.kind = HandleKind::File;
    open.fd = fd;
    open.mode = mode;
    return NewHandle(open, handle);
}

uint16_t FileClose(FileHandle handle) {
    uint16_t error;
    if (Injected(error)) return error;
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (open->fd >= 0) ::close(open->fd);
    *open = OpenHandle();
    return DosError::None;
}

uint16_t FileRead(FileHandle handle, void* buffer, uint16_t bytes, uint16_t& bytesRead) {
    uint16_t error;
    bytesRead = 0;
    if (Injected(error)) return error;
    return ReadInto(handle, buffer, bytes, bytesRead);
}

uint16_t FileWrite(FileHandle handle, const void* buffer, uint16_t bytes, uint16_t& bytesWritten) {
    uint16_t error;
    bytesWritten = 0;
    if (Injected(error)) return error;
    return WriteFrom(handle, buffer, bytes, bytesWritten);
}

uint16_t FileReadFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesRead) {
    uint16_t error;
    bytesRead = 0;
    if (Injected(error)) return error;
    std::vector<uint8_t> near(bytes);
    error = ReadInto(handle, near.data(), bytes, bytesRead);
    if (bytesRead > 0) FarCopyOut(buffer, near.data(), bytesRead);
    return error;
}

uint16_t FileWriteFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesWritten) {
    uint16_t error;
    bytesWritten = 0;
    if (Injected(error)) return error;
    std::vector<uint8_t> near(bytes);
    if (bytes > 0) FarCopyIn(near.data(), buffer, bytes);
    return WriteFrom(handle, near.data(), bytes, bytesWritten);
}

uint16_t FileSeek(FileHandle handle, SeekFrom from, int32_t distance, uint32_t& newPosition) {
    uint16_t error;
    if (Injected(error)) return error;
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (open->kind != HandleKind::File) {
        newPosition = 0;
        return DosError::None;
    }
    off_t base = 0;
    if (from == SeekFrom::Current) base = ::lseek(open->fd, 0, SEEK_CUR);
    else if (from == SeekFrom::End) base = ::lseek(open->fd, 0, SEEK_END);
    else if (from != SeekFrom::Start) return DosError::InvalidFunction;
    off_t target = base + distance;
    // DOS would accept a position before the start and fail the next transfer; here the seek
    // itself is refused, so such a fault shows where it happens.
    if (base < 0 || target < 0 || target > off_t(0xFFFFFFFFu)) return SeekError;
    ::lseek(open->fd, target, SEEK_SET);
    newPosition = uint32_t(target);
    return DosError::None;
}

uint16_t FileDelete(const char* name) {
    uint16_t error;
    if (Injected(error)) return error;
    Target target;
    if ((error = Locate(name, target)) != DosError::None) return error;
    if ((error = NamedFaultFor(target)) != DosError::None) return error;
    if (target.device != HandleKind::Closed) return DosError::AccessDenied;
    if (!target.parentExists) return DosError::PathNotFound;
    if (!target.named || !target.exists) return DosError::FileNotFound;
    if (target.isDirectory || ReadOnly(target)) return DosError::AccessDenied;
    if ((error = UndeletableError(target)) != DosError::None) return error;
    std::error_code failed;
    if (!fs::remove(target.host, failed)) return DosError::AccessDenied;
    attributes.erase(target.host.string());
    return DosError::None;
}

uint16_t FileRename(const char* oldName, const char* newName) {
    uint16_t error;
    if (Injected(error)) return error;
    Target from, to;
    if ((error = Locate(oldName, from)) != DosError::None) return error;
    if ((error = Locate(newName, to)) != DosError::None) return error;
    if ((error = NamedFaultFor(from)) != DosError::None) return error;
    if (from.device != HandleKind::Closed || to.device != HandleKind::Closed) return DosError::AccessDenied;
    if (!from.parentExists) return DosError::PathNotFound;
    if (!from.named || !from.exists) return DosError::FileNotFound;
    if (!to.parentExists || !to.named) return DosError::PathNotFound;
    if (to.exists) return DosError::AccessDenied;   // DOS never renames onto an existing name
    // A read-only file can be renamed: only its contents are protected (the handle call 56h,
    // unlike the FCB rename 17h, does not refuse it).
    if ((error = UndeletableError(from)) != DosError::None) return error;
    std::error_code failed;
    fs::rename(from.host, to.host, failed);
    if (failed) return DosError::AccessDenied;
    // Attributes travel with the file, and with everything below a renamed directory.
    std::string oldKey = from.host.string(), newKey = to.host.string();
    std::map<std::string, uint16_t> moved;
    for (auto it = attributes.begin(); it != attributes.end();) {
        const std::string& key = it->first;
        if (key == oldKey || key.rfind(oldKey + "/", 0) == 0) {
            moved[newKey + key.substr(oldKey.size())] = it->second;
            it = attributes.erase(it);
        } else {
            ++it;
        }
    }
    attributes.insert(moved.begin(), moved.end());
    return DosError::None;
}

uint16_t FileGetAttributes(const char* name, uint16_t& attributeBits) {
    uint16_t error;
    if (Injected(error)) return error;
    Target target;
    if ((error = Locate(name, target)) != DosError::None) return error;
    if ((error = NamedFaultFor(target)) != DosError::None) return error;
    if (target.device != HandleKind::Closed) return DosError::FileNotFound;
    if (!target.parentExists) return DosError::PathNotFound;
    if (!target.named || !target.exists) return DosError::FileNotFound;
    attributeBits = AttributesOf(target);
    return DosError::None;
}

uint16_t FileSetAttributes(const char* name, uint16_t attributeBits) {
    uint16_t error;
    if (Injected(error)) return error;
    Target target;
    if ((error = Locate(name, target)) != DosError::None) return error;
    if ((error = NamedFaultFor(target)) != DosError::None) return error;
    if (target.device != HandleKind::Closed) return DosError::FileNotFound;
    if (!target.parentExists) return DosError::PathNotFound;
    if (!target.named || !target.exists) return DosError::FileNotFound;
    if ((attributeBits & (FileAttribute::Directory | FileAttribute::VolumeLabel)) != 0) return DosError::AccessDenied;
    KeepAttributes(target, uint16_t(attributeBits & 0x27));
    return DosError::None;
}

// IOCTL answers as measured: DOSBox 0.74, and FreeDOS 2040 for the real kernel. A disk file
// gives its drive, with bit 6 until it is first written, under both; DOSBox's output status for
// a file is kept as ready, the real kernel's is "not ready" (00h).
uint16_t IoctlFault(uint8_t subfunction) {
    auto fault = ioctlFaults.find(subfunction);
    return fault != ioctlFaults.end() ? fault->second : DosError::None;
}

uint16_t DeviceInformation(FileHandle handle, uint16_t& info) {
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (uint16_t error = IoctlFault(0x00)) return error;
    bool real = RealKernel();
    switch (open->kind) {
    case HandleKind::Console: info = 0x80D3; break;   // device; standard input and output
    case HandleKind::Printer: info = real ? 0xA0C0 : 0x80D3; break;
    case HandleKind::Null: info = 0x8084; break;
    case HandleKind::Ems: info = real ? 0xC0C0 : 0xC080; break;
    default: info = uint16_t(DriveC | (open->written ? 0 : 0x40)); break;   // drive, bit 6: not yet written
    }
    return DosError::None;
}

uint16_t DeviceOutputStatus(FileHandle handle, uint8_t& status) {
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (uint16_t error = IoctlFault(0x07)) return error;
    switch (open->kind) {
    case HandleKind::Printer: status = printerReady ? ReadyStatus : NotReadyStatus; break;
    case HandleKind::File: status = RealKernel() ? NotReadyStatus : ReadyStatus; break;
    default: status = ReadyStatus; break;
    }
    return DosError::None;
}

uint16_t HandleRemoteInfo(FileHandle handle, uint16_t& info) {
    OpenHandle* open = Handle(handle);
    if (open == nullptr) return DosError::InvalidHandle;
    if (uint16_t error = IoctlFault(0x0A)) return error;
    info = 0;   // everything is local
    if (open->kind == HandleKind::Ems) {
        if (!RealKernel()) return DosError::InvalidFunction;   // DOSBox has no 440Ah for it
        info = 0x40C0;
    }
    return DosError::None;
}


// --- drives and directories: only C: exists ---

void HostFailDirectoryQuery(uint16_t dosError) { directoryQueryFault = dosError; }

uint8_t GetCurrentDrive() { return currentDrive; }

void SelectDrive(uint8_t drive) {
    if (drive == DriveC) currentDrive = drive;
}

uint16_t GetCurrentDirectory(uint8_t drive, char (&path)[65]) {
    path[0] = 0;
    if (directoryQueryFault != 0) {
        uint16_t error = directoryQueryFault;
        directoryQueryFault = 0;
        return error;
    }
    if (drive != 0 && drive != DriveC + 1) return DosError::InvalidDrive;
    std::string joined;
    for (const std::string& part : currentDirectory) joined += (joined.empty() ? "" : "\\") + part;
    joined = joined.substr(0, 64);
    for (size_t i = 0; i < joined.size(); ++i) path[i] = joined[i];
    path[joined.size()] = 0;
    return DosError::None;
}

uint16_t ChangeDirectory(const char* path) {
    Target target;
    if (path[0] == 0 || Locate(path, target) != DosError::None) return DosError::PathNotFound;
    if (target.device != HandleKind::Closed) return DosError::PathNotFound;
    if (!target.parts.empty() && !target.isDirectory) return DosError::PathNotFound;
    currentDirectory = target.parts;
    return DosError::None;
}
