"""Chronex among other resident programs: its answers on the alternate multiplex interrupt as
our own AMIS client reads them (signature, hooked interrupts checked against the vector table
and the interrupt-sharing headers, hot keys, uninstall, a pop-up request), a second install
refused, and
unloading in either order beside a small neighbour with headers of its own, the memory chain
as before afterwards. Bad neighbours: one whose header is damaged, one answering with a
garbage signature, one taking all 256 multiplex numbers. Every case runs with the resident
copy low and in upper memory."""

import contextlib
import unittest

from harness import DosSession, exit_code_lines, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
PROGRAMS = ("CHRONEX.EXE", "AMISLIST.EXE", "NEIGHBOR.EXE")
# Every vector the copy hooks, in the order of its hook list, 2Dh last.
HOOKS = "05 13 25 26 09 08 16 28 2D"
# Alt + left Shift + T: scan 14h; Alt and left Shift required; right Shift and Ctrl (either,
# so left and right Ctrl too) disallowed; checked before int 09h is chained, never passed on.
HOT_KEY_LIST = "  hot keys type 01 count 1: scan 14 required 000A disallowed 0505 flags 00"


@contextlib.contextmanager
def session(commands, **options):
    with DosSession(**options) as dos:
        for program in PROGRAMS:
            dos.copy_in(dos.build / program)
        dos.start(commands)
        yield dos


def text(dos, name):
    return dos.read_file(name).decode("cp437").splitlines()


def as_dos_merges(chain):
    """The memory chain with neighbouring free blocks as one, as DOS merges them at its next
    allocation, and free blocks without the names they kept."""
    merged = []
    for line in chain:
        segment, kind, _, owner, _, paras = line.split()[1:7]
        if owner == "0000" and merged and merged[-1][2] == "0000":
            start, _, _, size = merged[-1]
            merged[-1] = (start, kind, owner, size + 1 + int(paras, 16))
        else:
            merged.append((segment, kind, owner, int(paras, 16)))
    return merged


def entries(listing, product):
    """The lines of one program in an AMISLIST listing: its signature line and the two after."""
    for i, line in enumerate(listing):
        if line.startswith("AMIS ") and product in line:
            return listing[i:i + 3]
    return None


class MultiplexTest(unittest.TestCase):
    UMB = False   # upper memory blocks from DOS; the class below runs every case with them

    def session(self, commands):
        return session(commands, umb=self.UMB)

    def install(self, dos):
        dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
        dos.press("Return")

    def pop_up_and_quit(self, dos):
        dos.chord(HOT_KEY)
        dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
        dos.type_text("q")
        dos.wait_for(lambda s: MENU not in s)

    def unload(self, dos, message="Chronex successfully unloaded"):
        dos.wait_for_message_box(message)
        dos.press("Return")

    def test_the_listing_a_second_install_and_the_uninstall_call(self):
        with self.session(["AMISLIST /M > M0.TXT", "CHRONEX.EXE",
                      *exit_code_lines("CHRONEX.EXE", "SECOND.TXT"),
                      "AMISLIST > L1.TXT", "AMISLIST /B CHRONEX > B.TXT", "AMISLIST /U CHRONEX > U.TXT",
                      "AMISLIST > L2.TXT", "AMISLIST /M > M2.TXT"]) as dos:
            self.install(dos)
            dos.wait_for_message_box("Chronex already installed")
            dos.press("Return")
            dos.wait_done()
            self.assertEqual(dos.read_exit_code("SECOND.TXT"), 1, "a second install is refused")
            chronex = entries(text(dos, "L1.TXT"), "CHRONEX CHRONEX ")
            self.assertIsNotNone(chronex, text(dos, "L1.TXT"))
            self.assertRegex(chronex[0], r'^AMIS 00 CHRONEX CHRONEX  "Chronex 1\.0" version 1\.00 at [0-9A-F]{4}$')
            self.assertEqual(chronex[1], "  hooks " + HOOKS, "every hooked vector names its header")
            self.assertEqual(chronex[2], HOT_KEY_LIST)
            self.assertEqual(text(dos, "B.TXT"), ["AMIS uninstall while DOS is busy answer 05"], "not safe now")
            self.assertEqual(text(dos, "U.TXT"), ["AMIS uninstall answer FF"])
            self.assertEqual(text(dos, "L2.TXT"), ["AMIS numbers in use 0"])
            # Freed by the copy itself, an upper block is merged with its free neighbours only
            # at DOS's next allocation; Chronex's own /U does that at once (test_upper_memory).
            self.assertEqual(as_dos_merges(text(dos, "M2.TXT")), as_dos_merges(text(dos, "M0.TXT")),
                             "the memory chain is as before")

    def test_a_pop_up_requested_through_the_multiplex_call_comes_up(self):
        with self.session(["CHRONEX.EXE", "AMISLIST /P CHRONEX > P.TXT", "pause"]) as dos:
            self.install(dos)
            # Filed as the hot key files it: it comes up at the next safe moment.
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)
            self.assertEqual(text(dos, "P.TXT"), ["AMIS pop-up answer 02"])
            dos.press("Return")
            dos.wait_done()

    def test_a_neighbour_loaded_after_chronex_is_left_in_place_by_u(self):
        with self.session(["AMISLIST /M > M0.TXT", "CHRONEX.EXE", "NEIGHBOR", "AMISLIST > L1.TXT",
                      "echo popup", "pause", "CHRONEX.EXE /U", "AMISLIST > L2.TXT",
                      "NEIGHBOR /U > N.TXT", "AMISLIST /M > M2.TXT"]) as dos:
            self.install(dos)
            dos.wait_for("Press any key")
            self.pop_up_and_quit(dos)
            dos.press("Return")
            self.unload(dos)
            dos.wait_done()
            chronex = entries(text(dos, "L1.TXT"), "CHRONEX CHRONEX ")
            self.assertEqual(chronex[1], "  hooks 05 13 25 26 09 behind-header 08 16 28 2D behind-header")
            neighbour = entries(text(dos, "L2.TXT"), "CHRONTSTNEIGHBOR")
            self.assertEqual(neighbour[1], "  hooks 09 2D", "the neighbour's chain skips the freed copy")
            self.assertIsNone(entries(text(dos, "L2.TXT"), "CHRONEX CHRONEX "))
            self.assertEqual(text(dos, "N.TXT"), ["NEIGHBOR removed"])
            self.assertEqual(text(dos, "M2.TXT"), text(dos, "M0.TXT"), "the memory chain is as before")

    def test_a_neighbour_loaded_before_chronex_leaves_from_the_middle(self):
        with self.session(["AMISLIST /M > M0.TXT", "NEIGHBOR", "CHRONEX.EXE", "NEIGHBOR /U > N.TXT",
                      "AMISLIST > L1.TXT", "echo popup", "pause", "CHRONEX.EXE /U",
                      "AMISLIST /M > M2.TXT"]) as dos:
            self.install(dos)
            dos.wait_for("Press any key")
            # Chronex now chains through the headers the neighbour's removal changed.
            self.pop_up_and_quit(dos)
            dos.press("Return")
            self.unload(dos)
            dos.wait_done()
            self.assertEqual(text(dos, "N.TXT"), ["NEIGHBOR removed from the middle of a chain"])
            listing = text(dos, "L1.TXT")
            self.assertEqual(entries(listing, "CHRONEX CHRONEX ")[1], "  hooks " + HOOKS)
            self.assertIsNone(entries(listing, "CHRONTSTNEIGHBOR"))
            self.assertEqual(text(dos, "M2.TXT"), text(dos, "M0.TXT"), "the memory chain is as before")

    def test_a_neighbour_with_a_damaged_header_keeps_chronex_resident(self):
        with self.session(["CHRONEX.EXE", "NEIGHBOR DAMAGED", "AMISLIST /V > V0.TXT", "AMISLIST /M > M0.TXT",
                      "CHRONEX.EXE /U", "AMISLIST /V > V1.TXT", "AMISLIST /M > M1.TXT",
                      "AMISLIST > L1.TXT"]) as dos:
            self.install(dos)
            self.unload(dos, "Unable to unload Chronex")
            dos.wait_done()
            self.assertEqual(text(dos, "V1.TXT"), text(dos, "V0.TXT"), "no vector changed")
            self.assertEqual(text(dos, "M1.TXT"), text(dos, "M0.TXT"), "no memory was given back")
            chronex = entries(text(dos, "L1.TXT"), "CHRONEX CHRONEX ")
            self.assertEqual(chronex[1], "  hooks 05 13 25 26 09 not-in-chain 08 16 28 2D behind-header")
            self.pop_up_and_quit(dos)   # still resident and working

    def test_a_garbage_signature_is_passed_over(self):
        with self.session(["NEIGHBOR GARBAGE", "CHRONEX.EXE", "AMISLIST > L1.TXT"]) as dos:
            self.install(dos)
            dos.wait_done()
            listing = text(dos, "L1.TXT")
            self.assertRegex(listing[0], r"^AMIS 00 .* at 0000$", "the neighbour's signature lies in the vector table")
            self.assertRegex(entries(listing, "CHRONEX CHRONEX ")[0], r"^AMIS 01 CHRONEX")
            self.pop_up_and_quit(dos)

    def test_with_all_256_numbers_taken_nothing_is_installed(self):
        with self.session(["NEIGHBOR ALL", "AMISLIST /V > V0.TXT", "AMISLIST /M > M0.TXT",
                      *exit_code_lines("CHRONEX.EXE"), "AMISLIST /V > V1.TXT", "AMISLIST /M > M1.TXT",
                      *exit_code_lines("CHRONEX.EXE /S > S.TXT", "STATUS.TXT")]) as dos:
            dos.wait_for_message_box("No free multiplex number (int 2Dh): Chronex not installed")
            dos.press("Return")
            dos.wait_done()
            self.assertEqual(dos.read_exit_code(), 4)
            self.assertEqual(text(dos, "V1.TXT"), text(dos, "V0.TXT"), "nothing stays hooked")
            self.assertEqual(text(dos, "M1.TXT"), text(dos, "M0.TXT"), "nothing stays in memory")
            self.assertEqual(text(dos, "S.TXT")[0], "Chronex is not resident")


class MultiplexInUpperMemoryTest(MultiplexTest):
    """The same with the resident copy in an upper memory block."""
    UMB = True


if __name__ == "__main__":
    run_tests()
