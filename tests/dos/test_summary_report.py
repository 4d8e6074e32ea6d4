"""The report dialog in DOSBox: the summary of every client's total (its last item), byte for
byte against a model of its layout, and a report over a long log, whose progress line on the
last row Esc cancels."""

import datetime
import struct
import time
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
EPOCH = datetime.date(1600, 1, 1)


def pstring(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def log_record(name, label, moment):
    seconds = moment.hour * 3600 + moment.minute * 60 + moment.second
    return pstring(name, 25) + pstring(label, 10) + struct.pack("<ii", seconds, (moment.date() - EPOCH).days)


class Output:
    """Text that moves down with CR LF and right with blanks, as the report's output does."""

    def __init__(self):
        self.data, self.line, self.column = bytearray(), 1, 1

    def at(self, line, column, text):
        while self.line < line:
            self.data += b"\r\n"
            self.line, self.column = self.line + 1, 1
        self.data += b" " * max(0, column - self.column)
        self.column = max(self.column, column) + len(text)
        self.data += text.encode("cp437")

    def end_page(self):
        self.data += b"\x0c"
        self.line, self.column = 1, 1


def hms(seconds):
    return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def expected_summary(totals, today):
    """The clients' lines with their totals, 45 to a page, then the grand total."""
    out, page = Output(), 0

    def header():
        nonlocal page
        page += 1
        out.at(4, (80 - 19) // 2, "All Clients Summary")
        out.at(6, 10, f"Page {page}")
        out.at(6, 65, today.strftime("%m/%d/%Y"))
        out.at(8, 15, "Client")
        out.at(8, 55, "Elapsed")
        out.at(9, 55, "Time")

    header()
    line = 11
    for name, seconds in totals:
        out.at(line, 15, name)
        out.at(line, 55, hms(seconds))
        line += 1
        if line > 55:
            out.end_page()
            header()
            line = 11
    out.at(line, 40, "Elapsed Time:")
    out.at(line, 55, hms(sum(seconds for _, seconds in totals)))
    out.end_page()
    return bytes(out.data)


class SummaryReport(unittest.TestCase):

    def test_the_last_item_prints_every_clients_total(self):
        d = datetime.datetime
        # One line for each client key, in the order of the keys (case and leading blanks play
        # no part), under the first spelling in Client.tbp; DELTA is only in the log.
        names = ["Charlie", "Acme", "  bravo", "ACME"]
        log = [
            ("ACME", "Start time", d(2026, 3, 1, 9, 0, 0)), ("ACME", "Stop time", d(2026, 3, 1, 10, 30, 15)),
            ("  BRAVO", "Start time", d(2026, 3, 1, 23, 30, 0)), ("  BRAVO", "Stop time", d(2026, 3, 2, 0, 15, 0)),
            ("DELTA", "Start time", d(2026, 3, 1, 7, 0, 0)), ("DELTA", "Stop time", d(2026, 3, 1, 7, 20, 0)),
            ("ACME", "Start time", d(2026, 3, 2, 8, 0, 0)), ("ACME", "Stop time", d(2026, 3, 4, 9, 0, 0)),
            ("  BRAVO", "Start time", d(2026, 3, 5, 8, 0, 0)),   # no stop: bills nothing
        ]
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBP", b"".join(pstring(n, 25) + struct.pack("<H", 1) for n in names))
            dos.write_file("CLIENT.TBD", b"".join(log_record(*e) for e in log))
            dos.start(["CHRONEX.EXE"])
            dos.wait_for("Going resident")
            dos.press("Return")
            dos.wait_done()
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            dos.type_text("r")
            screen = dos.wait_for("Report on a Client")
            self.assertIn("(All clients)", screen.text(16))
            dos.type_text("SUM.TXT")
            dos.press("Tab", "End", "Return")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            self.assertEqual(dos.read_file("SUM.TXT"),
                             expected_summary([("Acme", 5415 + 49 * 3600), ("bravo", 45 * 60), ("Charlie", 0),
                                               ("DELTA", 20 * 60)],
                                              datetime.date.today()))
            self.assertFalse(dos.file("TEMP.ARR").exists())
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

    def test_a_long_logs_report_shows_its_progress_and_esc_leaves_no_file(self):
        start = datetime.datetime(2020, 1, 1, 8, 0, 0)
        log = []
        for i in range(40000):   # a long sort and print, whatever the host's speed
            moment = start + datetime.timedelta(minutes=30 * i)
            log.append(log_record("ACME", "Start time" if i % 2 == 0 else "Stop time", moment))
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBP", pstring("Acme", 25) + struct.pack("<H", 1))
            dos.write_file("CLIENT.TBD", b"".join(log))
            dos.start(["CHRONEX.EXE"])
            dos.wait_for("Going resident")
            dos.press("Return")
            dos.wait_done()
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            dos.type_text("r")
            dos.wait_for("Report on a Client")
            dos.type_text("LONG.TXT")
            dos.press("Tab", "Return")
            # The line changes as the work goes on: one reading of it is enough.
            deadline = time.monotonic() + 60
            while True:
                row = dos.screen().text(25)
                if "Esc cancels" in row:
                    break
                self.assertLess(time.monotonic(), deadline, "no progress line on row 25")
            self.assertRegex(row, r"^(Reading Client\.tbd|Sorting|Printing): \d+%   Esc cancels")
            dos.press("Escape")
            dos.wait_for_message_box("Report cancelled", timeout=30)
            dos.press("Return")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Esc cancels" not in s.text(25))
            self.assertFalse(dos.file("LONG.TXT").exists(), "a cancelled report leaves no file")
            self.assertFalse(dos.file("TEMP.ARR").exists())
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)


if __name__ == "__main__":
    run_tests()
