"""Prints Chronex's resident size, its swap image, and how long a pop-up takes to come up
and to go away, with EMS and with disk swapping, and with upper memory (where the resident part
keeps nothing in conventional memory), at fixed cycles in DOSBox.

Times are measured from the key to the screen change as seen through screenshots, so they
include about one screen reading (some 45 ms); they are given in BIOS timer ticks (18.2 a
second) to compare with the machine's own clock."""

import json
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "dos"))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
TICKS_PER_SECOND = 18.2065
CYCLES = 20000
ROUNDS = 3
# The client panel explodes open: (rows + 1) // 2 stages of its 10-row frame, 30 ms between two.
PANEL_FRAME_ROWS = 10
EXPLODE_STAGE_MS = 30
ANIMATION_MS = (max(2, (PANEL_FRAME_ROWS + 1) // 2) - 1) * EXPLODE_STAGE_MS
# The swap-in exchange as exchange_timing.py measured it inside DOS in the same make bench.
EXCHANGE_FIGURES = Path(__file__).resolve().parent.parent.parent / "build" / "bench" / "exchange_figures.json"


def owned(dos):
    dos.wait_for("FILLMEM owns", timeout=30)
    screen = dos.screen()
    return int(re.search(r"owns (\d+) bytes", screen.text(screen.find("FILLMEM owns")[1])).group(1))


def measure(ems, umb=False):
    with DosSession(ems=ems, cycles=CYCLES, umb=umb) as dos:
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.copy_in(dos.build / "FILLMEM.EXE")
        dos.start(["FILLMEM.EXE", "cls", "CHRONEX.EXE", "FILLMEM.EXE"])
        before = owned(dos)
        dos.press("Escape")
        dos.wait_for("Going resident", timeout=30)
        dos.press("Return")
        dos.wait_for("C:\\>FILLMEM.EXE", timeout=30)
        resident = before - owned(dos)
        ups, downs = [], []
        for _ in range(ROUNDS):
            started = time.monotonic()
            dos.chord(["Alt_L", "Shift_L", "t"])
            dos.wait_for(lambda s: MENU in s and "Current Client" in s, timeout=30)
            ups.append(time.monotonic() - started)
            started = time.monotonic()
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s, timeout=30)
            downs.append(time.monotonic() - started)
        image = dos.file("CHRONEX1.$$$")
        swap = image.stat().st_size if image.exists() else None
        dos.press("Escape")
        return resident, swap, min(ups), min(downs)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos").resolve()
    harness.BUILD_DIR = build
    print(f"pop-up timing at cycles fixed {CYCLES}, best of {ROUNDS}:")
    exchanges = json.loads(EXCHANGE_FIGURES.read_text()) if EXCHANGE_FIGURES.exists() else {}
    for ems, umb in ((True, False), (False, False), (True, True)):
        resident, swap, up, down = measure(ems, umb)
        medium = "EMS " if ems else "disk"
        if umb:
            print(f"  {medium}: with upper memory, {resident} bytes kept in conventional memory (reference 0)")
        else:
            print(f"  {medium}: resident {resident} bytes (cap 4352, reference 4096: the PSP's head, the kernel and"
                  f" its block header, by the memory chain)")
        if swap is not None:
            print(f"        swap image {swap} bytes")
        print(f"        hot key to menu {up * 1000:6.0f} ms = {up * TICKS_PER_SECOND:4.1f} ticks, "
              f"Q to program {down * 1000:6.0f} ms = {down * TICKS_PER_SECOND:4.1f} ticks")
        exchange = exchanges.get("ems" if ems else "disk")
        if exchange is not None and not umb:
            drawing = up * 1000 - exchange - ANIMATION_MS
            print(f"        of the hot key to menu: exchange {exchange:6.1f} ms (swap-in, measured inside DOS), "
                  f"animation {ANIMATION_MS} ms (the panel's explode stages, {EXPLODE_STAGE_MS} ms apart), "
                  f"drawing and the rest {drawing:6.0f} ms (one screen reading, some 45 ms, included)")


if __name__ == "__main__":
    main()
