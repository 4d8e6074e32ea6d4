// The size of an open file, built on the seek call of either backend.
#include "platform/dos_file.h"

uint16_t FileSize(FileHandle handle, uint32_t& size) {
    uint32_t start;
    uint16_t error = FileSeek(handle, SeekFrom::End, 0, size);
    if (error == 0) error = FileSeek(handle, SeekFrom::Start, 0, start);
    return error;
}
