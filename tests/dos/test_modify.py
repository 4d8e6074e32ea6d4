"""Modify in DOSBox: a forgotten stop put right, a period added, a wrong one deleted and the
deletion undone, each leaving exactly the log, backup and status bytes it should, and the
report showing the right total after each."""

import datetime
import unittest

from harness import run_tests
from test_commands import (CommandsTest, client_record, day_number, expected_report, log_record, seconds,
                           status_record)

D1, D2, D3 = datetime.date(1995, 1, 2), datetime.date(1995, 1, 3), datetime.date(1995, 1, 4)


def moment(date, h, m=0):
    return (date, seconds(h, m, 0))


class ModifyTest(unittest.TestCase):
    session = CommandsTest.session
    pop_up = CommandsTest.pop_up
    menu = CommandsTest.menu

    def report(self, dos):
        dos.type_text("r")
        dos.wait_for("Report on a Client")
        dos.type_text("REPORT.TXT")
        dos.press("Tab")                   # the client list, on Acme
        dos.press("Return")
        dos.wait_for_message_box("Report written to REPORT.TXT: 1 page")
        dos.press("Return")
        self.menu(dos)
        return dos.read_file("REPORT.TXT")

    def periods_of_acme(self, dos):
        dos.type_text("m")
        dos.wait_for("Modify a Client's Time")
        dos.press("Return")                # the first client of the sorted list: Acme
        return dos.wait_for("Periods, newest first")

    def test_a_correction_an_added_period_a_deletion_and_its_undo(self):
        start1 = log_record("ACME", "Start time", seconds(9, 0, 0), day_number(D1))
        forgotten = log_record("ACME", "Stop time", seconds(17, 30, 0), day_number(D1))
        beta = (log_record("BETA", "Start time", seconds(10, 0, 0), day_number(D1))
                + log_record("BETA", "Stop time", seconds(11, 0, 0), day_number(D1)))
        start2 = log_record("ACME", "Start time", seconds(13, 0, 0), day_number(D2))
        stop2 = log_record("ACME", "Stop time", seconds(14, 0, 0), day_number(D2))
        names = client_record("Acme") + client_record("Beta")
        status = status_record("Beta", seconds(11, 0, 0), day_number(D1), 0)
        log = start1 + beta + forgotten + start2 + stop2
        dos = self.session([("CLIENT.TBP", names), ("CLIENT.TBD", log), ("CLIENT.TBR", status)])
        today = datetime.date.today()

        # The forgotten stop: the older period's stop becomes 12:00.
        self.pop_up(dos)
        screen = self.periods_of_acme(dos)
        self.assertIn("01/03/95 13:00:00  01/03/95 14:00:00  1:00:00", screen)
        self.assertIn("01/02/95 09:00:00  01/02/95 17:30:00  8:30:00", screen)
        dos.press("Down")
        dos.press("Return")                # Change
        dos.wait_for("Change a Period")
        dos.chord(["Alt_L", "t"])          # the stop time, its text marked
        dos.type_text("120000")
        dos.press("Return")
        dos.wait_for("01/02/95 09:00:00  01/02/95 12:00:00  3:00:00")
        dos.press("Escape")
        self.menu(dos)
        fixed = log_record("ACME", "Stop time", seconds(12, 0, 0), day_number(D1))
        corrected = start1 + beta + fixed + start2 + stop2
        self.assertEqual(dos.read_file("CLIENT.TBD"), corrected)
        self.assertEqual(dos.read_file("CLIENT.TBP"), names)
        self.assertEqual(dos.read_file("OLDCLNT.TBD"), log)
        self.assertEqual(dos.read_file("OLDCLNT.TBP"), names)
        self.assertEqual(dos.read_file("CLIENT.TBR"), status)
        self.assertTrue(dos.file("OLDCLNT.TBC").exists())
        for work in ("CLIENTD.DEL", "CLIENTC.DEL"):
            self.assertFalse(dos.file(work).exists(), work)
        periods = [(moment(D1, 9), moment(D1, 12)), (moment(D2, 13), moment(D2, 14))]
        self.assertEqual(self.report(dos), expected_report("Acme", periods, today))

        # Time worked away from the PC: a period added, after the last record.
        self.periods_of_acme(dos)
        dos.chord(["Alt_L", "a"])
        dos.wait_for("Add a Period")
        dos.chord(["Alt_L", "s"])
        dos.type_text("080000")
        dos.press("Tab")
        dos.type_text("010495")
        dos.press("Tab")
        dos.type_text("083000")
        dos.press("Tab")
        dos.type_text("010495")
        dos.press("Return")
        dos.wait_for("01/04/95 08:00:00  01/04/95 08:30:00  0:30:00")
        dos.press("Escape")
        self.menu(dos)
        away = (log_record("ACME", "Start time", seconds(8, 0, 0), day_number(D3))
                + log_record("ACME", "Stop time", seconds(8, 30, 0), day_number(D3)))
        added = corrected + away
        self.assertEqual(dos.read_file("CLIENT.TBD"), added)
        self.assertEqual(dos.read_file("OLDCLNT.TBD"), corrected)
        periods.append((moment(D3, 8), moment(D3, 8, 30)))
        self.assertEqual(self.report(dos), expected_report("Acme", periods, today))

        # A wrong period deleted, after its confirmation: the second line, 01/03/95. Escape
        # answers the first question no, and the line stays selected for the second.
        self.periods_of_acme(dos)
        dos.press("Down")
        dos.chord(["Alt_L", "d"])
        dos.wait_for_question("Delete the period 01/03/95 13:00:00 - 01/03/95 14:00:00?")
        dos.press("Escape")
        dos.wait_for("Periods, newest first")
        self.assertEqual(dos.read_file("CLIENT.TBD"), added)
        dos.chord(["Alt_L", "d"])
        dos.wait_for_question("Delete the period 01/03/95 13:00:00 - 01/03/95 14:00:00?")
        dos.press("Return")
        dos.wait_for("Periods, newest first")
        dos.press("Escape")
        self.menu(dos)
        without = start1 + beta + fixed + away
        self.assertEqual(dos.read_file("CLIENT.TBD"), without)
        self.assertEqual(dos.read_file("OLDCLNT.TBD"), added)
        self.assertEqual(self.report(dos), expected_report("Acme", [periods[0], periods[2]], today))

        # Undo from the first step: the deletion of the period goes back.
        dos.type_text("m")
        dos.wait_for("Modify a Client's Time")
        dos.chord(["Alt_L", "u"])
        dos.wait_for("Undo the change of Acme made at ")
        dos.press("Return")
        self.menu(dos)
        self.assertEqual(dos.read_file("CLIENT.TBD"), added)
        self.assertEqual(dos.read_file("CLIENT.TBP"), names)
        self.assertEqual(dos.read_file("CLIENT.TBR"), status)
        for gone in ("OLDCLNT.TBD", "OLDCLNT.TBP", "OLDCLNT.TBC", "CLIENTD.DEL", "CLIENTC.DEL"):
            self.assertFalse(dos.file(gone).exists(), gone)
        self.assertEqual(self.report(dos), expected_report("Acme", periods, today))

        # An Undo cannot be undone.
        dos.type_text("m")
        dos.wait_for("Modify a Client's Time")
        dos.chord(["Alt_L", "u"])
        dos.wait_for_message_box("Nothing to undo")
        dos.press("Return")
        self.menu(dos)
        dos.type_text("q")

    def test_undoing_the_deletion_of_the_current_client_puts_back_its_files_and_status(self):
        today = day_number(datetime.date.today())
        names = client_record("Acme") + client_record("Beta")
        log = (log_record("ACME", "Start time", 100, today) + log_record("BETA", "Start time", 200, today)
               + log_record("BETA", "Stop time", 300, today) + log_record("ACME", "Stop time", 400, today)
               + log_record("ACME", "Start time", 500, today))
        status = status_record("Acme", 500, today, 1)
        dos = self.session([("CLIENT.TBP", names), ("CLIENT.TBD", log), ("CLIENT.TBR", status)])
        self.pop_up(dos)
        dos.type_text("d")
        dos.wait_for("Delete a Client")
        dos.press("Return")                # Acme, the current client
        self.assertIn("None", self.menu(dos).text(6))
        self.assertEqual(dos.read_file("CLIENT.TBD"), log[45:135])

        dos.type_text("m")
        dos.wait_for("Modify a Client's Time")
        dos.chord(["Alt_L", "u"])
        dos.wait_for("Undo the deletion of Acme made at ")
        dos.press("Return")
        screen = self.menu(dos)
        self.assertIn("Acme", screen.text(6))
        self.assertIn("Time running", screen.text(11))
        self.assertEqual(dos.read_file("CLIENT.TBP"), names)
        self.assertEqual(dos.read_file("CLIENT.TBD"), log)
        self.assertEqual(dos.read_file("CLIENT.TBR"), status)
        for gone in ("OLDCLNT.TBD", "OLDCLNT.TBP", "OLDCLNT.TBC", "CLIENTD.DEL", "CLIENTC.DEL"):
            self.assertFalse(dos.file(gone).exists(), gone)
        dos.type_text("q")


del CommandsTest   # its tests run from their own file
if __name__ == "__main__":
    run_tests()
