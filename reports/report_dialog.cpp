// The report request dialog: output file, client list (with the summary of all clients as its
// last item), date range, OK and Cancel.
#include "reports/report_dialog.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/screen.h"
#include "records/client_names.h"
#include "boxes/date_fields.h"
#include "boxes/program_dialog.h"
#include "reports/report_command.h"
#include "reports/report_target.h"

namespace {
struct ReportDialog {
    Dialog dialog;
    StaticText heading;
    Label fileLabel, clientLabel, fromLabel, toLabel;
    EntryField file, from, to;
    PickList list;
    PushButton ok, cancel;
};
// Built afresh by every report; out of the small stack.
ReportDialog box;

constexpr uint16_t ChronexFileCode = 7010;   // the validator's own number for the refusal
constexpr const char* ChronexFileText = "Can't write the report over Chronex's file ";
using RefusalText = PString<71>;   // what a message box holds
char refusal[RefusalText::capacity + 1];

// A report never goes over the time log, the names, the status or any other file of
// Chronex's own: the user stays in the field to type another name.
FieldCheck CheckOutputFile(const EntryField& field) {
    char name[MaxFieldLength + 1];
    field.Text().CopyTo(name);
    BaseFileName file;
    if (!IsChronexFile(name, file)) return FieldCheck{true, 0, nullptr};
    RefusalText message;
    message.Assign(ChronexFileText);
    message.Append(file);
    message.CopyTo(refusal);
    return FieldCheck{false, ChronexFileCode, refusal};
}

int BuildReportDialog(ReportRequest& request) {
    int result = BuildProgramDialog(box.dialog, box.heading, "Report on a Client", box.ok, box.cancel);
    box.file.Set(17, 6, OutputFileCapacity, OutputFileCapacity, nullptr, &request.outputFile, ConvertTextField,
                 CheckOutputFile, FieldBounds{0, 0});
    box.fileLabel.Set("File &Name (to print to file)", 17, 5, box.file);
    box.clientLabel.Set("&Client", 28, 8, box.list);
    SetDateField(box.from, 11, 3, request.fromDate);
    box.fromLabel.Set("&From Date", 11, 2, box.from);
    SetDateField(box.to, 41, 3, request.toDate);
    box.toLabel.Set("&To Date", 41, 2, box.to);
    // In the order the focus moves through them.
    View* views[] = {&box.fileLabel, &box.file, &box.clientLabel, &box.list, &box.fromLabel, &box.from,
                     &box.toLabel, &box.to, &box.ok, &box.cancel};
    for (View* view : views)
        if (result == KitStatus::Ok) result = box.dialog.Add(*view);
    return result;
}

// The dialog's interior, blank in its own colours, with the frame left standing while the
// report is produced.
void ClearInterior() {
    FillArea(box.dialog.Interior(), ' ', box.dialog.WindowAttribute(WindowColour::Text));
}

// The list's last item asks for the summary of every client; it is known by its place
// after the names, since a client may be called anything.
constexpr const char* AllClientsItem = "(All clients)";

// Puts the summary's item after the names and returns the list's length. A list cut short by
// the heap gives its last name's place to it.
int AddAllClientsItem(ClientNameList& names) {
    if (names.count == 0) return 0;
    if (names.count == names.capacity) {
        names.count -= 1;
        names.leftOut += 1;
    }
    ClientName item;
    item.Assign(AllClientsItem);
    SetClientNameAt(names, names.count + 1, item);
    return names.count + 1;
}
}  // namespace

void ReportCommand() {
    ClientNameList names;
    if (!AllocateClientNameList(names, 1)) EndForBuildFailure("Error initializing PickList: ", KitStatus::OutOfMemory);
    if (ClientCount > 0) LoadClientNames(names);
    int items = AddAllClientsItem(names);
    int result = box.list.Build(19, 9, ClientNameCapacity, 9, names.names, sizeof(ClientName), items);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing PickList: ", result);
    ReportRequest request = DefaultReportRequest();
    result = BuildReportDialog(request);
    if (result != KitStatus::Ok) EndForBuildFailure("Error initializing DialogBox: ", result);

    ReportRun run;
    if (!OpenReport(run)) {
        box.dialog.Dispose();
        FreeClientNameList(names);
        return;
    }
    ClearToBackdrop();
    box.dialog.Draw();
    Command command = box.dialog.Run();
    // With no clients the list has no current item: that is a cancelled request.
    int chosen = box.list.Current();
    if (command == Command::Ok && chosen > names.count) {
        ClearInterior();
        ProduceSummary(run, request);
    } else if (command == Command::Ok && chosen > 0) {
        request.clientName = ClientNameAt(names, chosen);
        ClearInterior();
        ProduceReport(run, request);
    } else {
        CloseReport(run);
    }
    box.dialog.Erase();
    box.dialog.Dispose();
    FreeClientNameList(names);
}
