// The options of the command line, read whole against one table: which task they ask for,
// what they change about it, and why a line is refused.
#pragma once
#include <cstdint>
#include "platform/pstring.h"

// What the program is asked to do. Installing is what a line without a task option asks.
enum class OptionTask : uint8_t { None, Install, Unload, Status, Export, Help, Import };

// The options that change a task, one bit each.
namespace OptionFlag {
constexpr uint8_t Quiet = 0x01;
constexpr uint8_t Low = 0x02;   // the resident part stays in conventional memory
constexpr uint8_t Idle = 0x04;   // /IDLE:n, its minutes in idleMinutes
}

enum class OptionRefusal : uint8_t { None, Unknown, Repeated, Conflicting, TooManyArguments, BadMinutes };

struct CommandLineChoice {
    OptionTask task;
    uint8_t flags;             // OptionFlag bits given
    OptionRefusal refusal;
    PString<127> offending;    // the argument refused, in capitals
    PString<127> other;        // for a conflict: the option it conflicts with
    uint8_t idleMinutes;       // /IDLE:n: 1 to 240
};

// Reads every argument: each option at most once, at most one task option, each changing
// option only with a task it goes with, and plain arguments only after a task option that
// takes them (/E's file and dates, /I's file). A refusal names the argument; the task is then None.
CommandLineChoice ReadCommandLine();

// "Chronex 1.0": the program's name with the version its module name carries.
void AppendProgramTitle(PString<255>& line);

// "/?": the options, one to a line within 80 columns, on standard output.
void WriteUsage();

// The line for a refused command line, pointing to /?.
PString<255> RefusalLine(const CommandLineChoice& choice);

// What the exit code of a refused command line is.
constexpr int RefusedExit = 2;
