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


def many_clients_log(records, clients=1200):
    """A log of that many records over that many clients: each client's periods back to back
    in time order, the clients' records interleaved as a day's work leaves them."""
    out = bytearray()
    next_moment = {}
    for n in range(records):
        client = (n * 7919) % clients
        count, day, moment = next_moment.get(client, (0, day_number(datetime.date(1995, 1, 2)), 8 * 3600))
        label = "Start time" if count % 2 == 0 else "Stop time"
        out += log_record(f"CLIENT{client:04}", label, moment, day)
        moment += 600 + (n * 37) % 3000
        if moment >= 18 * 3600:
            day, moment = day + 1, 8 * 3600
        next_moment[client] = (count + 1, day, moment)
    return bytes(out)


def notes_file(log, every=32):
    """Client.tbn with a note on one closed period in every so many of the log's, as each
    client's periods pair up in time order."""
    out = bytearray()
    starts, periods = {}, 0
    for n in range(0, len(log), 45):
        name = log[n + 1:n + 1 + log[n]].decode("cp437")
        label = log[n + 27:n + 27 + log[n + 26]].decode("cp437")
        time, date = struct.unpack_from("<ii", log, n + 37)
        if label == "Start time":
            starts[name] = (time, date)
        elif name in starts:
            start = starts.pop(name)
            periods += 1
            if periods % every == 0:
                key = pstring(name.strip().upper(), 25)
                out += key + struct.pack("<iiii", start[0], start[1], time, date) + pstring(f"Note {periods}", 60)
    return bytes(out)


def names_file(names):
    return b"".join(pstring(name, 25) + b"\x01\x00" for name in names)


def measure(ems, logs, jobs, results, runs, notes=b""):
    """Runs each job (name -> (log name, REPTIME argument), or with True after them for the
    notes file) in one session, its runs after a fresh copy of its log (and of Client.tbp, and
    Client.tbn or none), and keeps each job's lines and output checksum."""
    commands = []
    log_index = {name: i for i, name in enumerate(logs)}
    for j, (job, (log, argument, *with_notes)) in enumerate(jobs.items()):
        notes_step = "copy NOTES.TBN CLIENT.TBN > NUL" if with_notes else "if exist CLIENT.TBN del CLIENT.TBN"
        for _ in range(runs):
            commands += [f"copy LOG{log_index[log]}.TBD CLIENT.TBD > NUL", "copy NAMES.TBP CLIENT.TBP > NUL", notes_step,
                         "if exist OLDCLNT.TBD del OLDCLNT.TBD", "if exist OLDCLNT.TBP del OLDCLNT.TBP",
                         "if exist OLDCLNT.TBC del OLDCLNT.TBC", f"REPTIME.EXE {argument} >> T{j}.TXT"]
        commands.append(f"copy REPORT.TXT R{j}.TXT > NUL")
    with DosSession(ems=ems, cycles=CYCLES) as dos:
        dos.copy_in(dos.build / "REPTIME.EXE")
        for i, data in enumerate(logs.values()):
            dos.write_file(f"LOG{i}.TBD", data)
        dos.write_file("NAMES.TBP", names_file(["Acme"]))
        dos.write_file("NOTES.TBN", notes)
        dos.write_file("RUN.BAT", ("\r\n".join(["@echo off"] + commands) + "\r\n").encode("ascii"))
        dos.run(["RUN.BAT"], timeout=3600)
        for j, job in enumerate(jobs):
            found = []
            text = dos.read_file(f"T{j}.TXT").decode("ascii", "replace") if dos.file(f"T{j}.TXT").exists() else ""
            for line in text.splitlines():
                if not line.startswith("REPTIME ") or not line.endswith("END"):
                    continue
                values = {key: int(value) for key, value in re.findall(r"(\w+) (\d+)", line)}
                values["medium"] = re.search(r"medium (\w+)", line).group(1)
                found.append(values)
            report = dos.file(f"R{j}.TXT")
            digest = hashlib.sha1(report.read_bytes()).hexdigest()[:12] if report.exists() else "missing"
            results[(ems, job)] = (found, digest)


def seconds(counts):
    return counts / COUNTS_PER_SECOND


def best_of(results, ems, job, fields):
    """The best of the runs' figures, the first run and the output's checksum; None when it failed."""
    if (ems, job) not in results:
        return None
    found, digest = results[(ems, job)]
    if not found or any(run["status"] != 0 for run in found):
        return None
    return {key: min(run[key] for run in found) for key in fields}, found[0], digest


def main():
    # Arguments: the build folder, then optionally the runs and the log sizes (for a quick look).
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else RUNS
    sizes = tuple(int(size) for size in sys.argv[3:]) or SIZES
    harness.BUILD_DIR = build
    largest = sizes[-1]
    logs = {f"{size} records in time order": time_log(size) for size in sizes}
    ordered = f"{largest} records in time order"
    backdated = f"{largest} records, one in eight back-dated"
    many = f"{largest} records over 1,200 clients"
    logs[backdated] = back_dated_log(largest)
    logs[many] = many_clients_log(largest)
    jobs = {f"report, {name}": (name, "Acme") for name in logs if name != many}
    jobs["summary"] = (many, "/S")
    jobs["export, 1,200 clients"] = (many, "/E")
    jobs["export, one client"] = (ordered, "/E")
    jobs["export with notes, 1,200 clients"] = (many, "/E", True)
    notes = notes_file(logs[many])
    jobs["modify"] = (ordered, "/M")
    results = {}
    # The two sessions run side by side: their times are emulated, so neither disturbs the other.
    threads = [threading.Thread(target=measure, args=(ems, logs, jobs, results, runs, notes)) for ems in (True, False)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"report timing at cycles fixed {CYCLES}, best of {runs}, seconds of emulated time; the reference of a "
          f"report is a plain read of the same log, a record at a time (limits on the back-dated log: 5 times "
          f"with EMS, 8 on disk)")
    for ems in (True, False):
        medium_name = "EMS " if ems else "disk"
        totals = {}
        for job in jobs:
            if not job.startswith("report"):
                continue
            got = best_of(results, ems, job, FIELDS[2:])
            if got is None:
                print(f"  {medium_name} {job}: failed or gave no result")
                continue
            best, first, digest = got
            totals[job] = best["total"]
            print(f"  {medium_name} {job[8:]} ({first['entries']} entries, store {first['medium']}): "
                  f"report {seconds(best['total']):6.2f} s against plain read {seconds(best['plain']):5.2f} s "
                  f"= {best['total'] / best['plain']:5.1f} times "
                  f"(collect {best['collect'] / best['plain']:4.1f}, sort {best['sort'] / best['plain']:4.1f}, "
                  f"print {best['print'] / best['plain']:4.1f}; floor: sort {best['sort'] / best['plain']:4.1f} "
                  f"and print to NUL {best['nul'] / best['plain']:4.1f}, of which the walk "
                  f"{best['walk'] / best['plain']:4.1f}); report {digest}")
        others = {job: best_of(results, ems, job, ("plain", "total")) for job in jobs if not job.startswith("report")}
        report = totals.get(f"report, {ordered}")

        def line(job, reference, reference_name, limit):
            got = others[job]
            if got is None or not reference:
                print(f"  {medium_name} {job}: failed or gave no result")
                return None
            best, first, digest = got
            print(f"  {medium_name} {job}: {seconds(best['total']):6.2f} s against {reference_name} "
                  f"{seconds(reference):5.2f} s = {best['total'] / reference:4.2f} times (limit {limit}); "
                  f"output {digest}")
            return best["total"]

        summary = line("summary", report, "the one-client report in time order", 1.5)
        line("export, 1,200 clients", summary, "the summary", 1.1)
        line("export, one client", report, "the client's report", 1.1)
        exported = others["export, 1,200 clients"]
        got = others["export with notes, 1,200 clients"]
        if got is None or exported is None:
            print(f"  {medium_name} export with notes: failed or gave no result")
        else:
            print(f"  {medium_name} export with a notes file of {len(notes) // 103} notes: {seconds(got[0]['total']):6.2f} s "
                  f"against the export without {seconds(exported[0]['total']):5.2f} s = "
                  f"{got[0]['total'] / exported[0]['total']:4.2f} times (no limit); output {got[2]}")
        got = others["modify"]
        if got is None:
            print(f"  {medium_name} modify: failed or gave no result")
        else:
            best = got[0]
            print(f"  {medium_name} Modify's rewrite of {largest} records: {seconds(best['total']):6.2f} s against "
                  f"a copy in 32 KB blocks {seconds(best['plain']):5.2f} s = {best['total'] / best['plain']:4.1f} "
                  f"times (limit 8, aim 4)")


if __name__ == "__main__":
    main()
