"""CHRONEX.EXE /Q in a batch file, as AUTOEXEC.BAT runs it: installing, a second install and
unloading each say one line and set the exit code, no box waits for a key, the batch goes on,
and the quietly installed copy pops up on its hot key. /? lists the options the same way."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines  # noqa: E402

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
RESIDENT = "Chronex 1.0 resident, hot key <Alt><LtShift><T>"


def lines(data):
    return data.decode("cp437").split("\r\n")


class QuietInstall(unittest.TestCase):

    def test_a_batch_file_installs_quietly_goes_on_and_the_copy_pops_up(self):
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.start([
                "@echo off",
                *exit_code_lines("CHRONEX.EXE /Q", "FIRST.EXT"),
                *exit_code_lines("CHRONEX.EXE /q > SECOND.TXT", "SECOND.EXT"),
                "echo The batch went on.",
            ])
            # No key is pressed: a box would stop the batch here.
            screen = dos.wait_for("The batch went on.", timeout=20)
            self.assertIsNotNone(screen.find(RESIDENT), screen.dump())
            dos.wait_done()
            self.assertEqual(dos.read_exit_code("FIRST.EXT"), 0)
            self.assertEqual(dos.read_exit_code("SECOND.EXT"), 1)
            self.assertEqual(lines(dos.read_file("SECOND.TXT")), ["Chronex already installed", ""])

            dos.chord(["Alt_L", "Shift_L", "t"])
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

            dos.type_text("CHRONEX.EXE /U /Q > UNLOAD1.TXT\n")
            dos.type_text(f"@call C:\\{harness.EXIT_CODE_BATCH} C:\\UNLOAD1.EXT\n")
            self.assertEqual(dos.read_exit_code("UNLOAD1.EXT"), 0)
            self.assertEqual(lines(dos.read_file("UNLOAD1.TXT")), ["Chronex successfully unloaded", ""])
            dos.type_text("CHRONEX.EXE /q /u > UNLOAD2.TXT\n")
            dos.type_text(f"@call C:\\{harness.EXIT_CODE_BATCH} C:\\UNLOAD2.EXT\n")
            self.assertEqual(dos.read_exit_code("UNLOAD2.EXT"), 1)
            self.assertEqual(lines(dos.read_file("UNLOAD2.TXT")),
                             ["Chronex not loaded, so it cannot be unloaded", ""])

    def test_usage_and_refused_lines_go_to_standard_output(self):
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.run([
                *exit_code_lines("CHRONEX.EXE /? > HELP.TXT", "HELP.EXT"),
                *exit_code_lines("CHRONEX.EXE /Q /S > REFUSED.TXT", "REFUSED.EXT"),
            ])
            self.assertEqual(dos.read_exit_code("HELP.EXT"), 0)
            help_lines = lines(dos.read_file("HELP.TXT"))
            self.assertTrue(help_lines[0].startswith("Chronex 1.0"), help_lines)
            self.assertEqual(help_lines[-1], "")
            for line in help_lines:
                self.assertLessEqual(len(line), 80, line)
            for option in ("/Q", "/U", "/S", "/E", "/?"):
                self.assertTrue(any(line.startswith(f"  {option} ") for line in help_lines), option)
            self.assertEqual(dos.read_exit_code("REFUSED.EXT"), 2)
            self.assertEqual(lines(dos.read_file("REFUSED.TXT")),
                             ["/Q cannot be combined with /S. CHRONEX /? lists the options", ""])


if __name__ == "__main__":
    harness.run_tests()
