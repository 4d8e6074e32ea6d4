// P(ause time): flips the current client between running and stopped at this moment.
#pragma once

void PauseClient();
