"""The pop-up's entry and exit in DOSBox: with the user on another drive than Chronex's, both
drives' current directories come back after Q; a data file that cannot be used is named in a
message and the copy stays resident."""

import re
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"


def rows_of(screen):
    return [screen.text(row).rstrip() for row in range(1, 26)]


class PopupPlacesTest(unittest.TestCase):
    def session(self):
        dos = DosSession()
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        dos.copy_in(dos.build / "CHRONEX.EXE", "TOOLS/CHRONEX.EXE")
        dos.write_file("WORK/NOTE.TXT", "work")
        return dos

    def install(self, dos, commands):
        dos.start(commands)
        dos.wait_for("Going resident")
        dos.press("Return")
        dos.wait_done()

    def test_both_drives_directories_come_back_after_quit(self):
        dos = self.session()
        drive_d = dos.root / "d"
        (drive_d / "DATA").mkdir(parents=True)
        # Started from C:\TOOLS; then the user makes C:\WORK current on C: and works in D:\DATA.
        self.install(dos, [f'mount d "{drive_d}"', "cd \\tools", "chronex.exe", "cd \\work", "d:", "cd \\data"])
        dos.wait_for("D:\\DATA>")
        dos.chord(HOT_KEY)
        dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
        self.assertTrue(dos.file("TOOLS\\CLIENT.TBR").exists(), "the data files sit beside the program")
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)
        # The prompt names the current directory of the drive it switches to.
        dos.type_text("c:\n")

        def prompt_after_switch(screen):
            rows = rows_of(screen)
            if "D:\\DATA>c:" not in rows:
                return None
            after = [row for row in rows[rows.index("D:\\DATA>c:") + 1:] if row]
            return after[0] if after and after[0].startswith("C:\\") else None

        screen = dos.wait_for(prompt_after_switch, what="the prompt on C:")
        self.assertEqual(prompt_after_switch(screen), "C:\\WORK>", "C: keeps the user's directory")

    def test_a_directory_named_like_a_data_file_is_named_and_the_copy_stays(self):
        for name in ("CLIENT.TBR", "CLIENT.TBP"):
            with self.subTest(name):
                dos = self.session()
                dos.file("TOOLS\\" + name).mkdir(parents=True)
                self.install(dos, ["cd \\tools", "chronex.exe"])
                prefix = f"Error opening Client.{name[-3:]} file, error: "
                for _ in range(2):   # the second hot key finds the copy still resident
                    dos.chord(HOT_KEY)
                    screen = dos.wait_for(lambda s: re.search(re.escape(prefix) + r"\d+", "\n".join(rows_of(s))),
                                          what=prefix)
                    message = re.search(re.escape(prefix) + r"\d+", "\n".join(rows_of(screen))).group(0)
                    dos.wait_for_message_box(message)
                    dos.press("Return")
                    dos.wait_for(lambda s: prefix not in "\n".join(rows_of(s)) and MENU not in s)
                self.assertTrue(dos.file("TOOLS\\" + name).is_dir(), "the directory is left alone")
                dos.stop()


if __name__ == "__main__":
    run_tests()
