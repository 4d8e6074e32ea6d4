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
FIELDS = ("records", "entries", "plain", "open", "collect", "sort", "print", "total", "walk", "nul")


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


def back_dated_log(records):
    """The same log with one record in eight entered late: moved back one to four days."""
    log = bytearray(time_log(records))
    for n in range(7, records, 8):
        at = n * 45 + 41
        date = struct.unpack_from("<i", log, at)[0]
        if date != 1000000:
            struct.pack_into("<i", log, at, date - 1 - n % 4)
    return bytes(log)


def measure(ems, logs, results, runs):
    """Runs REPTIME over each log (name -> (bytes, client argument)) in one session."""
    commands = []
    for i, (name, (_, argument)) in enumerate(logs.items()):
        commands.append(f"copy LOG{i}.TBD CLIENT.TBD > NUL")
        commands += [f"REPTIME.EXE {argument} >> T{i}.TXT"] * runs
        commands.append(f"copy REPORT.TXT R{i}.TXT > NUL")
    with DosSession(ems=ems, cycles=CYCLES) as dos:
        dos.copy_in(dos.build / "REPTIME.EXE")
        for i, (data, _) in enumerate(logs.values()):
            dos.write_file(f"LOG{i}.TBD", data)
        dos.run(commands, timeout=3600)
        for i, name in enumerate(logs):
            found = []
            for line in dos.read_file(f"T{i}.TXT").decode("ascii", "replace").splitlines():
                if not line.startswith("REPTIME records") or not line.endswith("END"):
                    continue
                values = dict(re.findall(r"(\w+) (\d+)", line))
                found.append({key: int(values[key]) for key in FIELDS} | {
                    "medium": re.search(r"medium (\w+)", line).group(1), "status": int(values["status"])})
            report = dos.file(f"R{i}.TXT")
            digest = hashlib.sha1(report.read_bytes()).hexdigest()[:12] if report.exists() else "missing"
            results[(ems, name)] = (found, digest)


def seconds(counts):
    return counts / COUNTS_PER_SECOND


def best_of(results, ems, name):
    """The best of the runs' figures, the medium and the report's checksum; None when it failed."""
    if (ems, name) not in results:
        return None
    found, digest = results[(ems, name)]
    if not found or any(run["status"] != 0 for run in found):
        return None
    best = {key: min(run[key] for run in found) for key in FIELDS[2:]}
    return best, found[0], digest


def main():
    # Arguments: the build folder, then optionally the runs and the log sizes (for a quick look).
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else RUNS
    sizes = tuple(int(size) for size in sys.argv[3:]) or SIZES
    harness.BUILD_DIR = build
    logs = {f"{size} records in time order": (time_log(size), "Acme") for size in sizes}
    logs[f"{sizes[-1]} records, one in eight back-dated"] = (back_dated_log(sizes[-1]), "Acme")
    results = {}
    # The two sessions run side by side: their times are emulated, so neither disturbs the other.
    threads = [threading.Thread(target=measure, args=(ems, logs, results, runs)) for ems in (True, False)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"report timing at cycles fixed {CYCLES}, best of {runs}, seconds of emulated time "
          f"(reference: a plain read of the same log, a record at a time; limits 5 times with EMS, 8 on disk,"
          f" on the back-dated log):")
    for ems in (True, False):
        for name in logs:
            medium_name = "EMS " if ems else "disk"
            got = best_of(results, ems, name)
            if got is None:
                print(f"  {medium_name} {name}: the report failed or gave no result")
                continue
            best, first, digest = got
            print(f"  {medium_name} {name} ({first['entries']} entries, store {first['medium']}): "
                  f"report {seconds(best['total']):6.2f} s against plain read {seconds(best['plain']):5.2f} s "
                  f"= {best['total'] / best['plain']:5.1f} times "
                  f"(collect {best['collect'] / best['plain']:4.1f}, sort {best['sort'] / best['plain']:4.1f}, "
                  f"print {best['print'] / best['plain']:4.1f}; walk {best['walk'] / best['plain']:4.1f}, "
                  f"print to NUL {best['nul'] / best['plain']:4.1f}); report {digest}")


if __name__ == "__main__":
    main()
