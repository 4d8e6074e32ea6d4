// S(tart): makes a client current and starts charging time to it from a chosen moment.
#pragma once

// Shows the Start dialog; on OK rewrites the status file, adds a new client to the client-name
// file and logs a "Start time" record. Every failure is reported in a message box naming the
// file, and leaves the status file and the record in memory as they were before the OK.
void StartClient();
