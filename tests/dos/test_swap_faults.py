"""Swap faults in DOSBox: the hot key before the copy is resident, swap files that cannot be
replaced or written, and a failed install. None of them may stop the PC or touch the memory of
the program that was interrupted.

DOSBox keeps no file attributes: a host file made immutable (chattr +i, as root) stands in for
a read-only, undeletable one. Where the file system refuses the flag the case is skipped."""

import re
import subprocess
import unittest

from harness import DosSession, exit_code_lines, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
FATAL = "Fatal error swapping"


def no_pop_up(screen):
    return MENU not in screen and FATAL not in screen


class SwapFaultTest(unittest.TestCase):
    def start(self, commands, ems=False, before=None):
        dos = DosSession(ems=ems)
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.copy_in(dos.build / "FILLMEM.EXE")
        if before:
            before(dos)
        dos.start(commands)
        return dos

    def immutable(self, path):
        """Makes the host file immutable until the test ends; skips where that cannot be done."""
        result = subprocess.run(["chattr", "+i", str(path)], capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest(f"chattr +i refused here: {result.stderr.strip()}")
        # Runs before the session's own clean-up, which must be able to remove the folder.
        self.addCleanup(self.mutable, path)

    @staticmethod
    def mutable(path):
        subprocess.run(["chattr", "-i", str(path)], capture_output=True)

    def install(self, dos):
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")
        dos.wait_for("FILLMEM owns")

    def refused(self, dos, key, code):
        """The hot key beeps and nothing else: the program below gets its next key untouched."""
        dos.chord(HOT_KEY)
        # "Swapping in..." may show while the refused exchange runs, but not after it.
        dos.expect_steady(no_pop_up, duration=1.5)
        self.assertNotIn("Swapping", dos.wait_stable())
        dos.type_text(key)
        dos.wait_for(f"Memory intact after key {code}")

    def pops_up(self, dos, key, code):
        dos.chord(HOT_KEY)
        dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)
        dos.type_text(key)
        dos.wait_for(f"Memory intact after key {code}")
        self.assertNotIn(FATAL, dos.screen())

    def test_the_hot_key_during_the_announcement_is_never_acted_on(self):
        dos = self.start(["CHRONEX.EXE", "FILLMEM.EXE"])
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        for _ in range(3):
            dos.chord(HOT_KEY)
            dos.expect_steady(lambda s: "Swapping" not in s and MENU not in s, duration=0.7)
        dos.press("Return")
        dos.wait_for("FILLMEM owns")
        self.pops_up(dos, "a", 7777)
        lines = "\n".join(dos.screen().lines())
        self.assertEqual(re.findall(r"Memory intact after key (\d+)", lines), ["7777"],
                         "nothing was typed into the program but the one key")
        dos.press("Escape")
        dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")

    def test_a_swap_file_two_left_over_at_install(self):
        # Removed when it can be; when it cannot, the hot key only beeps until it can.
        for locked in (False, True):
            with self.subTest(locked=locked):
                def stale(dos):
                    path = dos.write_file("CHRONEX2.$$$", b"\x55" * 4096)
                    if locked:
                        self.immutable(path)
                dos = self.start(["CHRONEX.EXE", "FILLMEM.EXE"], before=stale)
                self.install(dos)
                keys = [("c", 11875)]
                if locked:
                    self.refused(dos, "a", 7777)
                    self.refused(dos, "b", 12386)
                    self.mutable(dos.file("CHRONEX2.$$$"))
                    keys = [("a", 7777), ("b", 12386)] + keys
                else:
                    self.assertFalse(dos.file("CHRONEX2.$$$").exists(), "a left-over swap file 2 goes at install")
                self.pops_up(dos, *keys[-1])
                self.assertFalse(dos.file("CHRONEX2.$$$").exists(), "after the exchange only swap file 1 exists")
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == f"intact {len(keys) + 1} changed 0".encode())
                dos.stop()

    def test_a_swap_file_one_that_cannot_be_changed(self):
        dos = self.start(["CHRONEX.EXE", "FILLMEM.EXE"])
        self.install(dos)
        swap1 = dos.file("CHRONEX1.$$$")
        image = swap1.read_bytes()
        # Before a pop-up: the exchange cannot write back over it later, so it does not start.
        self.immutable(swap1)
        self.refused(dos, "a", 7777)
        self.assertFalse(dos.file("CHRONEX2.$$$").exists(), "the refused exchange takes its swap file 2 away")
        self.mutable(swap1)
        self.pops_up(dos, "b", 12386)
        self.assertEqual(len(swap1.read_bytes()), len(image), "swap-out writes over swap file 1 in place")

        # During a pop-up: Chronex's image cannot be saved, the program below still gets its
        # memory back, and the copy is switched off: its hot key reaches the program.
        dos.chord(HOT_KEY)
        dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
        self.immutable(swap1)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s and "Swapping" not in s)
        dos.type_text("c")
        dos.wait_for("Memory intact after key 11875")
        dos.chord(HOT_KEY)
        dos.wait_for("Memory intact after key 5120")
        self.assertNotIn(FATAL, dos.screen())
        self.assertFalse(dos.file("CHRONEX2.$$$").exists())
        dos.press("Escape")
        dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 5 changed 0")

    def test_a_vector_table_chronex_did_not_write_is_refused_until_it_is_back(self):
        # TABLEBAD changes one vector of the image's table on the medium, and run again puts
        # it back. The kernel cannot tell what the image's vectors should be, so the copy stays
        # refused, the program below untouched, until the table it wrote is there again.
        for ems in (True, False):
            with self.subTest(ems=ems):
                dos = self.start(["CHRONEX.EXE", "cls", "FILLMEM.EXE", "TABLEBAD.EXE", "cls", "FILLMEM.EXE",
                                  "TABLEBAD.EXE", "cls", "FILLMEM.EXE"], ems=ems,
                                 before=lambda d: d.copy_in(d.build / "TABLEBAD.EXE"))
                self.install(dos)
                self.pops_up(dos, "a", 7777)   # the table the last swap-out wrote
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")
                dos.wait_for(lambda s: "FILLMEM owns" in s and "Memory intact" not in s)
                self.refused(dos, "a", 7777)
                self.refused(dos, "b", 12386)
                self.assertFalse(dos.file("CHRONEX2.$$$").exists(), "the refused exchange leaves no swap file 2")
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 3 changed 0")
                dos.wait_for(lambda s: "FILLMEM owns" in s and "Memory intact" not in s)
                self.pops_up(dos, "c", 11875)
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")
                dos.stop()

    def test_a_failed_install_leaves_no_hooks(self):
        # Swap file 1 cannot be created: the install ends and takes its hooks with it.
        dos = self.start([*exit_code_lines("CHRONEX.EXE"), "FILLMEM.EXE"],
                         before=lambda d: self.immutable(d.write_file("CHRONEX1.$$$", b"")))
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")
        dos.wait_for("Error attempting to swap memory - program aborting")
        self.assertEqual(dos.read_exit_code(), 1)
        dos.wait_for("FILLMEM owns")
        self.assertFalse(dos.file("CHRONEX2.$$$").exists())
        dos.chord(HOT_KEY)
        dos.wait_for("Memory intact after key 5120")   # no copy left to take the hot key
        dos.press("Escape")


if __name__ == "__main__":
    run_tests()
