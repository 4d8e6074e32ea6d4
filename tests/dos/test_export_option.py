"""CHRONEX.EXE /E in DOSBox: the CSV file checked byte for byte against a model of its own,
from the prompt and from a batch file, with and without a resident copy, on a log that spills
the entry store, the exit code of a bad argument, and Esc on the progress line of a long log."""

import datetime
import random
import struct
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines  # noqa: E402

EPOCH = datetime.date(1600, 1, 1)
HEADER = '"Client","Start date","Start time","Stop date","Stop time","Hours","Length","Note","Description"\r\n'


def pstring(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def client_record(name):
    return pstring(name, 25) + struct.pack("<H", 1)


def log_record(name, label, moment):
    seconds = moment.hour * 3600 + moment.minute * 60 + moment.second
    return pstring(name, 25) + pstring(label, 10) + struct.pack("<ii", seconds, (moment.date() - EPOCH).days)


def status_record(name, moment, running):
    seconds = moment.hour * 3600 + moment.minute * 60 + moment.second
    return (struct.pack("<H", 0x0A14) + pstring(name, 25) +
            struct.pack("<iiBH", seconds, (moment.date() - EPOCH).days, running, 0))


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def expected_csv(listed, events, first=None, last=None, running=None):
    """The export as this model reads the rules: one client for each key (the name trimmed, in
    capitals), in the order of the keys, under its first spelling in the names file or, for a
    client only the log holds, the log's name; each client's events in the range in time order
    (equal moments in file order), the stops before the first start dropped, a start and the
    next stop a period, the last start "Running" when running (client, moment) names it, anything
    else a line of its own that bills nothing."""
    def in_range(moment):
        return (first is None or moment.date() >= first) and (last is None or moment.date() <= last)

    def key(name):
        return name.strip().upper()

    spelling = {}
    for name in listed:
        spelling.setdefault(key(name), name)
    for name, _, _ in events:
        spelling.setdefault(key(name), key(name))
    lines = [HEADER]
    for client_key in sorted(spelling):
        client = spelling[client_key]
        mine = sorted(((moment, order), label) for order, (name, label, moment) in enumerate(events)
                      if key(name) == client_key and in_range(moment))
        mine = [(moment, label) for (moment, _), label in mine]
        while mine and mine[0][1] == "Stop time":
            mine.pop(0)
        start = None

        def line(begin, end, note):
            fields = [quoted(client)]
            fields += [begin.strftime("%Y-%m-%d"), begin.strftime("%H:%M:%S")] if begin else ["", ""]
            fields += [end.strftime("%Y-%m-%d"), end.strftime("%H:%M:%S")] if end else ["", ""]
            if begin and end and not note:
                seconds = int((end - begin).total_seconds())
                hundredths = (seconds * 100 + 1800) // 3600
                fields += ["%d.%02d" % divmod(hundredths, 100),
                           "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60), ""]
            else:
                fields += ["", "", quoted(note)]
            fields.append("")   # no period has a note: an empty Description
            lines.append(",".join(fields) + "\r\n")

        for moment, label in mine:
            if label == "Stop time":
                line(start, moment, None) if start else line(None, moment, "Stop time with no start")
                start = None
            else:
                if start:
                    line(start, None, "Start time with no stop")
                start = moment
        if start:
            line(start, None, "Running" if running == (client_key, start) else "Start time with no stop")
    return "".join(lines).encode("cp437")


def small_fixture():
    d = datetime.datetime
    listed = ["Acme \"Best\" Ltd", "bravo"]
    events = [
        ("BRAVO", "Stop time", d(2026, 3, 1, 7, 0, 0)),
        ("ACME \"BEST\" LTD", "Start time", d(2026, 3, 1, 9, 0, 0)),
        ("BRAVO", "Start time", d(2026, 3, 1, 9, 30, 0)),
        ("ACME \"BEST\" LTD", "Stop time", d(2026, 3, 1, 10, 45, 9)),
        ("ZULU", "Start time", d(2026, 3, 1, 11, 0, 0)),
        ("BRAVO", "Start time", d(2026, 3, 1, 23, 0, 0)),
        ("ACME \"BEST\" LTD", "Start time", d(2026, 3, 1, 23, 50, 0)),
        ("ACME \"BEST\" LTD", "Stop time", d(2026, 3, 2, 0, 20, 0)),
        ("ZULU", "Stop time", d(2026, 3, 1, 12, 0, 1)),
        ("BRAVO", "Stop time", d(2026, 3, 2, 1, 0, 0)),
        ("BRAVO", "Start time", d(2026, 3, 5, 8, 0, 0)),
    ]
    return listed, events


class ExportOption(unittest.TestCase):

    def session(self, listed, events, **options):
        dos = DosSession(**options)
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
        dos.write_file("CLIENT.TBP", b"".join(client_record(n) for n in listed))
        dos.write_file("CLIENT.TBD", b"".join(log_record(*e) for e in events))
        return dos

    def test_the_file_from_a_batch_file_matches_the_model_and_bad_arguments_exit_two(self):
        listed, events = small_fixture()
        dos = self.session(listed, events)
        # Client.tbr says bravo's last start is running.
        since = datetime.datetime(2026, 3, 5, 8, 0, 0)
        dos.write_file("CLIENT.TBR", status_record("bravo", since, 1))
        running = ("BRAVO", since)
        dos.write_file("OLD.CSV", b"x" * 3000)
        dos.run([
            *exit_code_lines("CHRONEX.EXE /E ALL.CSV > ALL.TXT", "ALL.EXT"),
            *exit_code_lines("CHRONEX.EXE /e old.csv 03/02/26 03/31/26 > OLD.TXT", "OLD.EXT"),
            *exit_code_lines("CHRONEX.EXE /E BAD.CSV 02/30/26 > BAD.TXT", "BAD.EXT"),
            *exit_code_lines("CHRONEX.EXE /E CLIENT.TBP > OWN.TXT", "OWN.EXT"),
            *exit_code_lines("CHRONEX.EXE /E > NONAME.TXT", "NONAME.EXT"),
        ])
        self.assertEqual(dos.read_exit_code("ALL.EXT"), 0)
        self.assertEqual(dos.read_file("ALL.CSV"), expected_csv(listed, events, running=running))
        self.assertIn(b'"bravo",2026-03-05,08:00:00,,,,,"Running",\r\n', dos.read_file("ALL.CSV"))
        self.assertEqual(dos.read_file("ALL.TXT"), b"6 periods written to ALL.CSV\r\n")
        self.assertEqual(dos.read_exit_code("OLD.EXT"), 0)
        self.assertEqual(dos.read_file("OLD.CSV"),
                         expected_csv(listed, events, datetime.date(2026, 3, 2), datetime.date(2026, 3, 31), running))
        self.assertEqual(dos.read_exit_code("BAD.EXT"), 2)
        self.assertEqual(dos.read_file("BAD.TXT"), b"Not a date (mm/dd/yy): 02/30/26\r\n")
        self.assertFalse(dos.file("BAD.CSV").exists())
        self.assertEqual(dos.read_exit_code("OWN.EXT"), 2)
        self.assertEqual(dos.read_file("OWN.TXT"), b"Can't write the export over Chronex's file CLIENT.TBP\r\n")
        self.assertEqual(dos.read_file("CLIENT.TBP"), b"".join(client_record(n) for n in listed))
        self.assertEqual(dos.read_exit_code("NONAME.EXT"), 2)
        self.assertFalse(dos.file("TEMP.ARR").exists())

    def test_with_a_resident_copy_from_the_prompt(self):
        listed, events = small_fixture()
        dos = self.session(listed, events)
        dos.start(["CHRONEX.EXE", *exit_code_lines("CHRONEX.EXE /E OUT.CSV"), "CHRONEX.EXE /U"])
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")
        self.assertEqual(dos.read_exit_code(), 0)
        # No Client.tbr: no period is running, bravo's last start has no stop.
        self.assertEqual(dos.read_file("OUT.CSV"), expected_csv(listed, events))
        self.assertIn(b'"bravo",2026-03-05,08:00:00,,,,,"Start time with no stop",\r\n', dos.read_file("OUT.CSV"))
        dos.wait_for("6 periods written to OUT.CSV")
        dos.wait_for_message_box("Chronex successfully unloaded")
        dos.press("Return")

    def test_a_log_of_65534_records_spills_the_store_and_stays_exact(self):
        rng = random.Random(7)
        listed = ["Acme", "Bravo", "Charlie"]
        events, moment = [], datetime.datetime(2020, 1, 1, 8, 0, 0)
        for i in range(65534):   # the most records a store holds
            moment += datetime.timedelta(seconds=rng.randint(1, 3000))   # no two moments alike
            label = "Start time" if (i % 2 == 0) == (rng.random() > 0.02) else "Stop time"
            events.append((rng.choice(["ACME", "BRAVO", "CHARLIE"]), label, moment))
        expected = expected_csv(listed, events)
        for ems in (True, False):
            with self.subTest(ems=ems):
                dos = self.session(listed, events, ems=ems)
                dos.run(exit_code_lines("CHRONEX.EXE /E LONG.CSV > LONG.TXT"), timeout=240)
                self.assertEqual(dos.read_exit_code(), 0, dos.read_file("LONG.TXT"))
                self.assertEqual(dos.read_file("LONG.CSV"), expected)
                self.assertFalse(dos.file("TEMP.ARR").exists(), "the spill file is gone")

    def test_a_store_beyond_a_segment_of_the_heap_stays_exact(self):
        # 5,000 entries of 47 bytes: more than one 64 KB segment, though the heap of a program
        # run from the prompt holds them; clients interleaved, equal moments, stray labels.
        rng = random.Random(11)
        listed = ["Acme", "bravo"]
        events, moment = [], datetime.datetime(2021, 3, 1, 8, 0, 0)
        for i in range(5000):
            moment += datetime.timedelta(seconds=rng.choice([0, 0, 60, 600, 3000]))
            label = "Start time" if (i % 2 == 0) == (rng.random() > 0.05) else "Stop time"
            events.append((rng.choice(["ACME", "BRAVO", "DELTA"]), label, moment))
        expected = expected_csv(listed, events)
        for ems in (True, False):
            with self.subTest(ems=ems):
                dos = self.session(listed, events, ems=ems)
                dos.run(exit_code_lines("CHRONEX.EXE /E MID.CSV > MID.TXT"), timeout=120)
                self.assertEqual(dos.read_exit_code(), 0, dos.read_file("MID.TXT"))
                self.assertEqual(dos.read_file("MID.CSV"), expected)

    def test_esc_on_the_progress_line_leaves_no_file_and_exits_two(self):
        listed = ["Acme"]
        start = datetime.datetime(2020, 1, 1, 8, 0, 0)
        events = [("ACME", "Start time" if i % 2 == 0 else "Stop time", start + datetime.timedelta(minutes=30 * i))
                  for i in range(40000)]
        dos = self.session(listed, events)
        dos.write_file("LONG.CSV", b"an older file of that name")
        dos.start(exit_code_lines("CHRONEX.EXE /E LONG.CSV > LONG.TXT"))
        # The line changes as the export goes on: one reading of it is enough.
        deadline = time.monotonic() + 60
        while "Esc cancels" not in dos.screen().text(25):
            self.assertLess(time.monotonic(), deadline, "no progress line on row 25")
        dos.press("Escape")
        self.assertEqual(dos.read_exit_code(timeout=60), 2)
        self.assertEqual(dos.read_file("LONG.TXT"), b"Export cancelled, nothing written to LONG.CSV\r\n")
        self.assertFalse(dos.file("LONG.CSV").exists())
        self.assertFalse(dos.file("TEMP.ARR").exists())
        self.assertNotIn("Esc cancels", dos.screen().text(25))


if __name__ == "__main__":
    harness.run_tests()
