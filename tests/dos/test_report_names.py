"""A report's File Name never goes over one of Chronex's own files: the data files, the
program file, the swap file and the spill file are refused by the full name DOS makes of what
was typed (any case, ".\\", "..\\"), the dialog stays open for another name, and every file
is left byte for byte as it was. A name of the user's own then gets the report."""

import datetime
import unittest

from harness import DosSession, run_tests
from test_commands import HOT_KEY, MENU, client_record, day_number, log_record, seconds, status_record

REFUSAL = "Can't write the report over Chronex's file "

# What is typed, and the file the refusal names.
REFUSED = [
    ("CLIENT.TBD", "CLIENT.TBD"),
    ("client.tbp", "CLIENT.TBP"),
    ("Client.Tbr", "CLIENT.TBR"),
    (".\\client.tbd", "CLIENT.TBD"),
    ("..\\CHRONEX\\CLIENT.TBD", "CLIENT.TBD"),
    ("C:\\WORK\\..\\CHRONEX\\CLIENT.TBP", "CLIENT.TBP"),
    ("c:oldclnt.tbd", "OLDCLNT.TBD"),
    ("CHRONEX.EXE", "CHRONEX.EXE"),
    ("..\\chronex\\chronex.exe", "CHRONEX.EXE"),
    ("C:\\CHRONEX1.$$$", "CHRONEX1.$$$"),
    ("TEMP.ARR", "TEMP.ARR"),
    ("CLIENT.TBD  ", "CLIENT.TBD"),      # DOS drops the blanks
    ("CLIENT.TBDX", "CLIENT.TBD"),       # and cuts the extension to three letters
]


class ReportNamesTest(unittest.TestCase):
    def test_chronexs_files_are_refused_and_left_as_they_were(self):
        d1 = datetime.date(1995, 1, 2)
        files = {
            "CHRONEX/CLIENT.TBP": client_record("Acme"),
            "CHRONEX/CLIENT.TBD": log_record("ACME", "Start time", seconds(9, 0, 0), day_number(d1))
                                   + log_record("ACME", "Stop time", seconds(10, 0, 0), day_number(d1)),
            "CHRONEX/CLIENT.TBR": status_record("Acme", seconds(10, 0, 0), day_number(d1), 0),
            "CHRONEX/OLDCLNT.TBD": log_record("GONE", "Start time", seconds(8, 0, 0), day_number(d1)),
            "WORK/NOTES.TXT": b"notes\r\n",
        }
        # Without EMS the resident copy swaps to C:\CHRONEX1.$$$ and C:\CHRONEX2.$$$.
        dos = DosSession(ems=False)
        with dos:
            dos.copy_in(dos.build / "CHRONEX.EXE", "CHRONEX/CHRONEX.EXE")
            for name, data in files.items():
                dos.write_file(name, data)
            dos.start(["CD \\CHRONEX", "CHRONEX.EXE"])
            dos.wait_for("Going resident")
            dos.press("Return")
            dos.wait_done()
            files["CHRONEX/CHRONEX.EXE"] = dos.read_file("CHRONEX/CHRONEX.EXE")

            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            swap_image = dos.read_file("CHRONEX1.$$$")
            self.assertGreater(len(swap_image), 0)
            dos.type_text("r")
            dos.wait_for("Report on a Client")
            for typed, file in REFUSED:
                with self.subTest(typed=typed):
                    dos.press(*["BackSpace"] * 30)
                    dos.type_text(typed)
                    dos.press("Return")
                    dos.wait_for_message_box(REFUSAL + file)
                    dos.press("Return")
                    screen = dos.wait_for(lambda s: REFUSAL not in s)
                    self.assertIn("Report on a Client", screen, "the dialog stays open")
            dos.press(*["BackSpace"] * 30)
            dos.type_text("..\\WORK\\REPORT.TXT")
            dos.press("Return")
            dos.wait_for_message_box("Report written to ..\\WORK\\REPORT.TXT: 1 page")
            dos.press("Return")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            report = dos.read_file("WORK/REPORT.TXT")
            self.assertIn(b"09:00:00  10:00:00  1:00:00\r\n", report)
            self.assertTrue(report.endswith(b"Elapsed Time:  1:00:00\x0c"))
            for name, data in files.items():
                self.assertEqual(dos.read_file(name), data, name)
            self.assertFalse(dos.file("CHRONEX/TEMP.ARR").exists())
            # During the pop-up the swap file holds the interrupted program's memory.
            swap_now = dos.read_file("CHRONEX1.$$$")
            self.assertEqual(len(swap_now), len(swap_image))
            self.assertNotIn(b"Acme Report", swap_now)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)


if __name__ == "__main__":
    run_tests()
