#!/usr/bin/env python3
"""Prepares the second code segment's objects for a segment of their own.

They arrive as one relocatable object, already compiled from their link-time IR. Every call
they make into the main code segment is renamed to a stub in the second segment, every
function they define that the main segment may call gets a stub there under its own name, and their weak copies of inline functions become local so that each
segment calls its own copy. Data symbols keep their names: both segments share one data
segment.

    segment_calls.py SECOND_RAW.o SECOND_SEGMENT.o STUBS.S -- MAIN_OBJECTS...
"""

import subprocess
import sys

INTO_MAIN_PREFIX = "ToMain."       # a second-segment stub that calls into the main segment
INTO_SECOND_PREFIX = "ToSecond."   # a main-segment stub that calls into the second segment
SECOND_NAME_PREFIX = "Second."     # a second-segment function's own name once a stub has its name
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
    raw, output, stubs_path = sys.argv[1:4]
    if sys.argv[4] != "--":
        sys.exit("usage: segment_calls.py SECOND_RAW.o SECOND_SEGMENT.o STUBS.S -- MAIN_OBJECTS...")
    if is_link_time_ir(raw):
        sys.exit(f"{raw} still holds link-time IR: it must be compiled to machine code")
    main_functions = main_segment_functions(sys.argv[5:])
    undefined, strong, weak = start_symbols(raw)

    renames, lines = [], ["# Generated at link time: the stubs between the two code segments.", "    .code16"]
    for name in sorted(undefined & main_functions):
        renames.append((name, INTO_MAIN_PREFIX + name))
        lines += stub(f".text2.{INTO_MAIN_PREFIX}{name}", INTO_MAIN_PREFIX + name,
                      INTO_MAIN_PREFIX + name, name, "FarIntoMain", False)
    # A function both segments define (an object compiled into both) stays each one's own.
    private = weak | (strong & main_functions)
    for name in sorted(strong - main_functions - KEPT_NAMES):
        renames.append((name, SECOND_NAME_PREFIX + name))
        lines += stub(f".text.{INTO_SECOND_PREFIX}{name}", name, INTO_SECOND_PREFIX + name,
                      SECOND_NAME_PREFIX + name, "FarIntoSecond", True)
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
    # Localized before renaming: objcopy applies --localize-symbols to the original names.
    run("objcopy", f"--localize-symbols={localize_path}", f"--redefine-syms={renames_path}", raw, output)


if __name__ == "__main__":
    main()
