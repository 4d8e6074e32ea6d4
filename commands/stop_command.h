// E(nd): stops the time running for the current client at a chosen moment.
#pragma once

// Shows the Stop dialog; on OK rewrites the status file as stopped and logs a "Stop time"
// record. When the log cannot be written the running record goes back into the status file
// and the dialog stays for another try; when the status file cannot be written the dialog
// closes. Either way the client is still running, in the file and in memory.
void StopClient();
