"""The resident kernel's choice of a safe moment, and what it guards while a pop-up runs:
fixtures provoke the states DOSBox's own DOS never shows."""

import unittest

from harness import DosSession, run_tests

ALT_F1 = ["Alt_L", "F1"]


class SafeMomentTest(unittest.TestCase):
    """The pop-up starts only when DOS may be entered; fixtures provoke what DOSBox never does."""

    def session(self, *commands, before=()):
        """Runs the commands after installing the test copy, and before= ahead of it."""
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "KERNTEST.EXE")
        dos.copy_in(dos.build / "SAFETY.EXE")
        dos.copy_in(dos.build / "FILLMEM.EXE")
        dos.start([*before, "KERNTEST.EXE", *commands])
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
        dos = self.session("SAFETY CALL13", before=["SAFETY HOOK13"])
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

    def test_serial_interrupts_enabled_later_are_silenced_during_a_pop_up(self):
        dos = self.session("SAFETY SERIAL")
        dos.wait_for("SAFETY serial on")
        dos.chord(ALT_F1)
        dos.wait_for("Kernel test pop-up 1 EMS COM1 IER 0")
        dos.type_text("q")
        dos.wait_for("SAFETY COM1 IER 5", timeout=15)   # on again after the pop-up

    def test_serial_interrupts_on_at_going_resident_stay_on(self):
        dos = self.session("SAFETY SERIAL", before=["SAFETY SERIALON"])
        dos.wait_for("SAFETY serial on")
        dos.chord(ALT_F1)
        dos.wait_for("Kernel test pop-up 1 EMS COM1 IER 5")
        dos.type_text("q")
        dos.wait_for("SAFETY COM1 IER 5", timeout=15)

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
