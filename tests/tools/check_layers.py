#!/usr/bin/env python3
"""Checks that every #include of the program's sources points down the layers.

    shell/                  start-up, the command line, the pop-up and its menu
    commands/  reports/     the user's commands; the report
    boxes/                  the message box, the dialog frame and colours, date fields
    records/                the data files: results and error codes, nothing drawn
    resident/               the resident manager
    platform/kit/           the text-mode kit
    platform/               DOS, BIOS, EMS, mouse, the host simulation

A folder may include its own headers and those of the folders it may call (ALLOWED); any
other include fails the build with the file, the line and the direction it takes. With
--stamp the given file is touched after a clean run, for make and cmake to depend on.
"""
import os
import re
import sys

FOLDERS = ["shell", "commands", "reports", "boxes", "records", "resident", "platform"]
SOURCE_ENDINGS = (".cpp", ".h", ".S")

BASE = ["platform"]
KIT = ["kit"] + BASE
ALLOWED = {
    "shell": ["shell", "commands", "reports", "boxes", "records", "resident"] + KIT,
    "commands": ["commands", "reports", "boxes", "records", "resident"] + KIT,
    "reports": ["reports", "boxes", "records"] + KIT,
    "boxes": ["boxes", "records"] + KIT,
    "records": ["records"] + BASE,
    "resident": ["resident"] + BASE,
    "kit": KIT,
    "platform": BASE,
}
# Single headers a folder may use from a folder it may not otherwise call.
ALLOWED_FILES = {
    # The report refuses the resident copy's swap files as its output; the calendar names the
    # program's version, which the module name carries.
    "reports": ["resident/kernel_link.h", "resident/module_record.h"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to the source root, None outside the layers."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "kit":
        return "kit"
    return parts[0] if parts[0] in FOLDERS else None


def folder_name(layer):
    return "platform/kit/" if layer == "kit" else layer + "/"


def resolve(root, source, name):
    """Where a quoted include is found: beside the source first, then from the root (-I.)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name)


def sources(root):
    for folder in FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if file.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(directory, file), root).replace(os.sep, "/")


def check(root):
    """The forbidden includes under root, one line of text each."""
    faults = []
    for source in sorted(sources(root)):
        layer = layer_of(source)
        with open(os.path.join(root, source), encoding="latin-1") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, source, match.group(1)).replace(os.sep, "/")
                target_layer = layer_of(target)
                if target_layer is None or target_layer in ALLOWED[layer]:
                    continue
                if target in ALLOWED_FILES.get(layer, []):
                    continue
                allowed = ", ".join(folder_name(l) for l in ALLOWED[layer])
                faults.append(f"{source}:{number}: {folder_name(layer)} may not include {target} "
                              f"({folder_name(layer)} -> {folder_name(target_layer)}; "
                              f"{folder_name(layer)} may call only {allowed})")
    return faults


def main(arguments):
    stamp = None
    if len(arguments) >= 2 and arguments[0] == "--stamp":
        stamp = arguments[1]
        arguments = arguments[2:]
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} include(s) against the layers (see the folders' README.md)", file=sys.stderr)
        return 1
    if stamp:
        os.makedirs(os.path.dirname(os.path.abspath(stamp)), exist_ok=True)
        with open(stamp, "w") as done:
            done.write("layers checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
