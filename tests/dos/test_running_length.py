"""The current client panel in DOSBox: the running period's length under the clock, and the
warning of a period that has run past midnight or longer than ten hours."""

import datetime
import re
import struct
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
WARNING = "Still running? End it or use M(odify)"
# Interior row r of the panel is screen row r + 4; its first column is screen column 20.
LENGTH_ROW, STATUS_ROW, WARNING_ROW = 10, 11, 12


def status_record(name, moment, running):
    seconds = moment.hour * 3600 + moment.minute * 60 + moment.second
    day = (moment.date() - datetime.date(1600, 1, 1)).days
    return (struct.pack("<HB", 0x0A14, len(name)) + name.encode().ljust(25, b"\0")
            + struct.pack("<iiBH", seconds, day, running, 0))


def seconds_shown(text):
    found = re.fullmatch(r"Running for (\d+):(\d\d):(\d\d)", text.strip())
    return None if found is None else int(found.group(1)) * 3600 + int(found.group(2)) * 60 + int(found.group(3))


class RunningLength(unittest.TestCase):

    def test_a_forgotten_period_warns_and_a_fresh_one_only_counts(self):
        start = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(hours=30, minutes=2)
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBR", status_record("Acme", start, 1))
            dos.start(["CHRONEX.EXE"])
            dos.wait_for("Going resident")
            dos.press("Return")
            dos.wait_done()
            dos.chord(HOT_KEY)
            screen = dos.wait_for(lambda s: s.text(1).rstrip() == MENU and WARNING in s.text(WARNING_ROW))
            self.assertEqual(screen.text(WARNING_ROW, 20, 60).rstrip(), WARNING)
            self.assertEqual(screen.text(STATUS_ROW, 20, 60).rstrip(), "Time running")
            shown = seconds_shown(screen.text(LENGTH_ROW, 20, 60))
            self.assertIsNotNone(shown, screen.dump())
            # DOSBox's clock may lag the host's by a few seconds.
            self.assertTrue(30 * 3600 + 110 <= shown <= 30 * 3600 + 180, screen.text(LENGTH_ROW))
            # The length moves on with the clock.
            later = dos.wait_for(lambda s: seconds_shown(s.text(LENGTH_ROW, 20, 60)) not in (None, shown))
            self.assertGreater(seconds_shown(later.text(LENGTH_ROW, 20, 60)), shown)

            # Paused, the period's rows are gone; started again, it counts from now, unwarned.
            dos.type_text("p")
            screen = dos.wait_for(lambda s: "Time stopped" in s.text(STATUS_ROW))
            self.assertEqual(screen.text(LENGTH_ROW, 20, 60).strip(), "")
            self.assertEqual(screen.text(WARNING_ROW, 20, 60).strip(), "")
            dos.type_text("p")
            screen = dos.wait_for(lambda s: "Time running" in s.text(STATUS_ROW)
                                  and seconds_shown(s.text(LENGTH_ROW, 20, 60)) is not None)
            self.assertLessEqual(seconds_shown(screen.text(LENGTH_ROW, 20, 60)), 5)
            if datetime.datetime.now().time() > datetime.time(0, 1):
                self.assertEqual(screen.text(WARNING_ROW, 20, 60).strip(), "")
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)


if __name__ == "__main__":
    run_tests()
