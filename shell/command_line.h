// What the program does when started from the DOS prompt.
#pragma once

// Runs the command line and returns the exit code; installing returns only when it fails.
int RunCommandLine();
