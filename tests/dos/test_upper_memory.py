"""The resident part in upper memory: with upper blocks from DOS nothing of Chronex stays in
conventional memory, pop-ups leave a program that owns all free memory intact, /S names the
place and /U gives the block back, the memory chain as before; without upper memory, with
/LOW or with no upper block large enough it stays low; an odd allocation strategy and link
state are put back exactly."""

import re
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
PROGRAMS = ("CHRONEX.EXE", "AMISLIST.EXE", "FILLMEM.EXE")
UPPER_LINE = re.compile(r"Chronex is resident, hot key <Alt><LtShift><T>, (\d+) bytes in upper memory at ([0-9A-F]{4})h")
LOW_LINE = re.compile(r"Chronex is resident, hot key <Alt><LtShift><T>, (\d+) bytes in memory")


def text(dos, name):
    return dos.read_file(name).decode("cp437").splitlines()


def low_part(chain):
    """The memory chain's blocks below 640 KB."""
    return [line for line in chain if int(line.split()[1], 16) < 0x9FFF]


def owned_bytes(dos):
    dos.wait_for("FILLMEM owns")
    screen = dos.screen()
    return int(re.search(r"owns (\d+) bytes", screen.text(screen.find("FILLMEM owns")[1])).group(1))


class UpperMemoryTest(unittest.TestCase):
    def session(self, commands, umb):
        dos = DosSession(umb=umb)
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        for program in PROGRAMS:
            dos.copy_in(dos.build / program)
        dos.start(commands)
        return dos

    def install(self, dos):
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")

    def unload(self, dos):
        dos.wait_for_message_box("Chronex successfully unloaded")
        dos.press("Return")

    def test_in_upper_memory_nothing_stays_low(self):
        dos = self.session(["AMISLIST /M > M0.TXT", "AMISLIST /S > S0.TXT", "FILLMEM.EXE", "cls", "CHRONEX.EXE",
                            "AMISLIST /M > M1.TXT", "AMISLIST /S > S1.TXT", "CHRONEX /S > ST.TXT", "FILLMEM.EXE",
                            "cls", "CHRONEX.EXE /U", "AMISLIST /M > M2.TXT"], umb=True)
        before = owned_bytes(dos)
        dos.press("Escape")
        self.install(dos)
        self.assertEqual(owned_bytes(dos), before, "no byte of conventional memory is kept")
        for key, code in (("a", 7777), ("b", 12386)):
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)
            dos.type_text(key)
            dos.wait_for(f"Memory intact after key {code}")
        dos.press("Escape")
        dos.wait_file("FILLMEM.TXT", lambda d: re.fullmatch(rb"intact \d+ changed 0", d.strip()) is not None)
        self.unload(dos)
        dos.wait_done()

        m0, m1 = text(dos, "M0.TXT"), text(dos, "M1.TXT")
        self.assertEqual(low_part(m1), low_part(m0), "the low memory chain is as without Chronex")
        upper = [line for line in m1 if line.endswith("CHRONEX")]
        self.assertEqual(len(upper), 1, m1)
        block = int(upper[0].split()[1], 16)
        self.assertGreaterEqual(block, 0xA000)
        self.assertIn(f"owner {block + 1:04X}", upper[0], "the block owns itself")
        status = UPPER_LINE.fullmatch(text(dos, "ST.TXT")[0])
        self.assertIsNotNone(status, text(dos, "ST.TXT"))
        self.assertEqual(int(status.group(2), 16), block + 1)
        self.assertLessEqual(int(status.group(1)) + 16, 4352, "within the cap")
        self.assertEqual(text(dos, "S1.TXT"), text(dos, "S0.TXT"), "strategy and link state as found")
        self.assertEqual(text(dos, "M2.TXT"), m0, "/U gives the upper block back")

    def test_it_stays_low_without_upper_memory_and_with_low(self):
        for umb, command in ((False, "CHRONEX.EXE"), (True, "CHRONEX.EXE /LOW")):
            with self.subTest(umb=umb, command=command):
                dos = self.session(["AMISLIST /M > M0.TXT", command, "AMISLIST /M > M1.TXT",
                                    "CHRONEX /S > ST.TXT", "CHRONEX.EXE /U", "AMISLIST /M > M2.TXT"], umb=umb)
                self.install(dos)
                self.unload(dos)
                dos.wait_done()
                m1 = text(dos, "M1.TXT")
                chronex = [line for line in m1 if line.endswith("CHRONEX")]
                self.assertEqual(len(chronex), 1, m1)
                self.assertLess(int(chronex[0].split()[1], 16), 0xA000, "the resident part stays low")
                self.assertIsNotNone(LOW_LINE.fullmatch(text(dos, "ST.TXT")[0]), text(dos, "ST.TXT"))
                self.assertEqual(text(dos, "M2.TXT"), text(dos, "M0.TXT"))

    def test_with_no_upper_block_large_enough_it_stays_low_and_says_so(self):
        dos = self.session(["AMISLIST /FILLUMB > F.TXT", "AMISLIST /M > M0.TXT", "CHRONEX.EXE",
                            "AMISLIST /M > M1.TXT", "CHRONEX.EXE /U", "AMISLIST /M > M2.TXT"], umb=True)
        dos.wait_for_message_box("No upper memory block large enough: Chronex stays in low memory")
        dos.press("Return")
        self.install(dos)
        self.unload(dos)
        dos.wait_done()
        self.assertRegex(text(dos, "F.TXT")[0], r"^upper memory taken at [0-9A-F]{4}$")
        chronex = [line for line in text(dos, "M1.TXT") if line.endswith("CHRONEX")]
        self.assertEqual(len(chronex), 1)
        self.assertLess(int(chronex[0].split()[1], 16), 0xA000)
        self.assertEqual(text(dos, "M2.TXT"), text(dos, "M0.TXT"))

    def test_an_odd_strategy_and_link_state_are_put_back(self):
        dos = self.session(["AMISLIST /ODD > S0.TXT", "CHRONEX.EXE", "AMISLIST /S > S1.TXT", "AMISLIST /M > M1.TXT",
                            "CHRONEX.EXE /U", "AMISLIST /S > S2.TXT"], umb=True)
        self.install(dos)
        self.unload(dos)
        dos.wait_done()
        self.assertEqual(text(dos, "S0.TXT"), ["strategy 0001 link 01"])
        self.assertEqual(text(dos, "S1.TXT"), text(dos, "S0.TXT"))
        self.assertEqual(text(dos, "S2.TXT"), text(dos, "S0.TXT"))
        upper = [line for line in text(dos, "M1.TXT") if line.endswith("CHRONEX")]
        self.assertGreaterEqual(int(upper[0].split()[1], 16), 0xA000, "it still went into upper memory")


if __name__ == "__main__":
    run_tests()
