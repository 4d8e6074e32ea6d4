// DOS file handle calls (int 21h), each returning the DOS error code.
#include "platform/dos_file.h"
#include "platform/interrupt.h"

namespace {
uint32_t NearOffset(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

uint16_t Call(Registers& r) {
    CallInterrupt(0x21, r);
    return r.carry() ? r.ax() : 0;
}
}  // namespace

uint16_t FileCreate(const char* name, uint16_t attributes, FileHandle& handle) {
    Registers r = NewRegisters(0x3C00);
    r.ecx = attributes;
    r.edx = NearOffset(name);
    uint16_t error = Call(r);
    if (error == 0) handle = r.ax();
    return error;
}

uint16_t FileOpen(const char* name, OpenMode mode, FileHandle& handle) {
    Registers r = NewRegisters(uint16_t(0x3D00 | uint8_t(mode)));
    r.edx = NearOffset(name);
    uint16_t error = Call(r);
    if (error == 0) handle = r.ax();
    return error;
}

uint16_t FileClose(FileHandle handle) {
    Registers r = NewRegisters(0x3E00);
    r.ebx = handle;
    return Call(r);
}

uint16_t FileReadFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesRead) {
    Registers r = NewRegisters(0x3F00);
    r.ebx = handle;
    r.ecx = bytes;
    r.ds = buffer.segment;
    r.edx = buffer.offset;
    uint16_t error = Call(r);
    bytesRead = error == 0 ? r.ax() : 0;
    return error;
}

uint16_t FileWriteFar(FileHandle handle, FarPtr buffer, uint16_t bytes, uint16_t& bytesWritten) {
    Registers r = NewRegisters(0x4000);
    r.ebx = handle;
    r.ecx = bytes;
    r.ds = buffer.segment;
    r.edx = buffer.offset;
    uint16_t error = Call(r);
    bytesWritten = error == 0 ? r.ax() : 0;
    return error;
}

uint16_t FileRead(FileHandle handle, void* buffer, uint16_t bytes, uint16_t& bytesRead) {
    return FileReadFar(handle, FarAddressOf(buffer), bytes, bytesRead);
}

uint16_t FileWrite(FileHandle handle, const void* buffer, uint16_t bytes, uint16_t& bytesWritten) {
    return FileWriteFar(handle, FarAddressOf(buffer), bytes, bytesWritten);
}

uint16_t FileSeek(FileHandle handle, SeekFrom from, int32_t distance, uint32_t& newPosition) {
    Registers r = NewRegisters(uint16_t(0x4200 | uint8_t(from)));
    r.ebx = handle;
    r.ecx = uint32_t(distance) >> 16;
    r.edx = uint32_t(distance) & 0xFFFF;
    uint16_t error = Call(r);
    if (error == 0) newPosition = uint32_t(r.dx()) << 16 | r.ax();
    return error;
}

uint16_t FileDelete(const char* name) {
    Registers r = NewRegisters(0x4100);
    r.edx = NearOffset(name);
    return Call(r);
}

uint16_t FileRename(const char* oldName, const char* newName) {
    Registers r = NewRegisters(0x5600);
    r.edx = NearOffset(oldName);
    r.edi = NearOffset(newName);
    return Call(r);
}

uint16_t FileGetAttributes(const char* name, uint16_t& attributes) {
    Registers r = NewRegisters(0x4300);
    r.edx = NearOffset(name);
    uint16_t error = Call(r);
    if (error == 0) attributes = r.cx();
    return error;
}

uint16_t FileSetAttributes(const char* name, uint16_t attributes) {
    Registers r = NewRegisters(0x4301);
    r.ecx = attributes;
    r.edx = NearOffset(name);
    return Call(r);
}

uint16_t DeviceInformation(FileHandle handle, uint16_t& info) {
    Registers r = NewRegisters(0x4400);
    r.ebx = handle;
    uint16_t error = Call(r);
    if (error == 0) info = r.dx();
    return error;
}

uint16_t DeviceOutputStatus(FileHandle handle, uint8_t& status) {
    Registers r = NewRegisters(0x4407);
    r.ebx = handle;
    uint16_t error = Call(r);
    if (error == 0) status = r.al();
    return error;
}

uint16_t HandleRemoteInfo(FileHandle handle, uint16_t& info) {
    Registers r = NewRegisters(0x440A);
    r.ebx = handle;
    uint16_t error = Call(r);
    if (error == 0) info = r.dx();
    return error;
}

