// Idle time noticed: the question a pop-up asks first when no key was pressed for a while
// during the running time.
#pragma once

// At a pop-up's entry. Asked only while idle time is on (CHRONEX /IDLE:n), the current
// client's time runs, the last key lies after the running period's start and n minutes or
// more have gone by since it: "No key pressed since 10:42 (47 minutes). Was that time work for
// Acme Ltd?", with the key's date before its time when it was another day ("since 12/18/26
// 17:30"). Keep (also Esc) changes nothing; Drop ends the period at the last key and starts
// a new one now; Stop ends the period at the last key. The records are those End and Start
// write, through the same status change.
void AskAboutIdleTime();
