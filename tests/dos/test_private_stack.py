"""The resident kernel's private stack under a real kernel's load: DOSSTACK, loaded before
Chronex so that it stays in memory while the pop-ups exchange, makes every DOS call push 18
bytes on the caller's stack and raises int 24h on it for the kernel's own calls, as a real DOS
does. Pop-ups at the prompt, the remote unload of /U and a pop-up over a busy program (through
the timer) must leave at least the margin of the stack never written, with EMS and with disk swapping (the harness reads the stack out of
DOSBox's memory when the session stops; every other session is checked the same way)."""

import re
import unittest

import harness
from harness import DosSession, run_tests

MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
HOT_KEY = ["Alt_L", "Shift_L", "t"]


def stack_bytes_in_map(build):
    """The private stack's size as the kernel lays it out, from the program's link map."""
    symbols = {}
    for line in (build / "CHRONEX.map").read_text().splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[1] in ("KernelPrivateStack", "KernelPrivateStackTop"):
            symbols[fields[1]] = int(fields[0], 16)
    return symbols["KernelPrivateStackTop"] - symbols["KernelPrivateStack"]


class PrivateStackTest(unittest.TestCase):
    def test_the_harness_knows_the_stacks_size(self):
        build = harness.build_dir()
        self.assertEqual(stack_bytes_in_map(build), harness.PRIVATE_STACK_BYTES)

    def session(self, ems, program):
        dos = DosSession(ems=ems)
        dos.__enter__()
        self.addCleanup(dos.__exit__, None, None, None)
        for name in ("CHRONEX.EXE", "DOSSTACK.EXE", "SAFETY.EXE"):
            dos.copy_in(dos.build / name)
        dos.start(["DOSSTACK.EXE", "CHRONEX.EXE", *program])
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")
        return dos

    def pop_up_and_quit(self, dos):
        dos.chord(HOT_KEY)
        dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)

    def at_the_prompt_and_the_remote_unload(self, dos):
        dos.wait_done()
        for _ in range(2):     # the first pop-up after install and a later one
            self.pop_up_and_quit(dos)
        dos.type_text("CHRONEX /U\n")
        dos.wait_for_message_box("Chronex successfully unloaded")
        dos.read_private_stacks()    # before a program is loaded where the copy was
        dos.press("Return")
        dos.wait_for(lambda s: "Chronex successfully unloaded" not in s)

    def over_a_busy_program_through_the_timer(self, dos):
        dos.wait_for("SAFETY busy")
        self.pop_up_and_quit(dos)
        dos.wait_for("SAFETY done", timeout=20)
        dos.wait_done()

    def test_pop_ups_and_the_remote_unload_leave_the_margin(self):
        scenarios = [("at the prompt, then /U", [], self.at_the_prompt_and_the_remote_unload),
                     ("over a busy program", ["SAFETY BUSY"], self.over_a_busy_program_through_the_timer)]
        for ems in (True, False):
            for what, program, scenario in scenarios:
                with self.subTest(what, ems=ems):
                    dos = self.session(ems, program)
                    scenario(dos)
                    dos.type_text("DOSSTACK COUNT\n")
                    counted = dos.wait_for(lambda s: re.search(r"DOSSTACK critical errors \d+", "\n".join(s.lines())))
                    errors = int(re.search(r"DOSSTACK critical errors (\d+)", "\n".join(counted.lines())).group(1))
                    if not ems:    # the exchange's file calls run with the kernel's handler set
                        self.assertGreater(errors, 0, "the kernel's own calls met int 24h on its stack")
                    dos.stop()
                    self.assertTrue(dos.stack_left, "the resident copy's private stack was found in memory")
                    used = dos.deepest_stack_use()
                    medium = "EMS" if ems else "disk"
                    print(f"\nprivate stack under DOSSTACK, {medium}, {what}: deepest use {used} of "
                          f"{harness.PRIVATE_STACK_BYTES} bytes, {harness.PRIVATE_STACK_BYTES - used} left "
                          f"(margin {harness.PRIVATE_STACK_MARGIN})")
                    self.assertGreaterEqual(harness.PRIVATE_STACK_BYTES - used, harness.PRIVATE_STACK_MARGIN)


class StackReadingTest(unittest.TestCase):
    """The reading itself, on memory laid out by hand: how far the pattern is intact."""

    def test_untouched_bytes_end_at_the_first_word_written(self):
        pattern = bytes(b for i in range(harness.PRIVATE_STACK_BYTES // 2) for b in (i, 0x53))
        cases = [("never written", pattern, harness.PRIVATE_STACK_BYTES),
                 ("the top 40 bytes written", pattern[:-40] + bytes(40), harness.PRIVATE_STACK_BYTES - 40),
                 ("a word written deep down, the rest intact above it",
                  pattern[:100] + b"\x00\x00" + pattern[102:], 100)]
        for what, stack, left in cases:
            with self.subTest(what):
                memory = b"\xff" * 8 + stack + b"\x53" * 8
                self.assertEqual(harness.untouched_stack_bytes(memory, 8), left)

    def test_a_session_with_too_little_left_fails(self):
        with DosSession() as dos:
            pass
        dos.stack_left = [harness.PRIVATE_STACK_MARGIN - 2, 200]
        with self.assertRaises(AssertionError):
            dos.check_private_stack()
        dos.stack_left = [harness.PRIVATE_STACK_MARGIN, 200]
        dos.check_private_stack()


if __name__ == "__main__":
    run_tests()
