"""Unloading when the resident copy cannot unload itself, or must not: while a pop-up of it
runs, its remote entry refuses and /U says so. A copy whose swap file is gone is
still removed by /U with every byte given back, and a program that ends inside its pop-up
while a later program holds one of its vectors is switched off for good, stays registered,
and passes its hot key on, while the interrupted program goes on untouched."""

import contextlib
import re
import unittest

from harness import DosSession, exit_code_lines, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
ALT_F1 = ["Alt_L", "F1"]


def owned_bytes(dos):
    """Waits for the memory fixture's first line and returns how many bytes it owns."""
    dos.wait_for("FILLMEM owns")
    screen = dos.screen()
    return int(re.search(r"owns (\d+) bytes", screen.text(screen.find("FILLMEM owns")[1])).group(1))


@contextlib.contextmanager
def session(commands, ems):
    with DosSession(ems=ems) as dos:
        for program in ("CHRONEX.EXE", "KERNTEST.EXE", "FILLMEM.EXE", "SAFETY.EXE", "BUSYCALL.EXE"):
            dos.copy_in(dos.build / program)
        dos.start(commands)
        yield dos


class UnloadFaultsTest(unittest.TestCase):

    def test_the_remote_entry_refuses_while_a_pop_up_runs(self):
        # BUSYCALL marks the copy's pop-up as running and calls the entry /U calls; the mark
        # stays for the /U after it, and BUSYCALL CLEAR takes it away.
        with session(["CHRONEX.EXE", "BUSYCALL.EXE", "CHRONEX.EXE /U", "BUSYCALL.EXE CLEAR",
                      "CHRONEX.EXE /U"], ems=True) as dos:
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_for("BUSYCALL result 0 registered 1")
            dos.wait_for_message_box("Chronex is busy: try again")
            dos.press("Return")
            dos.wait_for("BUSYCALL cleared")
            dos.wait_for_message_box("Chronex successfully unloaded")
            dos.press("Return")
            dos.wait_done()

    def test_u_removes_a_copy_whose_swap_file_is_gone(self):
        with session(["FILLMEM.EXE", "cls", "CHRONEX.EXE", "FILLMEM.EXE", "cls",
                      "CHRONEX.EXE /U", "FILLMEM.EXE"], ems=False) as dos:
            before = owned_bytes(dos)
            dos.press("Escape")
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            owned_bytes(dos)
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

            dos.file("CHRONEX1.$$$").unlink()      # the image is lost between two pop-ups
            dos.chord(HOT_KEY)                     # only beeps
            dos.expect_steady(lambda s: MENU not in s, duration=1.5)
            dos.type_text("a")
            dos.wait_for("Memory intact after key 7777")
            dos.press("Escape")

            dos.wait_for_message_box("Chronex successfully unloaded")
            dos.press("Return")
            self.assertEqual(owned_bytes(dos), before, "removing the copy gives back every byte")
            self.assertFalse(dos.file("CHRONEX1.$$$").exists())
            self.assertFalse(dos.file("CHRONEX2.$$$").exists())
            dos.chord(HOT_KEY)
            dos.wait_for("Memory intact after key 5120")   # the hot key reaches the program
            dos.press("Escape")
            dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")

    def test_ending_inside_a_pop_up_that_cannot_unload_switches_the_copy_off(self):
        for ems in (True, False):
            with self.subTest(ems=ems), session(["KERNTEST.EXE", "SAFETY HOOK9", "FILLMEM.EXE", "cls",
                                                 *exit_code_lines("KERNTEST.EXE", "SECOND.TXT"),
                                                 "KERNTEST.EXE /U"], ems=ems) as dos:
                dos.wait_for("SAFETY hooked int 09h")
                owned_bytes(dos)
                dos.chord(ALT_F1)
                dos.wait_for("Kernel test pop-up 1")
                dos.type_text("x")                 # the program ends inside its pop-up
                dos.wait_for("Kernel test pop-up done")
                dos.type_text("a")
                dos.wait_for("Memory intact after key 7777")
                dos.wait_for("Context intact after key 7777")
                # Switched off: the hot key now goes to the program and no pop-up starts.
                dos.chord(ALT_F1)
                dos.wait_for("Memory intact after key 26624")
                self.assertNotIn("Kernel test pop-up 2", dos.screen())
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 3 changed 0")

                dos.wait_for("KERNTEST unload result 0")   # the later hook still stands in front
                self.assertEqual(dos.read_exit_code("SECOND.TXT"), 1, "still registered: a second copy is refused")
                self.assertIn("KERNTEST already installed", dos.screen())
                dos.wait_done()
                if not ems:
                    self.assertTrue(dos.file("KERNT1.$$$").exists(), "the switched-off copy keeps its image")


if __name__ == "__main__":
    run_tests()
