#!/usr/bin/env python3
"""The layer check fails on an include that points up and passes the program's own tree."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# A tiny tree: the records include their own header and the platform's beside them (allowed),
# and one include of the message box, which lies above them.
TREE = {
    "platform/dos_file.h": '#include "far_pointer.h"\n',
    "platform/far_pointer.h": "",
    "boxes/message_box.h": '#include "platform/dos_file.h"\n',
    "records/time_log.h": '#include "platform/dos_file.h"\n',
    "records/time_log.cpp": '#include "records/time_log.h"\n#include <cstdint>\n\n#include "boxes/message_box.h"\n',
}


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


def main():
    with tempfile.TemporaryDirectory() as root:
        for path, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as file:
                file.write(text)
        wrong = run(root)
        lines = [line for line in wrong.stderr.splitlines() if line.startswith("records/")]
        if wrong.returncode == 0 or lines != [lines[0]] or not lines[0].startswith(
                "records/time_log.cpp:4: records/ may not include boxes/message_box.h (records/ -> boxes/"):
            print("the wrong include was not named alone:", wrong.returncode, wrong.stderr, file=sys.stderr)
            return 1
    real = run(ROOT)
    if real.returncode != 0:
        print("the program's own tree breaks the layers:\n" + real.stderr, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
