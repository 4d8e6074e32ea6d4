// A line on standard output, ended with CR LF as DOS files and screens end theirs.
#pragma once
#include "platform/dos_system.h"
#include "platform/pstring.h"

// Room for a line, its CR LF and the closing zero.
using OutputLineText = char[String255::capacity + 3];

// The line as DOS writes it: its characters, CR LF, and a zero.
inline void EndOutputLine(const String255& line, OutputLineText& text) {
    int n = line.Length();
    for (int i = 0; i < n; ++i) text[i] = line.text[i];
    text[n] = '\r';
    text[n + 1] = '\n';
    text[n + 2] = 0;
}

inline void WriteOutputLine(const String255& line) {
    OutputLineText text;
    EndOutputLine(line, text);
    WriteStandardOutput(text);
}

// A command's outcome: the line written, its exit code given back for the caller to return.
inline int SayLine(const String255& line, int exitCode) {
    WriteOutputLine(line);
    return exitCode;
}

inline int SayLine(const char* first, const char* second, int exitCode) {
    String255 line;
    line.Assign(first);
    line.Append(second);
    return SayLine(line, exitCode);
}
