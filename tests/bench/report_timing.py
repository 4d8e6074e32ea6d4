"""Prints how long a report takes over time logs of 1,000 to 65,534 records, with the store in
EMS and on disk, beside a plain read of the same log (one DOS read a record), at fixed cycles
in DOSBox.

The times come from REPTIME.EXE, which runs the report's own code between stamps of the BIOS
tick count and the timer's counter: emulated time, the same from run to run whatever else the
host does. Each figure is the best of five runs."""

import datetime
import hashlib
import re
import struct
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "dos"))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402

CYCLES = 20000
RUNS = 5
SIZES = (1000, 8000, 32000, 65534)
COUNTS_PER_SECOND = 1193182
FIELDS = ("records", "entries", "plain", "open", "collect", "sort", "print", "total")


def pstring(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def log_record(name, label, time, date):
    return pstring(name, 25) + pstring(label, 10) + struct.pack("<ii", time, date)


def day_number(date):
    return (date - datetime.date(1600, 1, 1)).days


def time_log(records):
    """A log as a user leaves it: ACME's periods back to back, the next start at the very moment
    of the last stop, now and then another client's event, a period entered late (out of time
    order), an unpaired start or stop, and a damaged record."""
    out = bytearray()
    day, moment, n = day_number(datetime.date(1995, 1, 2)), 8 * 3600, 0
    while n < records:
        if n % 97 == 5:
            out += log_record("BETA", "Start time", moment, day)
        elif n % 499 == 7:
            out += log_record("ACME", "Start time", moment, 1000000)        # a date no clock gives
        elif n % 251 == 9:
            out += log_record("ACME", "Start time", 9 * 3600, day - 3)      # entered three days late
        elif n % 389 == 11:
            out += log_record("ACME", "Stop time", moment, day)             # a stop without a start
        else:
            label = "Start time" if n % 2 == 0 else "Stop time"
            out += log_record("ACME", label, moment, day)
            # A stop is followed by the next start at the very same moment.
            if label == "Start time":
                moment += 600 + (n * 37) % 5400
            if moment >= 18 * 3600:
                day, moment = day + 1, 8 * 3600
        n += 1
    return bytes(out)


def measure(ems, logs, results, sizes, runs):
    commands = []
    for size in sizes:
        commands.append(f"copy LOG{size}.TBD CLIENT.TBD > NUL")
        commands += [f"REPTIME.EXE Acme >> T{size}.TXT"] * runs
        commands.append(f"copy REPORT.TXT R{size}.TXT > NUL")
    with DosSession(ems=ems, cycles=CYCLES) as dos:
        dos.copy_in(dos.build / "REPTIME.EXE")
        for size in sizes:
            dos.write_file(f"LOG{size}.TBD", logs[size])
        dos.run(commands, timeout=1800)
        for size in sizes:
            runs = []
            for line in dos.read_file(f"T{size}.TXT").decode("ascii", "replace").splitlines():
                if not line.startswith("REPTIME records") or not line.endswith("END"):
                    continue
                values = dict(re.findall(r"(\w+) (\d+)", line))
                runs.append({key: int(values[key]) for key in FIELDS} | {
                    "medium": re.search(r"medium (\w+)", line).group(1), "status": int(values["status"])})
            report = dos.file(f"R{size}.TXT")
            digest = hashlib.sha1(report.read_bytes()).hexdigest()[:12] if report.exists() else "missing"
            results[(ems, size)] = (runs, digest)


def seconds(counts):
    return counts / COUNTS_PER_SECOND


def main():
    # Arguments: the build folder, then optionally the runs and the log sizes (for a quick look).
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else RUNS
    sizes = tuple(int(size) for size in sys.argv[3:]) or SIZES
    harness.BUILD_DIR = build
    logs = {size: time_log(size) for size in sizes}
    results = {}
    # The two sessions run side by side: their times are emulated, so neither disturbs the other.
    threads = [threading.Thread(target=measure, args=(ems, logs, results, sizes, runs)) for ems in (True, False)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"report timing at cycles fixed {CYCLES}, best of {runs}, seconds of emulated time "
          f"(reference: a plain read of the same log, a record at a time):")
    for ems in (True, False):
        for size in sizes:
            if (ems, size) not in results:
                print(f"  {'EMS ' if ems else 'disk'} {size:6} records: no result")
                continue
            runs, digest = results[(ems, size)]
            if not runs or any(run["status"] != 0 for run in runs):
                print(f"  {'EMS ' if ems else 'disk'} {size:6} records: the report failed")
                continue
            best = {key: min(run[key] for run in runs) for key in FIELDS[2:]}
            medium = runs[0]["medium"]
            print(f"  {'EMS ' if ems else 'disk'} {size:6} records ({runs[0]['entries']} entries, store {medium}): "
                  f"report {seconds(best['total']):6.2f} s against plain read {seconds(best['plain']):5.2f} s "
                  f"= {best['total'] / best['plain']:5.1f} times "
                  f"(collect {best['collect'] / best['plain']:4.1f}, sort {best['sort'] / best['plain']:4.1f}, "
                  f"print {best['print'] / best['plain']:4.1f}); report {digest}")


if __name__ == "__main__":
    main()
