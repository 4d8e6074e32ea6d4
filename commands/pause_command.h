// P(ause time): flips the current client between running and stopped at this moment.
#pragma once

// Rewrites the status file and logs the flip. When either file cannot be written the flip
// does not happen: the status file and the record in memory keep the state they had, and
// "Error in Client.TBR" or "Error in Client.TBD" names the file.
void PauseClient();
