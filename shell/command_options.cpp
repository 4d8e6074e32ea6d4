// The command line's options: one table says what each option asks for, what it goes with
// and how the usage screen describes it; the reader checks every argument against it.
#include "shell/command_options.h"
#include "platform/dos_system.h"
#include "resident/module_record.h"
#include "shell/output_line.h"

namespace {
constexpr uint8_t TaskBit(OptionTask task) { return uint8_t(1u << unsigned(task)); }

// A task that checks its own plain arguments (the export's file and dates).
constexpr uint8_t AnyArguments = 255;

struct OptionRow {
    const char* name;       // in capitals, as compared
    OptionTask task;        // the task it asks for; None for an option that changes one
    uint8_t flag;           // the OptionFlag bit it sets, 0 for a task option
    uint8_t goesWith;       // for an option that changes a task: the tasks it may be given with
    uint8_t arguments;      // the plain arguments that may follow a task option
    const char* syntax;     // how the usage screen writes it
    const char* help;       // what the usage screen says it does
    bool takesMinutes = false;   // written with its value, as "/IDLE:15"
};

constexpr OptionRow Options[] = {
    {"/Q", OptionTask::None, OptionFlag::Quiet,
     TaskBit(OptionTask::Install) | TaskBit(OptionTask::Unload) | TaskBit(OptionTask::Import), 0,
     "/Q", "quiet: no boxes, each message a line (exit codes below)"},
    {"/LOW", OptionTask::None, OptionFlag::Low, TaskBit(OptionTask::Install), 0, "/LOW",
     "stay in conventional memory, even with upper memory free"},
    {"/IDLE:", OptionTask::None, OptionFlag::Idle, TaskBit(OptionTask::Install), 0, "/IDLE:n",
     "ask about running time with no key for n minutes (1-240)", true},
    {"/U", OptionTask::Unload, 0, 0, 0, "/U", "unload the resident copy and give back its memory"},
    {"/S", OptionTask::Status, 0, 0, 0, "/S", "say what is running, as lines a batch file can redirect"},
    {"/E", OptionTask::Export, 0, 0, AnyArguments, "/E file [from [to]]",
     "write every client's periods to a CSV file (mm/dd/yy)"},
    {"/I", OptionTask::Import, 0, 0, 1, "/I file", "import the periods of a CSV file another PC exported"},
    {"/?", OptionTask::Help, 0, 0, 0, "/?", "show this list"},
};
constexpr int OptionCount = int(sizeof Options / sizeof Options[0]);
static_assert(OptionCount <= 16, "the options given are kept as bits of a word");

// The usage screen's first column is this wide, so that every line stays within 80 columns.
constexpr int SyntaxColumn = 21;

// Only a to z: the argument is an option, not a name typed in the user's language.
void ToCapitals(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The text after a row's name when the argument starts with it, null when it does not.
const char* AfterName(const char* argument, const char* name) {
    while (*name && *argument == *name) ++argument, ++name;
    return *name == 0 ? argument : nullptr;
}

int FindOption(const char* argument) {
    for (int i = 0; i < OptionCount; ++i) {
        const char* rest = AfterName(argument, Options[i].name);
        if (rest != nullptr && (*rest == 0 || Options[i].takesMinutes)) return i;
    }
    // "/IDLE" without its colon is the same option, with no number.
    for (int i = 0; i < OptionCount; ++i) {
        const char* rest = Options[i].takesMinutes ? AfterName(Options[i].name, argument) : nullptr;
        if (rest != nullptr && SameText(rest, ":")) return i;
    }
    return -1;
}

// The minutes of "/IDLE:n": 1 to 240, digits only; 0 for anything else.
uint8_t MinutesOf(const char* text) {
    if (*text == 0) return 0;
    uint16_t minutes = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return 0;
        minutes = uint16_t(minutes * 10 + (*text - '0'));
        if (minutes > 240) return 0;
    }
    return uint8_t(minutes);
}

CommandLineChoice Refuse(OptionRefusal refusal, const char* offending, const char* other = "") {
    CommandLineChoice choice{};
    choice.task = OptionTask::None;
    choice.refusal = refusal;
    choice.offending.Assign(offending);
    choice.other.Assign(other);
    return choice;
}

void WriteLine(const char* text) {
    PString<255> line;
    line.Assign(text);
    WriteOutputLine(line);
}
}  // namespace

CommandLineChoice ReadCommandLine() {
    uint16_t given = 0;
    int taskRow = -1;
    int plainArguments = 0;
    uint8_t idleMinutes = 0;
    const int count = ArgumentCount();
    for (int n = 1; n <= count; ++n) {
        char argument[128];
        Argument(n, argument, sizeof argument);
        ToCapitals(argument);
        if (argument[0] != '/') {
            // A plain argument belongs to the task option before it, when that takes one.
            if (taskRow < 0) return Refuse(OptionRefusal::Unknown, argument);
            if (Options[taskRow].arguments != AnyArguments && plainArguments >= Options[taskRow].arguments)
                return Refuse(OptionRefusal::TooManyArguments, argument, Options[taskRow].name);
            ++plainArguments;
            continue;
        }
        // Options written together, as "/U/Q", are read one by one.
        for (char* option = argument; *option != 0;) {
            char* end = option + 1;
            while (*end != 0 && *end != '/') ++end;
            const char next = *end;
            *end = 0;
            int row = FindOption(option);
            if (row < 0) return Refuse(OptionRefusal::Unknown, option);
            if (given & (1u << row)) return Refuse(OptionRefusal::Repeated, option);
            given = uint16_t(given | (1u << row));
            if (Options[row].takesMinutes) {
                const char* value = AfterName(option, Options[row].name);
                idleMinutes = MinutesOf(value != nullptr ? value : "");
                if (idleMinutes == 0) return Refuse(OptionRefusal::BadMinutes, option);
            }
            if (Options[row].task != OptionTask::None) {
                if (taskRow >= 0) return Refuse(OptionRefusal::Conflicting, option, Options[taskRow].name);
                taskRow = row;
            }
            *end = next;
            option = end;
        }
    }
    CommandLineChoice choice{};
    choice.task = taskRow < 0 ? OptionTask::Install : Options[taskRow].task;
    choice.refusal = OptionRefusal::None;
    choice.idleMinutes = idleMinutes;
    // Each option that changes a task must go with the one chosen: the first that does not is
    // named, beside the task option (or on its own against installing).
    for (int row = 0; row < OptionCount; ++row) {
        if (!(given & (1u << row)) || Options[row].task != OptionTask::None) continue;
        if (!(Options[row].goesWith & TaskBit(choice.task)))
            return Refuse(OptionRefusal::Conflicting, Options[row].name, taskRow < 0 ? "" : Options[taskRow].name);
        choice.flags = uint8_t(choice.flags | Options[row].flag);
    }
    return choice;
}

void AppendProgramTitle(PString<255>& line) {
    line.Append("Chronex ");
    line.Append(ChronexVersion);
}

PString<255> RefusalLine(const CommandLineChoice& choice) {
    PString<255> line;
    line.Clear();
    switch (choice.refusal) {
    case OptionRefusal::None: break;
    case OptionRefusal::Unknown:
        line.Append("Unknown option ");
        line.Append(choice.offending);
        break;
    case OptionRefusal::Repeated:
        line.Append("Option ");
        line.Append(choice.offending);
        line.Append(" given twice");
        break;
    case OptionRefusal::Conflicting:
        line.Append(choice.offending);
        if (choice.other.Length() == 0) {
            line.Append(" cannot be given when installing");
        } else {
            line.Append(" cannot be combined with ");
            line.Append(choice.other);
        }
        break;
    case OptionRefusal::BadMinutes:
        line.Append(choice.offending);
        line.Append(" needs the minutes without a key, from 1 to 240");
        break;
    case OptionRefusal::TooManyArguments:
        line.Append("Too many arguments for ");
        line.Append(choice.other);
        line.Append(": ");
        line.Append(choice.offending);
        break;
    }
    line.Append(". CHRONEX /? lists the options");
    return line;
}

void WriteUsage() {
    PString<255> line;
    line.Clear();
    AppendProgramTitle(line);
    line.Append(": a pop-up time tracker for DOS");
    WriteOutputLine(line);
    WriteLine("  CHRONEX              install; then its hot key pops it up over any program");
    for (const OptionRow& option : Options) {
        line.Assign("  ");
        line.Append(option.syntax);
        while (line.Length() < 2 + SyntaxColumn) line.Append(' ');
        line.Append(option.help);
        WriteOutputLine(line);
    }
    WriteLine("Install options combine in any order, each once; /U and /I take /Q; the others");
    WriteLine("stand alone. With /Q: exit code 0 done, 1 already installed or not resident, 2");
    WriteLine("failed; /I: 0 imported, 1 some lines refused, 2 nothing done.");
}
