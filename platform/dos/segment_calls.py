#!/usr/bin/env python3
"""Prepares a far code segment's objects (the second or the third) for a segment of their own.

They arrive as one relocatable object, already compiled from their link-time IR. Every call
they make into the main code segment is renamed to a stub in their segment, every function
they define that the main segment may call gets a stub there under its own name, and their
weak copies of inline functions become local so that each segment calls its own copy. Data
symbols keep their names: all segments share one data segment.

The far segments never call each other directly: a call from one into the other goes through
the main segment's stub for the callee, whose name the other far segment's raw object defines
(OTHER_FAR_RAW.o, listed among the main objects).

    segment_calls.py second|third RAW.o SEGMENT.o STUBS.S -- MAIN_OBJECTS...
"""

import subprocess
import sys

# Per far segment: its sections' prefix; the prefix of its stubs that call into the main
# segment; the prefix of the main segment's stubs that call into it; its functions' own names
# once a stub has their names; the far pointer to its far-call entry.
SEGMENTS = {
    "second": (".text2", "ToMain.", "ToSecond.", "Second.", "FarIntoSecond"),
    "third": (".text3", "ThirdToMain.", "ToThird.", "Third.", "FarIntoThird"),
}
# The program entry keeps its name: the linker script puts it in the executable's header.
KEPT_NAMES = {"DosEntry"}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def is_link_time_ir(path):
    return ".gnu.lto_" in run("objdump", "-h", path)


def main_segment_functions(objects):
    """Functions the main segment's objects define, whether as IR or as machine code."""
    functions = set()
    for path in objects:
        if is_link_time_ir(path):
            for line in run("gcc-nm", "--defined-only", path).splitlines():
                fields = line.split()
                if len(fields) == 3 and fields[1] in ("T", "W"):
                    functions.add(fields[2])
        else:
            # Assembly: only code in the main segment's sections is called; the kernel's
            # labels are data to C++.
            for line in run("objdump", "-t", path).splitlines():
                fields = line.split()
                if len(fields) >= 6 and fields[1] in ("g", "w") and fields[-3].startswith(".text"):
                    functions.add(fields[-1])
    return functions


def start_symbols(path):
    undefined, strong, weak = set(), set(), set()
    for line in run("nm", path).splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
        elif len(fields) == 3 and fields[1] == "T":
            strong.add(fields[2])
        elif len(fields) == 3 and fields[1] == "W":
            weak.add(fields[2])
    return undefined, strong, weak


def stub(section, name, local_label, target, entry, is_global):
    """A stub named `name` (and `local_label`, by which the segment check knows it) that calls
    `target` in the other segment through that segment's far-call entry."""
    lines = [f'    .section {section},"ax"']
    if is_global:
        lines += [f"    .globl {name}", f"    .type {name}, @function", f"{name}:"]
    lines += [
        f'    .globl "{local_label}"',
        f'    .type "{local_label}", @function',
        f'"{local_label}":',
        f"    movw ${quote(target)}, FarCallTarget",
        f"    lcallw *{entry}",
        "    retl",
        f'    .size "{local_label}", . - "{local_label}"',
    ]
    if is_global:
        lines.append(f"    .size {name}, . - {name}")
    return lines


def quote(symbol):
    return f'"{symbol}"' if "." in symbol else symbol


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in SEGMENTS or sys.argv[5] != "--":
        sys.exit("usage: segment_calls.py second|third RAW.o SEGMENT.o STUBS.S -- MAIN_OBJECTS...")
    section, into_main, into_far, own_name, entry = SEGMENTS[sys.argv[1]]
    raw, output, stubs_path = sys.argv[2:5]
    if is_link_time_ir(raw):
        sys.exit(f"{raw} still holds link-time IR: it must be compiled to machine code")
    main_functions = main_segment_functions(sys.argv[6:])
    undefined, strong, weak = start_symbols(raw)

    renames, lines = [], [f"# Generated at link time: the stubs between the {sys.argv[1]} and the main code segment.",
                          "    .code16"]
    for name in sorted(undefined & main_functions):
        renames.append((name, into_main + name))
        lines += stub(f"{section}.{into_main}{name}", into_main + name, into_main + name, name, "FarIntoMain", False)
    # A function both segments define (an object compiled into both) stays each one's own.
    private = weak | (strong & main_functions)
    for name in sorted(strong - main_functions - KEPT_NAMES):
        renames.append((name, own_name + name))
        lines += stub(f".text.{into_far}{name}", name, into_far + name, own_name + name, entry, True)
    # The stubs, as every object of the program, ask for no executable stack.
    lines.append('    .section .note.GNU-stack,"",@progbits')
    with open(stubs_path, "w") as stubs:
        stubs.write("\n".join(lines) + "\n")

    renames_path = stubs_path + ".renames"
    localize_path = stubs_path + ".local"
    with open(renames_path, "w") as f:
        f.writelines(f"{old} {new}\n" for old, new in renames)
    with open(localize_path, "w") as f:
        f.writelines(f"{name}\n" for name in sorted(private))
    # Localized before renaming: objcopy applies --localize-symbols to the original names. The
    # inline functions' groups go: a group of the same name in the other far segment would make
    # the linker keep one copy for both, and each segment must call its own.
    run("objcopy", "--remove-section=.group", f"--localize-symbols={localize_path}",
        f"--redefine-syms={renames_path}", raw, output)


if __name__ == "__main__":
    main()
