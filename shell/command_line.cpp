// The command line: "/U" unloads the resident copy, anything else is an unknown option,
// nothing installs.
#include "shell/command_line.h"
#include "platform/dos_system.h"
#include "platform/interrupt.h"
#include "resident/registry.h"
#include "shell/message_box.h"

namespace {
// Only a to z: the argument is an option, not a name typed in the user's language.
void ToCapitals(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

ModuleName ChronexName() {
    ModuleName name;
    name.Assign(ChronexModuleName);
    return name;
}

int Unload() {
    FarPtr record = FindModule(ChronexName());
    if (IsNil(record)) {
        ShowMessage("Chronex not loaded, so it cannot be unloaded");
        return 0;
    }
    ModuleRecord found;
    FarCopyIn(&found, record, sizeof found);
    // A record without a remote entry cannot be asked to unload.
    if (!IsNil(found.remoteEntry)) {
        Registers r = NewRegisters(0);
        CallFar(found.remoteEntry, r);
    }
    FarCopyIn(&found, record, sizeof found);
    ShowMessage(found.result == 1 ? "Chronex successfully unloaded" : "Unable to unload Chronex");
    return 0;
}

int Install() {
    if (ModuleInstalled(ChronexName())) {
        ShowMessage("Chronex already installed");
        return 1;
    }
    ShowMessage("Error going resident");
    return 0;
}
}  // namespace

int RunCommandLine() {
    if (ArgumentCount() < 1) return Install();
    char argument[128];
    Argument(1, argument, sizeof argument);
    ToCapitals(argument);
    if (argument[0] == '/' && argument[1] == 'U' && argument[2] == 0) return Unload();
    String255 message;
    message.Assign("Unknown option ");
    message.Append(argument);
    ShowMessage(message);
    return 0;
}
