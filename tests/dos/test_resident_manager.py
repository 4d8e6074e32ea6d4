"""The resident manager in real DOS: going resident with EMS or disk swapping, pop-ups over a
program that owns all free memory, unloading with nothing left behind."""

import re
import unittest

from harness import DosSession, run_tests

ALT_F1 = ["Alt_L", "F1"]


def owned_bytes(dos):
    """Waits for the memory fixture's first line and returns how many bytes it owns."""
    dos.wait_for("FILLMEM owns")
    screen = dos.screen()
    col, row = screen.find("FILLMEM owns")
    return int(re.search(r"owns (\d+) bytes", screen.text(row)).group(1))


class ResidentManagerTest(unittest.TestCase):
    def check_medium(self, ems):
        with DosSession(ems=ems) as dos:
            dos.copy_in(dos.build / "KERNTEST.EXE")
            dos.copy_in(dos.build / "FILLMEM.EXE")
            dos.start(["cls", "FILLMEM.EXE", "cls", "KERNTEST.EXE", "FILLMEM.EXE",
                       "cls", "KERNTEST.EXE /U", "FILLMEM.EXE"])
            before = owned_bytes(dos)
            dos.press("Escape")

            dos.wait_for("KERNTEST going resident")
            while_resident = owned_bytes(dos)
            screen = dos.screen()
            kernel = int(re.search(r"kernel (\d+) bytes", screen.text(screen.find("KERNTEST going")[1])).group(1))
            # The PSP and the kernel stay, and the environment block with its memory block
            # header, which the copy frees when it unloads.
            kept = before - while_resident
            print(f"\nresident: kernel {kernel} bytes, {kept} bytes of memory in all")
            self.assertGreaterEqual(kept, kernel + 256)
            self.assertLessEqual(kept, kernel + 256 + 16 + 512, "only PSP, kernel and environment stay")
            if not ems:
                self.assertTrue(dos.file("KERNT1.$$$").exists(), "the image lies in swap file 1")

            for n, key, code in ((1, "a", 7777), (2, "b", 12386)):
                dos.chord(ALT_F1)
                dos.wait_for(f"Kernel test pop-up {n} {'EMS' if ems else 'disk'} - press a key")
                dos.type_text("q")
                dos.wait_for("Kernel test pop-up done, key 4209")
                dos.type_text(key)
                dos.wait_for(f"Memory intact after key {code}")
            if not ems:
                self.assertFalse(dos.file("KERNT2.$$$").exists(), "after an exchange only swap file 1 exists")
            dos.press("Escape")
            # Each run of the fixture rewrites its result file: wait for this run's.
            dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 3 changed 0")

            dos.wait_for("KERNTEST unload result 1")
            after = owned_bytes(dos)
            self.assertEqual(after, before, "unloading gives back every byte")
            dos.chord(ALT_F1)
            dos.wait_for("Memory intact after key 26624")  # Alt+F1 reaches the program again
            dos.press("Escape")
            dos.wait_done()
            self.assertFalse(dos.file("KERNT1.$$$").exists(), "the swap files are gone")

    def test_swaps_to_ems(self):
        self.check_medium(ems=True)

    def test_swaps_to_disk_without_ems(self):
        self.check_medium(ems=False)

    def test_ending_inside_the_pop_up_unloads_the_copy(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "KERNTEST.EXE")
            dos.start(["KERNTEST.EXE"])
            dos.wait_done()
            dos.chord(ALT_F1)
            dos.wait_for("Kernel test pop-up 1")
            dos.type_text("x")
            dos.wait_for("Kernel test pop-up done")
            dos.type_text("cls\rKERNTEST /U\r")
            dos.wait_for("KERNTEST not loaded")



class SafeMomentTest(unittest.TestCase):
    """The pop-up starts only when DOS may be entered; fixtures provoke what DOSBox never does."""

    def session(self, *commands):
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "KERNTEST.EXE")
        dos.copy_in(dos.build / "SAFETY.EXE")
        dos.copy_in(dos.build / "FILLMEM.EXE")
        dos.start(["KERNTEST.EXE", *commands])
        return dos

    def pop_up_and_close(self, dos, n=1):
        dos.wait_for(f"Kernel test pop-up {n}")
        dos.type_text("q")
        dos.wait_for("Kernel test pop-up done, key 4209")

    def test_timer_path_pops_up_over_a_busy_program(self):
        dos = self.session("SAFETY BUSY")
        dos.wait_for("SAFETY busy")
        dos.chord(ALT_F1)
        self.pop_up_and_close(dos)
        dos.wait_for("SAFETY done")

    def test_waits_while_dos_is_busy(self):
        dos = self.session("SAFETY INDOS")
        dos.wait_for("SAFETY InDOS set")
        dos.chord(ALT_F1)
        dos.expect_steady(lambda screen: "Kernel test pop-up" not in screen, duration=1.0)
        dos.wait_for("SAFETY InDOS cleared")
        self.pop_up_and_close(dos)

    def test_waits_while_dos_handles_a_critical_error(self):
        dos = self.session("SAFETY CRITERR")
        dos.wait_for("SAFETY critical error set")
        dos.chord(ALT_F1)
        dos.expect_steady(lambda screen: "Kernel test pop-up" not in screen, duration=1.0)
        dos.wait_for("SAFETY critical error cleared")
        self.pop_up_and_close(dos)

    def test_a_request_lapses_while_a_disk_service_runs_too_long(self):
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "KERNTEST.EXE")
        dos.copy_in(dos.build / "SAFETY.EXE")
        dos.start(["SAFETY HOOK13", "KERNTEST.EXE", "SAFETY CALL13"])
        dos.wait_for("SAFETY slow disk call")
        dos.chord(ALT_F1)   # waits 36 ticks that all find the disk busy, then lapses
        dos.wait_for("SAFETY slow disk call done", timeout=15)
        dos.expect_steady(lambda screen: "Kernel test pop-up" not in screen, duration=1.0)
        dos.wait_for("SAFETY done")
        dos.chord(ALT_F1)
        self.pop_up_and_close(dos)

    def test_idle_path_pops_up_while_dos_waits_for_the_console(self):
        dos = self.session("SAFETY IDLE")
        dos.wait_for("SAFETY idle")
        dos.chord(ALT_F1)
        self.pop_up_and_close(dos)
        dos.wait_for("SAFETY done")

    def test_a_later_keyboard_hook_blocks_unloading(self):
        dos = self.session("SAFETY HOOK9", "KERNTEST.EXE /U")
        dos.wait_for("KERNTEST unload result 0")
        dos.wait_done()
        dos.chord(ALT_F1)
        self.pop_up_and_close(dos)

    def test_keys_during_a_pop_up(self):
        dos = self.session("FILLMEM.EXE")
        dos.wait_for("FILLMEM owns")
        # With another shift key added it is not the hot key: the program gets it.
        dos.chord(["Alt_L", "Shift_L", "F1"])
        dos.wait_for("Memory intact after key 26624")
        dos.chord(ALT_F1)
        dos.wait_for("Kernel test pop-up 1")
        dos.chord(ALT_F1)        # swallowed: the pop-up never sees it
        dos.chord(["Control_L", "c"])
        dos.wait_for("Kernel test pop-up done, key 11779")   # Ctrl-C is just a key here
        dos.chord(ALT_F1)
        dos.wait_for("Kernel test pop-up 2")
        dos.chord(["Control_L", "Pause"])
        dos.type_text("q")
        dos.wait_for("Kernel test pop-up done, key 4209")
        dos.type_text("a")
        dos.wait_for("Memory intact after key 7777")
        dos.press("Escape")
        dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 3 changed 0")


if __name__ == "__main__":
    run_tests()
