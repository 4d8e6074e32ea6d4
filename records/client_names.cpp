// Loading and sorting the client names of "Client.tbp", counting its records, and finding a
// client in it.
#include "records/client_names.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/data_files.h"

int ClientCount;

namespace {
bool InList(const ClientNameList& list, int index) {
    return !IsNil(list.names) && index >= 1 && index <= list.capacity;
}

FarPtr EntryAddress(const ClientNameList& list, int index) {
    return FarAdvance(list.names, uint32_t(index - 1) * sizeof(ClientName));
}

uint32_t BlockBytes(const ClientNameList& list) { return uint32_t(list.capacity) * sizeof(ClientName); }

// The whole records of "Client.tbp", or the error that kept them from being counted.
uint16_t CountRecords(uint32_t& records) {
    records = 0;
    FileHandle file;
    uint16_t error = FileOpen(DataFileName(DataFile::ClientNames), OpenMode::Read, file);
    if (error != DosError::None) return error;
    uint32_t size = 0;
    error = FileSize(file, size);
    uint16_t closeError = FileClose(file);
    if (error == DosError::None) error = closeError;
    if (error == DosError::None) records = size / sizeof(ClientRecord);
    return error;
}

// A Shell sort in place: it needs no memory of its own.
void SortClientNames(ClientNameList& list) {
    int count = list.count;
    for (int gap = count / 2; gap > 0; gap /= 2) {
        for (int i = gap + 1; i <= count; ++i) {
            ClientName moving = ClientNameAt(list, i);
            int j = i;
            while (j > gap) {
                ClientName before = ClientNameAt(list, j - gap);
                if (Compare(before, moving) <= 0) break;
                SetClientNameAt(list, j, before);
                j -= gap;
            }
            SetClientNameAt(list, j, moving);
        }
    }
}

// Reads the next whole record; false at the end of the file, at a partial record, or on an
// error, which is then set.
bool ReadClientRecord(FileHandle file, ClientRecord& record, uint16_t& error) {
    uint16_t bytesRead = 0;
    error = FileRead(file, &record, sizeof record, bytesRead);
    if (error != DosError::None || bytesRead != sizeof record) return false;
    record.clientName.length = uint8_t(record.clientName.Length());
    return true;
}
}  // namespace

bool AllocateClientNameList(ClientNameList& list, int extraEntries) {
    list = ClientNameList{};
    uint32_t wanted = 0;
    if (CountRecords(wanted) != DosError::None) wanted = ClientCount > 0 ? uint32_t(ClientCount) : 0;
    wanted += uint32_t(extraEntries);
    if (wanted < 1) wanted = 1;
    if (wanted > uint32_t(MaxListNames)) wanted = MaxListNames;
    uint32_t largest = HeapLargestFree();
    uint32_t room = largest > ListHeapReserve ? (largest - ListHeapReserve) / sizeof(ClientName) : 0;
    uint32_t capacity = wanted < room ? wanted : room;
    // A heap too small for even the reserve still gets its list when all the names fit: the
    // dialog then reports that it cannot be built, which is the truth.
    if (capacity == 0 && wanted * sizeof(ClientName) <= largest) capacity = wanted;
    if (capacity == 0) return false;
    list.names = HeapAlloc(capacity * sizeof(ClientName));
    if (IsNil(list.names)) return false;
    list.capacity = int(capacity);
    FarFill(list.names, 0, uint16_t(BlockBytes(list)));
    return true;
}

void FreeClientNameList(ClientNameList& list) {
    if (!IsNil(list.names)) HeapFree(list.names, BlockBytes(list));
    list = ClientNameList{};
}

ClientName ClientNameAt(const ClientNameList& list, int index) {
    ClientName name = {};
    if (InList(list, index)) {
        FarCopyIn(&name, EntryAddress(list, index), sizeof name);
        name.length = uint8_t(name.Length());
    }
    return name;
}

void SetClientNameAt(ClientNameList& list, int index, const ClientName& name) {
    if (InList(list, index)) FarCopyOut(EntryAddress(list, index), &name, sizeof name);
}

uint16_t RefreshClientCount() {
    ClientCount = 0;
    uint32_t records = 0;
    uint16_t error = CountRecords(records);
    if (error == DosError::FileNotFound) {
        FileHandle file;
        error = FileCreate(DataFileName(DataFile::ClientNames), 0, file);
        return error != DosError::None ? error : FileClose(file);
    }
    if (error == DosError::None) ClientCount = int(records);
    return error;
}

void LoadClientNames(ClientNameList& list) {
    if (!LoadClientNamesInFileOrder(list)) return;
    SortClientNames(list);
}

bool LoadClientNamesInFileOrder(ClientNameList& list) {
    if (IsNil(list.names)) return false;
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::ClientNames), OpenMode::Read, file) != DosError::None) return false;
    uint32_t size = 0;
    uint32_t records = FileSize(file, size) == DosError::None ? size / sizeof(ClientRecord) : 0;
    int loaded = 0;
    ClientRecord record;
    uint16_t error = DosError::None;
    while (loaded < list.capacity && ReadClientRecord(file, record, error)) SetClientNameAt(list, ++loaded, record.clientName);
    // Only read from: a failed close loses nothing.
    FileClose(file);
    list.count = loaded;
    list.leftOut = loaded == list.capacity && records > uint32_t(loaded) ? int(records - uint32_t(loaded)) : 0;
    ClientCount = loaded;
    return true;
}

uint16_t FindClientInFile(const ClientName& name, bool& known) {
    known = false;
    FileHandle file;
    uint16_t error = FileOpen(DataFileName(DataFile::ClientNames), OpenMode::Read, file);
    if (error == DosError::FileNotFound) return DosError::None;
    if (error != DosError::None) return error;
    ClientName key = ClientKey(name);
    ClientRecord record;
    while (!known && ReadClientRecord(file, record, error)) known = ClientKey(record.clientName) == key;
    FileClose(file);
    return error;
}
