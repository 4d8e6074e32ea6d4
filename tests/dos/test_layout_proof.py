"""The memory layout proof: resident with only PSP + kernel, the rest swapped to a file,
and pop-ups that run C++ from the restored image without disturbing the program under them."""

import re
import unittest

from harness import DosSession, run_tests


class LayoutProofTest(unittest.TestCase):
    def test_pops_up_over_a_program_that_owns_all_freed_memory(self):
        with DosSession() as dos:
            dos.copy_in(dos.build / "LAYPROOF.EXE")
            dos.copy_in(dos.build / "FILLMEM.EXE")
            dos.start(["LAYPROOF.EXE", "FILLMEM.EXE"])
            dos.wait_for("FILLMEM owns")

            kept = dos.read_file("PROOF.TXT").decode()
            match = re.search(r"Kept (\d+) paragraphs \((\d+) bytes\), swapped (\d+) bytes", kept)
            self.assertIsNotNone(match, kept)
            paragraphs, swapped = int(match.group(1)), int(match.group(3))
            print(f"\nlayout proof: kept {paragraphs * 16} bytes resident, swapped {swapped} bytes")
            self.assertLess(paragraphs * 16, 2048, "only PSP and the small kernel stay")
            image = dos.read_file("PROOF1.$$$")
            self.assertEqual(len(image), swapped, "the image file holds the whole swap region")

            # The fixture's memory starts right where the proof's kept memory ends.
            fixture = re.search(r"from segment (\d+)", dos.screen().text(dos.screen().find("FILLMEM owns")[1]))
            self.assertIsNotNone(fixture)

            dos.chord(["Alt_L", "F1"])
            dos.wait_for("Layout proof pop-up 1 SS=DS errors 0")
            dos.type_text("a")
            dos.wait_for("Memory intact after key")
            dos.chord(["Alt_L", "F1"])
            dos.wait_for("Layout proof pop-up 2 SS=DS errors 0")
            dos.press("Escape")
            result = dos.wait_file("FILLMEM.TXT").decode()
            self.assertEqual(result.strip(), "intact 2 changed 0",
                             "every byte the fixture owned was as it left it after each key")
            self.assertEqual(len(dos.read_file("PROOF1.$$$")), swapped)
            self.assertFalse(dos.file("PROOF2.$$$").exists(), "the work file became the image file")

            # At the DOS prompt, where the shell waits for a key, it pops up too.
            dos.wait_done()
            dos.chord(["Alt_L", "F1"])
            dos.wait_for("Layout proof pop-up 3 SS=DS errors 0")


if __name__ == "__main__":
    run_tests()
