// The table of data file names and the record-sized writes of every data file.
#include "records/data_files.h"
#include "records/data_file_table.h"

namespace {
constexpr const char* BaseNames[DataFileCount] = {
    "Client.tbp", "Client.tbr", "Client.tbd", "Clientd.del", "Clientc.del", "Oldclnt.tbp", "Oldclnt.tbd",
    "Oldclnt.tbc", "Newclnt.tbc", "Client.tbn", "Clientn.del", "Oldclnt.tbn",
};
}  // namespace

DataFileTable DataFileNames;

const ProgramDirText& ProgramDir() { return DataFileNames.programDir; }

const char* ProgramFile() { return DataFileNames.programFile; }

const char* DataFileName(DataFile file) { return DataFileNames.fullNames[int(file)]; }

const char* DataFileBaseName(DataFile file) { return BaseNames[int(file)]; }

bool IsOrdinaryFile(const char* name) {
    uint16_t attributes = 0;
    if (FileGetAttributes(name, attributes) != DosError::None) return false;
    return (attributes & (FileAttribute::Directory | FileAttribute::VolumeLabel)) == 0;
}

uint16_t WriteRecord(FileHandle handle, const void* record, uint16_t bytes) {
    uint16_t written = 0;
    uint16_t error = FileWrite(handle, record, bytes, written);
    if (error == DosError::None && written != bytes) error = DosError::WriteFault;
    return error;
}
