// Commands whose dialogs are still being built say so instead.
#include "shell/message_box.h"
#include "shell/popup_commands.h"

void StartClient() { ShowMessage("Start is not there yet"); }
void StopClient() { ShowMessage("End is not there yet"); }
void ReportCommand() { ShowMessage("Report is not there yet"); }
void DeleteClient() { ShowMessage("Delete is not there yet"); }
