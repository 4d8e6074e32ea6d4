"""The menu's commands in DOSBox: Start, End and Pause write exactly the records they should,
a report to a file holds exactly the bytes of its layout, and a deletion leaves exactly the
data and backup files it should."""

import datetime
import struct
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"


def pstring(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def client_record(name):
    return pstring(name, 25) + struct.pack("<H", 1)


def log_record(name, label, time, date):
    return pstring(name, 25) + pstring(label, 10) + struct.pack("<ii", time, date)


def status_record(name, time, date, running, hot_key=0x0A14, reserved=0):
    return struct.pack("<H", hot_key) + pstring(name, 25) + struct.pack("<iiBH", time, date, running, reserved)


def day_number(date):
    return (date - datetime.date(1600, 1, 1)).days


def seconds(h, m, s):
    return h * 3600 + m * 60 + s


def read_pstring(data, offset):
    return data[offset + 1:offset + 1 + data[offset]].decode("cp437")


def log_entries(data):
    """(name, label, time, date) of every log record."""
    entries = []
    for at in range(0, len(data) - len(data) % 45, 45):
        time, date = struct.unpack_from("<ii", data, at + 37)
        entries.append((read_pstring(data, at), read_pstring(data, at + 26), time, date))
    return entries


def status_fields(data):
    hot_key, = struct.unpack_from("<H", data, 0)
    time, date, running, reserved = struct.unpack_from("<iiBH", data, 28)
    return hot_key, read_pstring(data, 2), time, date, running, reserved


class Output:
    """The report's byte stream: moves down with CR LF, right with blanks."""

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


COLUMN_HEADINGS = ((15, "From", "Date"), (25, "To", "Date"), (35, "From", "Time"), (45, "To", "Time"),
                   (55, "Elapsed", "Time"))


def expected_report(name, intervals, today):
    """The report of (start, stop) moments, each a (date, time-of-day seconds) pair."""
    out = Output()
    page = 0

    def header():
        nonlocal page
        page += 1
        out.at(4, (80 - (len(name.strip()) + 7)) // 2, name.strip() + " Report")
        out.at(6, 10, f"Page {page}")
        out.at(6, 65, today.strftime("%m/%d/%Y"))
        for column, top, _ in COLUMN_HEADINGS:
            out.at(8, column, top)
        for column, _, bottom in COLUMN_HEADINGS:
            out.at(9, column, bottom)

    def clock(t):
        return "%02d:%02d:%02d" % (t // 3600, t % 3600 // 60, t % 60)

    header()
    line, total = 11, [0, 0, 0]
    for (start_date, start_time), (stop_date, stop_time) in intervals:
        elapsed = abs((stop_date - start_date).days * 86400 + stop_time - start_time)
        hours, minutes, secs = elapsed // 3600, elapsed % 3600 // 60, elapsed % 60
        out.at(line, 15, start_date.strftime("%m/%d/%y"))
        out.at(line, 25, stop_date.strftime("%m/%d/%y"))
        out.at(line, 35, clock(start_time))
        out.at(line, 45, clock(stop_time))
        out.at(line, 55, "%d:%02d:%02d" % (hours, minutes, secs))
        total = [total[0] + hours, total[1] + minutes, total[2] + secs]
        line += 1
        if line > 55:
            out.end_page()
            header()
            line = 11
    total[1] += total[2] // 60
    total[2] %= 60
    total[0] += total[1] // 60
    total[1] %= 60
    out.at(line, 40, "Elapsed Time:")
    out.at(line, 55, "%d:%02d:%02d" % tuple(total))
    out.end_page()
    return bytes(out.data)


class CommandsTest(unittest.TestCase):
    def session(self, files=()):
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "CHRONEX.EXE")
        for name, data in files:
            dos.write_file(name, data)
        dos.start(["CHRONEX.EXE"])
        dos.wait_for("Going resident")
        dos.press("Return")
        dos.wait_done()
        return dos

    def pop_up(self, dos):
        dos.chord(HOT_KEY)
        return self.menu(dos)

    def menu(self, dos):
        return dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)

    def test_start_end_and_pause_write_exactly_their_records(self):
        dos = self.session()
        self.pop_up(dos)
        today = day_number(datetime.date.today())

        dos.type_text("s")
        dos.wait_for("Start a New or Old Client's Time")
        dos.chord(["Alt_L", "t"])          # the time field, its text marked
        dos.type_text("093000")
        dos.press("Tab", "Tab")            # past the date to the name, which holds "None"
        dos.type_text("Acme Corp")
        dos.press("Return")
        screen = self.menu(dos)
        self.assertIn("Acme Corp", screen.text(6))
        self.assertIn("09:30:00", screen.text(8))
        self.assertIn("Time running", screen.text(11))
        self.assertEqual(dos.read_file("CLIENT.TBP"), client_record("Acme Corp"))
        hot_key, name, time, date, running, reserved = status_fields(dos.read_file("CLIENT.TBR"))
        self.assertEqual((hot_key, name, time, running, reserved), (0x0A14, "Acme Corp", seconds(9, 30, 0), 1, 0))
        self.assertIn(date, (today, today - 1))
        self.assertEqual(log_entries(dos.read_file("CLIENT.TBD")), [("ACME CORP", "Start time", seconds(9, 30, 0), date)])

        dos.type_text("s")
        dos.wait_for_message_box("Client Acme Corp is current, use E(nd)")
        dos.press("Return")
        dos.type_text("e")
        dos.wait_for("Stop a Client's Time")
        dos.press("Return")                # OK at once: stopped now
        screen = self.menu(dos)
        self.assertIn("Time stopped", screen.text(11))
        dos.type_text("p")
        self.assertIn("Time running", self.menu(dos).text(11))
        dos.type_text("p")
        self.assertIn("Time stopped", self.menu(dos).text(11))
        entries = log_entries(dos.read_file("CLIENT.TBD"))
        self.assertEqual([(n, l) for n, l, _, _ in entries],
                         [("ACME CORP", "Start time"), ("ACME CORP", "Stop time"),
                          ("ACME CORP", "Start time"), ("ACME CORP", "Stop time")])
        self.assertEqual(len(dos.read_file("CLIENT.TBD")), 4 * 45)
        hot_key, name, time, date, running, reserved = status_fields(dos.read_file("CLIENT.TBR"))
        self.assertEqual((name, running, time, date), ("Acme Corp", 0, entries[-1][2], entries[-1][3]))
        self.assertEqual(dos.read_file("CLIENT.TBP"), client_record("Acme Corp"), "no second client record")
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)

    def test_a_report_to_a_file_holds_exactly_its_layout(self):
        d1, d2 = datetime.date(1995, 1, 2), datetime.date(1995, 1, 3)
        log = (log_record("BETA", "Start time", seconds(7, 0, 0), day_number(d1))
               + log_record("ACME", "Stop time", seconds(8, 0, 0), day_number(d1))     # a leading stop: dropped
               + log_record("ACME", "Start time", seconds(9, 0, 0), day_number(d1))
               + log_record("BETA", "Stop time", seconds(9, 15, 0), day_number(d1))
               + log_record("ACME", "Stop time", seconds(10, 30, 15), day_number(d1))
               + log_record("ACME", "Start time", seconds(23, 30, 0), day_number(d1))
               + log_record("ACME", "Stop time", seconds(0, 15, 0), day_number(d2)))
        files = [("CLIENT.TBP", client_record("Acme") + client_record("Beta")),
                 ("CLIENT.TBD", log),
                 ("CLIENT.TBR", status_record("Beta", seconds(9, 15, 0), day_number(d1), 0))]
        dos = self.session(files)
        self.pop_up(dos)
        dos.type_text("r")
        dos.wait_for("Report on a Client")
        dos.type_text("REPORT.TXT")
        dos.press("Tab")                   # to the client list, on its first item, Acme
        dos.press("Return")
        dos.wait_for_message_box("Report written to REPORT.TXT: 1 page")
        dos.press("Return")
        self.menu(dos)
        expected = expected_report("Acme", [((d1, seconds(9, 0, 0)), (d1, seconds(10, 30, 15))),
                                            ((d1, seconds(23, 30, 0)), (d2, seconds(0, 15, 0)))],
                                   datetime.date.today())
        self.assertEqual(dos.read_file("REPORT.TXT"), expected)
        self.assertFalse(dos.file("TEMP.ARR").exists(), "the store is gone")

        # A second report in the same pop-up starts from the defaults: an empty file name,
        # which means the printer (DOSBox's PRN is always ready and keeps nothing).
        dos.type_text("r")
        screen = dos.wait_for("Report on a Client")
        self.assertNotIn("REPORT.TXT", screen)
        dos.press("Return")
        dos.wait_for_message_box("Report printed: 1 page")
        dos.press("Return")
        self.menu(dos)
        dos.type_text("q")

    def test_a_report_on_a_long_log_spills_to_ems_or_disk_and_stays_exact(self):
        # 12,000 records: far more than the pop-up's heap holds, so the store spills.
        first = datetime.date(1996, 3, 1)
        log, intervals = bytearray(), []
        for i in range(6000):
            date = first + datetime.timedelta(days=i // 20)
            start, stop = seconds(8, 0, 0) + (i % 20) * 1800, seconds(8, 0, 0) + (i % 20) * 1800 + 59 + i % 7
            log += log_record("ACME", "Start time", start, day_number(date))
            log += log_record("ACME", "Stop time", stop, day_number(date))
            intervals.append(((date, start), (date, stop)))
        expected = expected_report("Acme", intervals, datetime.date.today())
        pages = expected.count(b"\f")
        for ems in (True, False):
            with self.subTest(ems=ems):
                dos = DosSession(ems=ems)
                with dos:
                    dos.copy_in(dos.build / "CHRONEX.EXE")
                    dos.write_file("CLIENT.TBP", client_record("Acme"))
                    dos.write_file("CLIENT.TBD", bytes(log))
                    dos.start(["CHRONEX.EXE"])
                    dos.wait_for("Going resident")
                    dos.press("Return")
                    dos.wait_done()
                    self.pop_up(dos)
                    dos.type_text("r")
                    dos.wait_for("Report on a Client")
                    dos.type_text("LONG.TXT")
                    dos.press("Return")
                    dos.wait_for_message_box(f"Report written to LONG.TXT: {pages} pages", timeout=120)
                    dos.press("Return")
                    dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
                    self.assertEqual(dos.read_file("LONG.TXT"), expected)
                    self.assertFalse(dos.file("TEMP.ARR").exists(), "the spill file is gone")

    def test_deleting_a_client_leaves_exactly_the_new_files_and_the_backups(self):
        today = day_number(datetime.date.today())
        names = client_record("Acme") + client_record("Beta") + client_record("Gamma")
        log = (log_record("ACME", "Start time", 100, today) + log_record("BETA", "Start time", 200, today)
               + log_record("ACME", "Stop time", 300, today) + log_record("GAMMA", "Start time", 400, today))
        status = status_record("Gamma", 400, today, 1)
        dos = self.session([("CLIENT.TBP", names), ("CLIENT.TBD", log), ("CLIENT.TBR", status)])
        self.pop_up(dos)
        dos.type_text("d")
        dos.wait_for("Delete a Client")
        dos.press("Return")                # the first of the sorted list: Acme
        self.menu(dos)
        self.assertEqual(dos.read_file("CLIENT.TBP"), client_record("Beta") + client_record("Gamma"))
        self.assertEqual(dos.read_file("CLIENT.TBD"), log[45:90] + log[135:180])
        self.assertEqual(dos.read_file("OLDCLNT.TBP"), names)
        self.assertEqual(dos.read_file("OLDCLNT.TBD"), log)
        self.assertEqual(dos.read_file("CLIENT.TBR"), status, "another client was current: untouched")
        for work in ("CLIENTD.DEL", "CLIENTC.DEL"):
            self.assertFalse(dos.file(work).exists(), work)

        # A second deletion, of the current client, with the backups of the first present.
        dos.type_text("d")
        dos.wait_for("Delete a Client")
        dos.press("Down")
        dos.press("Return")                # Gamma
        screen = self.menu(dos)
        self.assertIn("None", screen.text(6))
        self.assertEqual(dos.read_file("CLIENT.TBP"), client_record("Beta"))
        self.assertEqual(dos.read_file("CLIENT.TBD"), log[45:90])
        self.assertEqual(dos.read_file("OLDCLNT.TBP"), client_record("Beta") + client_record("Gamma"))
        self.assertEqual(dos.read_file("OLDCLNT.TBD"), log[45:90] + log[135:180])
        hot_key, name, _, _, running, _ = status_fields(dos.read_file("CLIENT.TBR"))
        self.assertEqual((hot_key, name, running), (0x0A14, "None", 0))
        self.assertEqual(len(dos.read_file("CLIENT.TBD")), 45, "deleting the current client logs nothing")
        dos.type_text("q")


if __name__ == "__main__":
    run_tests()
