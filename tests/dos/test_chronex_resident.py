"""Chronex itself in DOSBox: installing, the first pop-up and its files, the menu's guards,
putting the screen back, a second install, and unloading with nothing left behind."""

import datetime
import re
import struct
import time
import unittest

from harness import DosSession, exit_code_lines, run_tests, tool

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
# What stays in memory while resident: the PSP up to the kernel, the kernel over its tail and
# one memory block header (the environment is given back); the cap with the multiplex
# interface and the interrupt-sharing headers.
RESIDENT_BUDGET = 4352


def day_number(date):
    """Days since 1 January 1600."""
    return (date - datetime.date(1600, 1, 1)).days


def owned_bytes(dos):
    dos.wait_for("FILLMEM owns")
    screen = dos.screen()
    return int(re.search(r"owns (\d+) bytes", screen.text(screen.find("FILLMEM owns")[1])).group(1))


class ChronexResidentTest(unittest.TestCase):
    def start(self, commands, ems=True):
        dos = DosSession(ems=ems)
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.copy_in(dos.build / "FILLMEM.EXE")
        dos.copy_in(dos.build / "SAFETY.EXE")
        dos.copy_in(tool("SETROWS"))
        dos.start(commands)
        return dos

    def install(self, dos):
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        self.assertFalse(dos.file("CLIENT.TBR").exists(), "installing creates no data file")
        dos.press("Return")

    def pop_up(self, dos):
        dos.chord(HOT_KEY)
        return dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)

    def test_first_pop_up_creates_the_files_and_quit_restores_the_screen(self):
        dos = self.start(["CHRONEX.EXE", "echo marker line"])
        self.install(dos)
        before = dos.wait_for("marker line")
        dos.wait_done()
        before = dos.wait_stable()
        screen = self.pop_up(dos)
        self.assertIn("None", screen.text(6))
        self.assertIn("Time stopped", screen.text(11))

        self.assertEqual(dos.read_file("CLIENT.TBP"), b"", "the client-name file starts empty")
        status = dos.read_file("CLIENT.TBR")
        self.assertEqual(len(status), 39)
        hot_key, length = struct.unpack_from("<HB", status, 0)
        event_time, event_date, running, reserved = struct.unpack_from("<iiBH", status, 28)
        self.assertEqual(hot_key, 0x0A14)
        self.assertEqual(status[3:3 + length], b"None")
        self.assertEqual(running, 0)
        self.assertEqual(reserved, 0)
        now = datetime.datetime.now()
        self.assertIn(event_date, (day_number(now.date()), day_number(now.date()) - 1))
        seconds = now.hour * 3600 + now.minute * 60 + now.second
        self.assertLess(abs(seconds - event_time) % 86400, 120)

        dos.type_text("e")
        dos.wait_for_message_box("Client None is not current")
        dos.press("Return")
        dos.type_text("p")
        dos.wait_for_message_box("No client was selected, use S(tart)")
        dos.press("Return")
        dos.type_text("d")
        dos.wait_for_message_box("No client to delete")
        dos.press("Return")
        dos.type_text("m")
        dos.wait_for(lambda s: "Modify a Client's Time" in s)
        dos.press("Escape")
        self.pop_up_shown = dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
        dos.type_text("q")
        after = dos.wait_for(lambda s: MENU not in s)
        after = dos.wait_stable()
        self.assertTrue(after.same_as(before), "Q puts the screen back exactly\n" + after.dump())

    def test_second_install_and_unload_leave_nothing_behind(self):
        dos = self.start(["FILLMEM.EXE", "cls", "CHRONEX.EXE", "FILLMEM.EXE", "cls",
                          *exit_code_lines("CHRONEX.EXE", "SECOND.TXT"), "cls", "CHRONEX.EXE /U", "FILLMEM.EXE"])
        before = owned_bytes(dos)
        pages = re.search(r"EMS free pages (\d+)", "\n".join(dos.screen().lines()))
        self.assertIsNotNone(pages)
        dos.press("Escape")
        self.install(dos)
        dos.wait_for("C:\\>FILLMEM.EXE")
        resident = before - owned_bytes(dos)
        print(f"\nChronex resident: {resident} bytes")
        self.assertLessEqual(resident, RESIDENT_BUDGET, "the resident part grew past its budget")
        dos.press("Escape")
        dos.wait_for_message_box("Chronex already installed")
        dos.press("Return")
        self.assertEqual(dos.read_exit_code("SECOND.TXT"), 1)
        dos.wait_for_message_box("Chronex successfully unloaded")
        dos.press("Return")
        self.assertEqual(owned_bytes(dos), before, "unloading gives back every byte")
        self.assertIn(f"EMS free pages {pages.group(1)}", "\n".join(dos.screen().lines()),
                      "and every EMS page")
        dos.chord(HOT_KEY)
        dos.wait_for("Memory intact after key 5120")   # Alt+T reaches the program again
        dos.press("Escape")

    def test_pops_up_over_a_program_and_leaves_its_memory_alone(self):
        for ems in (True, False):
            with self.subTest(ems=ems):
                dos = self.start(["CHRONEX.EXE", "FILLMEM.EXE"], ems=ems)
                self.install(dos)
                owned_bytes(dos)
                self.pop_up(dos)
                dos.type_text("q")
                dos.wait_for(lambda s: MENU not in s)
                dos.type_text("a")
                dos.wait_for("Memory intact after key 7777")
                # PSP, DTA, Ctrl-Break state and every vector are the program's own again.
                dos.wait_for("Context intact after key 7777")
                if not ems:
                    self.assertTrue(dos.file("CHRONEX1.$$$").exists())
                    self.assertFalse(dos.file("CHRONEX2.$$$").exists())
                else:
                    self.assertFalse(dos.file("CHRONEX1.$$$").exists(), "with EMS no swap file exists")
                dos.press("Escape")
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")

    def test_pops_up_over_a_program_busy_in_a_loop(self):
        dos = self.start(["CHRONEX.EXE", "SAFETY BUSY"])
        self.install(dos)
        dos.wait_for("SAFETY busy")
        self.pop_up(dos)                   # through the timer: the program never asks for a key
        dos.type_text("q")
        dos.wait_for("SAFETY done", timeout=20)

    def test_the_mouse_chooses_menu_items_and_closes_boxes(self):
        dos = self.start(["CHRONEX.EXE"])
        self.install(dos)
        dos.wait_done()
        self.pop_up(dos)
        dos.click(10, 1)                   # E(nd)
        box = dos.wait_for_message_box("Client None is not current")
        col, row = box.find("Ok")
        dos.click(col, row)
        dos.wait_for(lambda s: "Client None is not current" not in s and "Current Client" in s)
        dos.click(66, 1)                   # Q(uit)
        dos.wait_for(lambda s: MENU not in s)

    def test_without_its_swap_file_the_hot_key_only_beeps(self):
        dos = self.start(["CHRONEX.EXE", "FILLMEM.EXE"], ems=False)
        self.install(dos)
        owned_bytes(dos)
        dos.file("CHRONEX1.$$$").unlink()
        dos.chord(HOT_KEY)
        dos.expect_steady(lambda s: MENU not in s, duration=1.5)
        dos.type_text("a")
        dos.wait_for("Memory intact after key 7777")
        dos.press("Escape")

    def test_over_graphics_it_only_beeps_and_leaves_every_pixel(self):
        dos = self.start(["CHRONEX.EXE", "SAFETY GRAPH"])
        self.install(dos)
        time.sleep(1.0)
        dos.chord(HOT_KEY)
        time.sleep(1.0)
        dos.press("Escape")
        dos.wait_for("SAFETY graphics pixels changed 0")
        self.assertFalse(dos.file("CLIENT.TBR").exists(), "nothing else is done")

    def test_a_fifty_row_screen_is_saved_and_restored_whole(self):
        dos = self.start(["CHRONEX.EXE", "SETROWS.COM 50", "dir"])
        self.install(dos)
        dos.wait_done()
        before = dos.wait_stable()
        self.assertEqual(len(before.lines()), 50)
        screen = self.pop_up(dos)
        self.assertEqual(screen.text(1).rstrip(), MENU)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)
        self.assertTrue(dos.wait_stable().same_as(before))

    def test_a_later_keyboard_hook_keeps_it_resident(self):
        dos = self.start(["CHRONEX.EXE", "SAFETY HOOK9", "CHRONEX.EXE /U"])
        self.install(dos)
        dos.wait_for_message_box("Unable to unload Chronex")
        dos.press("Return")
        dos.wait_done()
        self.pop_up(dos)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)

    def test_ending_inside_a_pop_up_unloads_and_resumes_the_program(self):
        # Chronex's own directory is gone by the time of the pop-up: it cannot become current,
        # and the pop-up says so and ends the program inside itself.
        dos = self.start(["md \\tools", "copy CHRONEX.EXE \\tools", "cd \\tools", "CHRONEX.EXE", "cd \\",
                          "del \\tools\\chronex.exe", "rd \\tools", "FILLMEM.EXE", "cls", "CHRONEX.EXE /U"])
        self.install(dos)
        owned_bytes(dos)
        dos.chord(HOT_KEY)
        dos.wait_for_message_box("Can't switch to Chronex's directory, error: 3")
        dos.press("Return")
        time.sleep(1.5)
        dos.type_text("a")
        dos.wait_for("Memory intact after key 7777")
        dos.press("Escape")
        dos.wait_for_message_box("Chronex not loaded, so it cannot be unloaded")
        dos.press("Return")


if __name__ == "__main__":
    run_tests()
