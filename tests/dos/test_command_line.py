"""CHRONEX.EXE with an argument: the message box /U shows, how it is confirmed, and the exit
code; an unknown option refused with a line instead."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines, message_box_layout  # noqa: E402

# Argument as typed -> the message it must give (the argument shown in capitals).
CASES = [
    ("/u", "Chronex not loaded, so it cannot be unloaded"),
]


def program():
    exe = harness.build_dir() / "CHRONEX.EXE"
    if not exe.exists():
        raise AssertionError(f"{exe} has not been built")
    return exe


def box_is_gone(message):
    def gone(screen):
        """the message box is gone and the screen beneath is back"""
        box = message_box_layout(message)
        frame = {0xD5, 0xB8, 0xD4, 0xBE}
        corners = [screen.char(box[col], box[row]) for col in ("frame_left", "frame_right")
                   for row in ("frame_top", "frame_bottom")]
        return message not in screen and not frame.intersection(corners)
    return gone


class CommandLineMessages(unittest.TestCase):

    def start(self, dos, argument):
        dos.copy_in(program())
        dos.start(exit_code_lines(f"CHRONEX.EXE {argument}"))

    def test_box_stays_on_escape_and_closes_on_enter(self):
        for argument, message in CASES:
            with self.subTest(argument=argument), DosSession() as dos:
                self.start(dos, argument)
                dos.wait_for_message_box(message)

                dos.press("Escape")
                dos.expect_steady(lambda s: not harness.message_box_problems(s, message), duration=0.5,
                                  what="the message box after Escape")
                self.assertFalse(dos.file("EXITCODE.TXT").exists(), "program ended on Escape")

                dos.press("Return")
                self.assertEqual(dos.read_exit_code(), 0)
                screen = dos.wait_for(box_is_gone(message))
                self.assertIsNotNone(screen.find(f"C:\\>CHRONEX.EXE {argument}"), screen.dump())

    def test_click_on_ok_closes_the_box(self):
        argument, message = CASES[0]
        with DosSession() as dos:
            self.start(dos, argument)
            screen = dos.wait_for_message_box(message)
            box = message_box_layout(message)
            row = box["button_row"]
            col = screen.find("Ok", rows=[row])[0]
            dos.click(col, row)
            self.assertEqual(dos.read_exit_code(), 0)
            dos.wait_for(box_is_gone(message))


class RefusedOption(unittest.TestCase):

    def test_an_unknown_option_is_a_line_with_exit_code_two_and_no_box(self):
        with DosSession() as dos:
            dos.copy_in(program())
            dos.start(exit_code_lines("CHRONEX.EXE /x"))
            self.assertEqual(dos.read_exit_code(), 2)
            screen = dos.wait_for("Unknown option /X. CHRONEX /? lists the options")
            self.assertFalse(harness.message_box_problems(screen, "Unknown option /X") == [], screen.dump())


if __name__ == "__main__":
    harness.run_tests()
