"""Changing the hot key in DOSBox: it works at once, the old key reaches programs again, and
the next install announces the new key from the status file."""

import struct
import unittest

from harness import DosSession, run_tests

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
OLD_KEY = ["Alt_L", "Shift_L", "t"]
NEW_KEY = ["Alt_L", "F1"]


class HotKeyTest(unittest.TestCase):
    def test_a_new_hot_key_works_at_once_and_is_kept(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.copy_in(dos.build / "FILLMEM.EXE")
            dos.start(["CHRONEX.EXE", "FILLMEM.EXE", "cls", "CHRONEX.EXE /U", "CHRONEX.EXE"])
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_for("FILLMEM owns")

            dos.chord(OLD_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            # Esc alone cancels as Ctrl-@ does: back to the menu with the key as it was.
            status_before = dos.read_file("CLIENT.TBR")
            dos.type_text("h")
            dos.wait_for("Press new hot key or Ctrl-@ to cancel")
            dos.press("Escape")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Press new hot key" not in s)
            self.assertEqual(dos.read_file("CLIENT.TBR"), status_before)
            dos.type_text("h")
            box = dos.wait_for("Press new hot key or Ctrl-@ to cancel")
            self.assertIn("Old hot key: <Alt><LtShift><T>", box.text(7))
            self.assertIn(" New hot key ", box.text(6))
            # Alt with the keypad slash maps to no key: refused with a beep, the box waits.
            dos.chord(["Alt_L", "KP_Divide"])
            dos.expect_steady("Press new hot key or Ctrl-@ to cancel", duration=0.5)
            dos.chord(NEW_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Press new hot key" not in s)
            status = dos.read_file("CLIENT.TBR")
            self.assertEqual(struct.unpack_from("<H", status, 0)[0], 0x083B)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

            dos.chord(OLD_KEY)
            dos.wait_for("Memory intact after key 5120")   # Alt+T reaches the program now
            dos.chord(NEW_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)
            dos.press("Escape")

            dos.wait_for_message_box("Chronex successfully unloaded")
            dos.press("Return")
            dos.wait_for_message_box("Going resident, Hotkey <Alt><F1>")
            dos.press("Return")
            dos.wait_done()
            dos.chord(NEW_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)


if __name__ == "__main__":
    run_tests()
