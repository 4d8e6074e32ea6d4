// A line on standard output, ended with CR LF as DOS files and screens end theirs.
#pragma once
#include "platform/dos_system.h"
#include "platform/pstring.h"

inline void WriteOutputLine(const String255& line) {
    char text[String255::capacity + 3];
    int n = line.Length();
    for (int i = 0; i < n; ++i) text[i] = line.text[i];
    text[n] = '\r';
    text[n + 1] = '\n';
    text[n + 2] = 0;
    WriteStandardOutput(text);
}
