"""What install and the pop-up check before they trust the outside world: a stored hot key that
could not be pressed as intended, an option longer than a screen line, and a program that
shows a text page the menu would not be seen on."""

import struct
import time
import unittest

from harness import DosSession, exit_code_lines, run_tests, tool

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
DEFAULT_KEY = ["Alt_L", "Shift_L", "t"]


def status_record(hot_key):
    """A stopped client Acme, with a reserved word the program never interprets."""
    name = b"Acme".ljust(25, b"\0")
    return struct.pack("<HB25siiBH", hot_key, 4, name, 9 * 3600, 155948, 0, 0xBEEF)


def menu_shown(screen):
    return screen.text(1).rstrip() == MENU


class StoredHotKey(unittest.TestCase):
    def test_a_key_without_shift_falls_back_and_h_starts_from_the_key_in_force(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            stored = status_record(0x0014)   # every typed "t" would pop up
            dos.write_file("CLIENT.TBR", stored)
            dos.start(["CHRONEX.EXE"])

            dos.wait_for_message_box("Stored hot key not usable, using <Alt><LtShift><T>")
            self.assertEqual(dos.read_file("CLIENT.TBR"), struct.pack("<H", 0x0A14) + stored[2:])
            dos.press("Return")
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_done()

            dos.type_text("rem ttt")
            dos.wait_for("C:\\>rem ttt")
            dos.press("Return")

            # Another program leaves a key in the file that the manager never had: H names and
            # moves the key in force all the same.
            dos.write_file("CLIENT.TBR", status_record(0x0A3B))
            dos.chord(DEFAULT_KEY)
            dos.wait_for(menu_shown)
            dos.type_text("h")
            box = dos.wait_for("Press new hot key or Ctrl-@ to cancel")
            self.assertIn("Old hot key: <Alt><LtShift><T>", box.text(7))
            dos.chord(["Alt_L", "F1"])
            dos.wait_for(lambda s: menu_shown(s) and "Press new hot key" not in s)
            self.assertEqual(dos.read_file("CLIENT.TBR"), status_record(0x083B))
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

            dos.chord(["Alt_L", "F1"])
            dos.wait_for(menu_shown)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)


class LongOption(unittest.TestCase):
    def test_an_option_longer_than_a_screen_line_is_refused_whole(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.start(exit_code_lines("CHRONEX.EXE /" + "q" * 100))
            self.assertEqual(dos.read_exit_code(), 2)
            screen = dos.wait_for("CHRONEX /? lists the options")
            self.assertIn("Unknown option /" + "Q" * 63, screen)
            self.assertNotIn("Error initializing", screen)


class VideoPage(unittest.TestCase):
    def test_over_text_page_one_the_popup_is_refused_and_the_program_keeps_its_keys_and_page(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.copy_in(tool("SHOWPAGE", dos.build))
            dos.start(["CHRONEX.EXE", *exit_code_lines("SHOWPAGE.COM")])
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_for("SHOWPAGE on page 1, typed: ")

            dos.chord(DEFAULT_KEY)
            time.sleep(1.5)   # room for a pop-up to come and go before the next keys
            # A menu running unseen on page 0 would take these keys for itself.
            dos.type_text("sx")
            dos.wait_for("SHOWPAGE on page 1, typed: sx")
            dos.press("Escape")
            self.assertEqual(dos.read_exit_code(), 1, "the page shown when the program ended")

            # Back on page 0 at the prompt the same hot key pops up as always.
            dos.wait_done()
            dos.chord(DEFAULT_KEY)
            dos.wait_for(menu_shown)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)


if __name__ == "__main__":
    run_tests()
