"""Prints how long Chronex's swap exchange takes with EMS and with a disk, against a plain copy
of the same bytes, measured inside DOS at fixed cycles in DOSBox, and how deep the kernel's
private stack went meanwhile (read by the harness when the session stops).

An instrumented copy of the program is built (the kernel assembled with CHRONEX_BENCH) into
its own build folder; it stamps the BIOS tick count and PIT channel 0's counter before and
after each exchange and around a plain copy after each swap-out (EMS: every image page mapped
and moved over itself with rep movsw; disk: the vector table and the region, the bytes of a
swap file, written to a file and read back), and appends the stamps to C:\\XCHBENCH.BIN. The
times are in PIT counts (1,193,182 a second) and stable from run to run; each time is the
best of the rounds."""

import json
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "dos"))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
CYCLES = 20000
ROUNDS = 5
PIT_HZ = 1193182
STAMPS = 6
RECORD = STAMPS * 6
ROOT = Path(__file__).resolve().parent.parent.parent
BENCH_BUILD = ROOT / "build" / "bench"
# The swap-in times, for the pop-up's split (popup_timing.py, run after this one).
FIGURES = BENCH_BUILD / "exchange_figures.json"


def build():
    subprocess.run(["make", "-s", "-j4", f"BUILD={BENCH_BUILD}", "DOS_CXX=g++ -DCHRONEX_BENCH",
                    f"{BENCH_BUILD}/dos/CHRONEX.EXE"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return BENCH_BUILD / "dos"


def moment(ticks, counter):
    """PIT counts since midnight: the mode-2 counter falls from 65536 through each tick."""
    return ticks * 65536 + (65536 - counter) % 65536


def measure(ems):
    with DosSession(ems=ems, cycles=CYCLES) as dos:
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.start(["CHRONEX.EXE"])
        dos.wait_for("Going resident", timeout=30)
        dos.press("Return")
        dos.wait_done()
        for _ in range(ROUNDS):
            dos.chord(["Alt_L", "Shift_L", "t"])
            dos.wait_for(lambda s: MENU in s and "Current Client" in s, timeout=30)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s, timeout=30)
        data = dos.wait_file("XCHBENCH.BIN", lambda d: len(d) >= ROUNDS * RECORD, timeout=30)
    stack = dos.deepest_stack_use()
    rounds = []
    for r in range(ROUNDS):
        stamps = [moment(*struct.unpack_from("<IH", data, r * RECORD + i * 6)) for i in range(STAMPS)]
        rounds.append((stamps[1] - stamps[0], stamps[3] - stamps[2], stamps[5] - stamps[4]))
    return rounds, stack


def milliseconds(counts):
    return counts * 1000.0 / PIT_HZ


def main():
    harness.BUILD_DIR = build().resolve()
    print(f"swap exchange at cycles fixed {CYCLES}, inside DOS, best of {ROUNDS}:")
    figures = {}
    for ems, reference, limit in ((True, "a plain copy of the image", 2.0),
                                  (False, "a plain write and read of the image", 1.2)):
        rounds, stack = measure(ems)
        medium = "EMS " if ems else "disk"
        plain, swap_in, swap_out = (min(r[i] for r in rounds) for i in (2, 0, 1))
        print(f"  {medium}: {reference} {milliseconds(plain):6.2f} ms")
        print(f"        swap-in exchange  {milliseconds(swap_in):6.2f} ms, {swap_in / plain:4.2f} times"
              f" (reference {limit})")
        print(f"        swap-out exchange {milliseconds(swap_out):6.2f} ms, {swap_out / plain:4.2f} times"
              f" (reference {limit})")
        print(f"        private stack: deepest use {stack} of {harness.PRIVATE_STACK_BYTES} bytes"
              " (DOSBox's DOS, which uses none of its callers' stack)")
        figures["ems" if ems else "disk"] = milliseconds(swap_in)
    FIGURES.write_text(json.dumps(figures))


if __name__ == "__main__":
    main()
