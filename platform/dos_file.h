// DOS file handles: one call per operation, each returning the DOS error code (0 = success).
#pragma once
#include <cstdint>
#include "far_pointer.h"

using FileHandle = uint16_t;

enum class OpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

// DOS error codes the program looks at.
namespace DosError {
constexpr uint16_t None = 0;
constexpr uint16_t InvalidFunction = 1;
constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t InvalidHandle = 6;
constexpr uint16_t InvalidDrive = 15;
constexpr uint16_t WriteFault = 29;
constexpr uint16_t ReadFault = 30;
constexpr uint16_t FileExists = 80;
}

namespace FileAttribute {
constexpr uint16_t ReadOnly = 0x01;
constexpr uint16_t Hidden = 0x02;
constexpr uint16_t System = 0x04;
constexpr uint16_t VolumeLabel = 0x08;
constexpr uint16_t Directory = 0x10;
constexpr uint16_t Archive = 0x20;
}

// Names are zero-terminated DOS paths.
uint16_t FileCreate(const char* name, uint16_t attributes, FileHandle& handle);   // 3Ch: truncates
uint16_t FileOpen(const char* name, OpenMode mode, FileHandle& handle);           // 3Dh
uint16_t FileClose(FileHandle handle);                                            // 3Eh
uint16_t FileRead(FileHandle handle, void* buffer, uint16_t bytes, uint16_t& bytesRead);        // 3Fh
uint16_t FileWrite(FileHandle handle, const void* buffer, uint16_t bytes, uint16_t& bytesWritten); // 40h
uint16_t FileReadFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesRead);
uint16_t FileWriteFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesWritten);
uint16_t FileSeek(FileHandle handle, SeekFrom from, int32_t distance, uint32_t& newPosition);    // 42h
uint16_t FileDelete(const char* name);                                            // 41h
uint16_t FileRename(const char* oldName, const char* newName);                    // 56h
uint16_t FileGetAttributes(const char* name, uint16_t& attributes);               // 4300h
uint16_t FileSetAttributes(const char* name, uint16_t attributes);                // 4301h
uint16_t DeviceInformation(FileHandle handle, uint16_t& info);                     // 4400h
uint16_t DeviceOutputStatus(FileHandle handle, uint8_t& status);                   // 4407h: FFh ready
uint16_t HandleRemoteInfo(FileHandle handle, uint16_t& info);                      // 440Ah: bit 15 remote

// Convenience built on the calls above.
uint16_t FileSize(FileHandle handle, uint32_t& size);  // leaves the position at the start

// 36h: the free room on a drive (0 = current, 1 = A) and the size of its clusters, which every
// file takes whole. InvalidDrive for no such drive, InvalidFunction when no answer came.
struct DiskSpace {
    uint32_t clusterBytes;
    uint32_t freeBytes;
};
uint16_t DiskFreeSpace(uint8_t drive, DiskSpace& space);
