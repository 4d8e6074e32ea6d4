"""The far-call entry between the two code segments: calls nest up to its last frame, and a
call past it ends the program with a message instead of writing past the frames."""

import unittest

from harness import DosSession, exit_code_lines, run_tests

FRAMES = 16   # FarCallDepth in platform/dos/far_call.S; ProgramMain's own call takes the first


class FarCallDepthTest(unittest.TestCase):
    def run_nested(self, levels, last_into_second=False):
        with DosSession() as dos:
            dos.copy_in(dos.build / "DEEPCALL.EXE")
            second = " SECOND" if last_into_second else ""
            dos.run(exit_code_lines(f"DEEPCALL.EXE {levels}{second} > OUT.TXT"))
            return dos.read_exit_code(), dos.read_file("OUT.TXT").decode("cp437")

    def test_every_frame_can_be_used(self):
        code, output = self.run_nested(FRAMES - 1)
        self.assertEqual(code, 0, output)
        self.assertIn(f"DEEPCALL nested {FRAMES - 1} calls", output)

    def test_a_call_past_the_last_frame_ends_the_program_with_a_message(self):
        for into_second in (False, True):
            with self.subTest("into the second segment" if into_second else "into the main segment"):
                code, output = self.run_nested(FRAMES, into_second)
                self.assertEqual(code, 202, output)
                self.assertEqual(output, "Calls between the code segments nested too deeply: program stopped\r\n"
                                         "Runtime error 202\r\n")


if __name__ == "__main__":
    run_tests()
