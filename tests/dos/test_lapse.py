"""A hot key request that cannot be served while DOS reads the console for a program: it lapses
after its countdown with a short tone, and leaves nothing behind that blocks the next one."""

import re
import unittest

from harness import DosSession, run_tests

ALT_F1 = ["Alt_L", "F1"]
REPORT = re.compile(r"LAPSE key (\d+) pending (\d+) countdown (\d+) tone ticks (\d+) speaker bits (\d)")


class LapseTest(unittest.TestCase):

    def test_a_request_lapses_while_dos_reads_the_console(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "KERNTEST.EXE")
            dos.copy_in(dos.build / "LAPSE.EXE")
            dos.start(["KERNTEST.EXE", "LAPSE.EXE"])
            dos.wait_for("LAPSE console read")
            dos.chord(ALT_F1)
            # 36 ticks are about two seconds; no pop-up may start, then or later.
            dos.expect_steady(lambda screen: "Kernel test pop-up" not in screen, duration=3.0)
            dos.type_text("a")
            screen = dos.wait_for(lambda s: REPORT.search("\n".join(s.lines())) is not None,
                                  what="the fixture's report")
            key, pending, countdown, tone, bits = REPORT.search("\n".join(screen.lines())).groups()
            self.assertEqual(int(key) & 0xFF, ord("a"), "the hot key never reached the program")
            self.assertEqual((pending, countdown), ("0", "0"), "the request is gone")
            self.assertEqual(tone, "1", "the tone sounds for two ticks, seen on one user tick")
            self.assertEqual(bits, "1", "the speaker bits are back as before the tone: the gate alone")
            dos.expect_steady(lambda screen: "Kernel test pop-up" not in screen, duration=1.0)
            dos.chord(ALT_F1)   # with InDOS clear the next request is served at once
            dos.wait_for("Kernel test pop-up 1")
            dos.type_text("q")
            dos.wait_for("Kernel test pop-up done, key 4209")
            dos.wait_for("LAPSE done", timeout=15)


if __name__ == "__main__":
    run_tests()
