// The data file names as start-up builds them (file_names.cpp) and every command reads them
// (data_files.cpp). Only those two files include it.
#pragma once
#include "records/data_files.h"

struct DataFileTable {
    char programFile[128];   // the program's full path as DOS gave it, zero-terminated
    ProgramDirText programDir;
    char fullNames[DataFileCount][FullFileNameCapacity + 1];
};
extern DataFileTable DataFileNames;
