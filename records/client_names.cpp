// Loading and sorting the client names of "Client.tbp", and counting its records.
#include "records/client_names.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "records/client_key.h"
#include "records/data_files.h"
#include "shell/message_box.h"

int ClientCount;

namespace {
bool InList(int index) { return index >= 1 && index <= MaxClients; }

FarPtr EntryAddress(const ClientNameList& list, int index) {
    return FarAdvance(list.names, uint32_t(index - 1) * sizeof(ClientName));
}

// A Shell sort in place: it needs no memory of its own, so it fails only when asked to sort
// more names than a list holds. Returns the sort status: 0 when sorted, 2 for too many names.
int SortClientNames(ClientNameList& list, int count) {
    if (count > MaxClients) return 2;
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
    return 0;
}
}  // namespace

bool AllocateClientNameList(ClientNameList& list) {
    list.names = HeapAlloc(ClientNameListBytes);
    if (IsNil(list.names)) return false;
    FarFill(list.names, 0, uint16_t(ClientNameListBytes));
    return true;
}

void FreeClientNameList(ClientNameList& list) {
    if (IsNil(list.names)) return;
    HeapFree(list.names, ClientNameListBytes);
    list.names = NilFar();
}

ClientName ClientNameAt(const ClientNameList& list, int index) {
    ClientName name = {};
    if (InList(index) && !IsNil(list.names)) {
        FarCopyIn(&name, EntryAddress(list, index), sizeof name);
        name.length = uint8_t(name.Length());
    }
    return name;
}

void SetClientNameAt(ClientNameList& list, int index, const ClientName& name) {
    if (InList(index) && !IsNil(list.names)) FarCopyOut(EntryAddress(list, index), &name, sizeof name);
}

int FindClient(const ClientNameList& list, int count, const ClientName& name) {
    ClientName key = ClientKey(name);
    for (int i = 1; i <= count && i <= MaxClients; ++i)
        if (ClientKey(ClientNameAt(list, i)) == key) return i;
    return 0;
}

uint16_t RefreshClientCount() {
    ClientCount = 0;
    const char* name = DataFileName(DataFile::ClientNames);
    FileHandle file;
    uint16_t error = FileOpen(name, OpenMode::Read, file);
    if (error == DosError::FileNotFound) {
        error = FileCreate(name, 0, file);
        return error != DosError::None ? error : FileClose(file);
    }
    if (error != DosError::None) return error;
    uint32_t size = 0;
    error = FileSize(file, size);
    uint16_t closeError = FileClose(file);
    if (error != DosError::None) return error;
    uint32_t records = size / sizeof(ClientRecord);
    if (closeError == DosError::None) ClientCount = records > uint32_t(MaxClients) ? MaxClients : int(records);
    return closeError;
}

void LoadClientNames(ClientNameList& list) {
    if (IsNil(list.names)) return;
    FileHandle file;
    if (FileOpen(DataFileName(DataFile::ClientNames), OpenMode::Read, file) != DosError::None) return;
    int wanted = ClientCount < MaxClients ? ClientCount : MaxClients;
    int loaded = 0;
    while (loaded < wanted) {
        ClientRecord record;
        uint16_t bytesRead = 0;
        if (FileRead(file, &record, sizeof record, bytesRead) != DosError::None || bytesRead != sizeof record) break;
        record.clientName.length = uint8_t(record.clientName.Length());
        SetClientNameAt(list, loaded + 1, record.clientName);
        ++loaded;
    }
    IoCheck(FileClose(file));
    ClientCount = loaded;
    int status = SortClientNames(list, ClientCount);
    if (status != 0) {
        String255 message;
        message.Assign("Sort failed: Status = ");
        message.AppendDecimal(status);
        ShowMessage(message);
    }
}
