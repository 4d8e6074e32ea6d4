"""Chronex over console waits as a real kernel makes them (InDOS at 1 at the prompt, with idle
calls; InDOS at 1 in a handle read of the console, without): REALKERN makes DOSBox's DOS wait
that way."""

import unittest

from harness import DosSession, run_tests

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
HOT_KEY = ["Alt_L", "Shift_L", "t"]


def shows_menu(screen):
    return screen.text(1).rstrip() == MENU


class RealKernelTest(unittest.TestCase):

    def session(self):
        """Chronex resident, the stand-in loaded after it, and DOSBox waiting at its prompt."""
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.copy_in(dos.build / "REALKERN.EXE")
        dos.start(["CHRONEX.EXE", "REALKERN.EXE"])
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")
        dos.wait_for("REALKERN console waits as on a real kernel")
        dos.wait_done()
        return dos

    def test_pop_up_at_the_prompt_comes_through_the_idle_path(self):
        dos = self.session()
        prompt = dos.wait_for(lambda s: s.text(s.find("REALKERN console")[1] + 2).startswith("C:\\>"))
        dos.chord(HOT_KEY)        # InDOS is 1 here: only an idle call may start the pop-up
        dos.wait_for(shows_menu)
        dos.type_text("q")
        after = dos.wait_for(lambda s: not shows_menu(s))
        self.assertEqual(after.lines(), prompt.lines())
        dos.type_text("echo intact\n")
        dos.wait_for(lambda s: s.text(prompt.find("REALKERN console")[1] + 3).rstrip() == "intact")

    def test_no_pop_up_during_a_console_copy_and_the_next_hot_key_works(self):
        dos = self.session()
        dos.type_text("REALKERN COPY NOTE.TXT\n")
        dos.type_text("first\n")
        dos.wait_for(lambda s: any(line.rstrip() == "first" for line in s.lines()))
        dos.chord(HOT_KEY)        # heard, but DOS is inside the read: the request lapses
        dos.expect_steady(lambda s: not shows_menu(s), duration=3.0)
        dos.type_text("second\n")
        dos.chord(["Control_L", "z"])
        dos.type_text("\n")
        dos.wait_for("REALKERN copied")
        dos.wait_file("NOTE.TXT", lambda d: d == b"first\r\nsecond\r\n")
        dos.expect_steady(lambda s: not shows_menu(s), duration=1.0)   # nor after the read
        dos.chord(HOT_KEY)        # back at the prompt, and nothing left pending
        dos.wait_for(shows_menu)
        dos.type_text("q")
        dos.wait_for(lambda s: not shows_menu(s))


if __name__ == "__main__":
    run_tests()
