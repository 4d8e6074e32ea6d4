"""CHRONEX.EXE /E with a name ending in .ICS, in DOSBox: the calendar read back with Debian's
iCalendar parser, its events against the CSV export's closed periods, and each client's summed
event lengths against that client's printed report, a name with an accented letter included."""

import datetime
import json
import re
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines  # noqa: E402
from test_export_option import client_record, log_record  # noqa: E402

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
# Debian's own Python has python3-icalendar; another Python on the PATH may not.
DEBIAN_PYTHON = "/usr/bin/python3"
READER = Path(__file__).resolve().parent / "calendar_reader.py"

# Accented capitals, which every DOS keeps as they are in a client's key; two octets each in
# UTF-8.
ACCENTED = "CAF\u00c9 M\u00dcLLER, INC"


def fixture():
    d = datetime.datetime
    listed = [ACCENTED, "Bravo"]
    cafe = ACCENTED   # the log holds each client's key: the name in capitals
    events = [
        (cafe, "Start time", d(2026, 3, 2, 9, 0, 0)),
        ("BRAVO", "Start time", d(2026, 3, 2, 9, 15, 0)),
        (cafe, "Stop time", d(2026, 3, 2, 10, 30, 15)),
        ("BRAVO", "Stop time", d(2026, 3, 2, 11, 0, 0)),
        (cafe, "Start time", d(2026, 3, 2, 23, 30, 0)),
        (cafe, "Stop time", d(2026, 3, 3, 1, 5, 0)),       # across midnight
        ("BRAVO", "Start time", d(2026, 3, 4, 8, 0, 0)),   # no stop: no event
        ("BRAVO", "Stop time", d(2026, 3, 1, 7, 0, 0)),    # before any start: no event
        (cafe, "Start time", d(2026, 3, 5, 13, 0, 0)),
        (cafe, "Stop time", d(2026, 3, 5, 13, 0, 0)),      # an empty period is still one
    ]
    return listed, events


def seconds_of(text):
    hours, minutes, seconds = (int(part) for part in text.split(":"))
    return hours * 3600 + minutes * 60 + seconds


def report_total(report):
    """The seconds of the report's last "Elapsed Time:" line."""
    lines = [line for line in report.decode("cp437").splitlines() if "Elapsed Time:" in line]
    return seconds_of(re.search(r"(\d+:\d\d:\d\d)", lines[-1]).group(1))


class CalendarExport(unittest.TestCase):

    def test_the_calendar_reads_back_as_the_closed_periods_and_adds_up_to_the_reports(self):
        listed, events = fixture()
        with DosSession(ems=True) as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBP", b"".join(client_record(n) for n in listed))
            dos.write_file("CLIENT.TBD", b"".join(log_record(*e) for e in events))
            dos.start([*exit_code_lines("CHRONEX.EXE /E WEEK.ICS > ICS.TXT", "ICS.EXT"),
                       "CHRONEX.EXE /E WEEK.CSV", "CHRONEX.EXE"])
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_done()
            reports = {}
            # The pick list holds the names in order: Bravo, then the accented one.
            for position, name in enumerate(("Bravo", ACCENTED)):
                dos.chord(HOT_KEY)
                dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
                dos.type_text("r")
                dos.wait_for("Report on a Client")
                dos.type_text(f"REP{position}.TXT")
                dos.press("Tab", *["Down"] * position, "Return")
                dos.wait_for_message_box(f"Report written to REP{position}.TXT: 1 page")
                dos.press("Return")
                dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
                dos.type_text("q")
                dos.wait_for(lambda s: MENU not in s.text(1))
                reports[name] = report_total(dos.wait_file(f"REP{position}.TXT", lambda d: b"Elapsed Time:" in d))
            self.assertEqual(dos.read_exit_code("ICS.EXT"), 0)
            self.assertEqual(dos.read_file("ICS.TXT"), b"4 periods written to WEEK.ICS\r\n")
            calendar = dos.file("WEEK.ICS")
            csv = dos.read_file("WEEK.CSV").decode("cp437").splitlines()[1:]

            read = subprocess.run([DEBIAN_PYTHON, str(READER), str(calendar)], capture_output=True, text=True)
            self.assertEqual(read.returncode, 0, read.stderr)
            head, *found = [json.loads(line) for line in read.stdout.splitlines()]
            self.assertEqual(head["version"], "2.0")
            self.assertTrue(head["prodid"].startswith("-//Chronex//"))

            # Every closed period of the CSV export, and nothing else, is an event.
            closed = []
            for line in csv:
                name, rest = line[1:].split('",', 1)
                start_date, start_time, stop_date, stop_time, _, length, note, _description = rest.split(",")
                if note == "" and length != "":
                    closed.append((name.replace('""', '"'), f"{start_date}T{start_time}",
                                   f"{stop_date}T{stop_time}", seconds_of(length)))
            self.assertEqual(sorted((e["summary"], e["start"], e["end"], e["seconds"]) for e in found), sorted(closed))
            self.assertTrue(all(e["floating"] for e in found), "start and end are local time")
            self.assertEqual(len({e["uid"] for e in found}), len(found), "every event has its own id")
            self.assertTrue(all(re.fullmatch(r"\d{8}T\d{6}Z", e["stamp"]) for e in found))
            self.assertIn(ACCENTED, {e["summary"] for e in found})
            for name, total in reports.items():
                self.assertGreater(total, 0, name)
                self.assertEqual(sum(e["seconds"] for e in found if e["summary"] == name), total, name)

            # A second export gives every event the same id again.
            dos.type_text("CHRONEX.EXE /E AGAIN.ICS\n")
            dos.wait_file("AGAIN.ICS", lambda data: data.endswith(b"END:VCALENDAR\r\n"))
            again = subprocess.run([DEBIAN_PYTHON, str(READER), str(dos.file("AGAIN.ICS"))],
                                   capture_output=True, text=True, check=True)
            self.assertEqual(sorted(json.loads(line).get("uid") for line in again.stdout.splitlines()[1:]),
                             sorted(e["uid"] for e in found))


if __name__ == "__main__":
    harness.run_tests()
