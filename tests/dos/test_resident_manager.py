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
            # The PSP's first 96 bytes stay, the kernel over the PSP's tail, and one memory block
            # header: the environment is given back when going resident.
            kept = before - while_resident
            print(f"\nresident: kernel {kernel} bytes, {kept} bytes of memory in all")
            self.assertEqual(kept, 0x60 + kernel + 16, "only the PSP's head and the kernel stay")
            if not ems:
                self.assertTrue(dos.file("KERNT1.$$$").exists(), "the image lies in swap file 1")

            for n, key, code in ((1, "a", 7777), (2, "b", 12386)):
                dos.chord(ALT_F1)
                dos.wait_for(f"Kernel test pop-up {n} {'EMS' if ems else 'disk'} COM1 IER 0 - press a key")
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



if __name__ == "__main__":
    run_tests()
