"""Prints how deep the resident kernel's private stack went under a real kernel's load, with
EMS and with disk swapping, beside its size and the margin the DOS tests require, and the
deepest use over every DOS session logged since the last make test began (its own included).

DOSSTACK (tests/dos/programs/dosstack), loaded before Chronex, makes every DOS call push 18
bytes on the caller's stack and raises int 24h there for the kernel's own calls, as a real DOS
does; DOSBox's own DOS uses none of it. The harness reads the stack out of DOSBox's memory:
start-up fills it with a pattern, and the bytes still holding it were never written."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "dos"))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
HOT_KEY = ["Alt_L", "Shift_L", "t"]
POP_UPS = 3


def measure(ems):
    """Pop-ups at the prompt, then the remote unload of /U, under DOSSTACK."""
    with DosSession(ems=ems) as dos:
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.copy_in(dos.build / "DOSSTACK.EXE")
        dos.start(["DOSSTACK.EXE", "CHRONEX.EXE"])
        dos.wait_for("Going resident", timeout=30)
        dos.press("Return")
        dos.wait_done()
        for _ in range(POP_UPS):
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU, timeout=30)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s, timeout=30)
        dos.type_text("CHRONEX /U\n")
        dos.wait_for("Chronex successfully unloaded", timeout=30)
        dos.read_private_stacks()
        dos.press("Return")
        dos.stop()
        return dos.deepest_stack_use()


def logged_sessions(build):
    """Deepest use per medium over the sessions the last make test logged."""
    deepest, counts = {}, {}
    path = build / harness.STACK_LOG_NAME
    if not path.exists():
        return deepest, counts
    for line in path.read_text().splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2].isdigit():
            deepest[fields[1]] = max(deepest.get(fields[1], 0), int(fields[2]))
            counts[fields[1]] = counts.get(fields[1], 0) + 1
    return deepest, counts


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos").resolve()
    harness.BUILD_DIR = build
    size, margin = harness.PRIVATE_STACK_BYTES, harness.PRIVATE_STACK_MARGIN
    print(f"kernel's private stack: {size} bytes, at least {margin} to be left never written:")
    for ems in (True, False):
        used = measure(ems)
        medium = "EMS " if ems else "disk"
        if used is None:
            print(f"  {medium}: the stack was not found in DOSBox's memory")
            continue
        print(f"  {medium}: under DOSSTACK, deepest use {used:3d} bytes, {size - used} left (margin {margin})")
    deepest, counts = logged_sessions(build)
    for medium in ("EMS", "disk"):
        if medium in deepest:
            print(f"  {medium:4}: over {counts[medium]} DOS sessions since the last make test began "
                  f"(DOSSTACK in few), deepest use {deepest[medium]:3d} bytes, {size - deepest[medium]} left")
    if not deepest:
        print("  (make test logs every session's figure; none logged yet)")


if __name__ == "__main__":
    main()
