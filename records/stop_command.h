// E(nd): stops the time running for the current client at a chosen moment.
#pragma once

// Shows the Stop dialog; on OK rewrites the status file as stopped and logs a "Stop time"
// record, offering the dialog again while the log cannot be written.
void StopClient();
