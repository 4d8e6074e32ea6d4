"""The Ctrl-Break, Ctrl-C and critical-error handlers (1Bh, 23h, 24h) a pop-up runs with, seen
by a probe loaded before Chronex that records them at every open and create: Chronex's own
during every pop-up, the first one after install included, and during its swap file
exchanges; the interrupted program's again once it resumes. With EMS and with disk swapping.
A critical error the probe raises inside a pop-up is answered by Chronex: the call fails with
150 + the error's number and the menu comes back; a Ctrl-C it meets there is ignored."""

import datetime
import re
import unittest

from harness import DosSession, run_tests
from test_commands import client_record, day_number, log_record, seconds, status_record

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
VECTORS = re.compile(r" 1B=(\w+):(\w+) 23=(\w+):(\w+) 24=(\w+):(\w+)$")


def parse(text):
    """The probe's file: the shell's and the present vectors, Chronex's kernel segment and the
    opens, each vector as (segment, offset)."""
    shown = {"opens": []}
    for line in text.decode("ascii").splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "end":
            break
        if kind in ("answers", "breaks"):
            words = rest.split()
            shown[kind] = {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}
            continue
        if kind == "chronex":
            shown["chronex"] = rest
            continue
        match = VECTORS.search(line)
        vectors = [(match.group(i), match.group(i + 1)) for i in (1, 3, 5)]
        if kind == "open":
            shown["opens"].append((rest[:match.start() - len(kind) - 1].upper(), vectors))
        else:
            shown[kind] = vectors
    return shown


class BreakHandlerTest(unittest.TestCase):
    def assert_chronex(self, shown, name, vectors):
        segment = shown["chronex"]
        self.assertEqual([s for s, _ in vectors], [segment] * 3, f"{name}: {vectors} not in Chronex's kernel {segment}")
        self.assertEqual(vectors[0], vectors[1], f"{name}: Ctrl-Break and Ctrl-C are both ignored")
        self.assertNotEqual(vectors[2], vectors[0], f"{name}: the critical-error handler is its own")

    def test_every_pop_up_runs_with_chronex_handlers(self):
        for ems in (True, False):
            with self.subTest(ems=ems), DosSession(ems=ems) as dos:
                for program in ("CHRONEX.EXE", "FILLMEM.EXE", "VECPROBE.EXE"):
                    dos.copy_in(dos.build / program)
                dos.start(["VECPROBE.EXE", "CHRONEX.EXE", "VECPROBE.EXE SHOW P0.TXT",
                           "cls", "FILLMEM.EXE", "VECPROBE.EXE SHOW P1.TXT",
                           "cls", "FILLMEM.EXE", "VECPROBE.EXE SHOW P2.TXT"])
                dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
                dos.press("Return")
                installed = parse(dos.wait_file("P0.TXT", lambda d: d.endswith(b"end\r\n")))
                self.assertNotEqual(installed["chronex"], "0000")
                self.assertEqual(installed["now"], installed["shell"], "going resident leaves the shell's")
                swap_files = [(n, v) for n, v in installed["opens"] if "CHRONEX1.$$$" in n]
                self.assertEqual(len(swap_files), 0 if ems else 1, installed["opens"])
                for name, vectors in swap_files:   # the first image is written with Chronex's
                    self.assert_chronex(installed, name, vectors)

                for n, key, code in ((1, "a", 7777), (2, "b", 12386)):
                    dos.wait_for(lambda s: "FILLMEM owns" in s and "Memory intact" not in s)
                    dos.chord(HOT_KEY)
                    dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
                    dos.type_text("q")
                    dos.wait_for(lambda s: MENU not in s)
                    dos.type_text(key)
                    dos.wait_for(f"Memory intact after key {code}")
                    dos.press("Escape")
                    shown = parse(dos.wait_file(f"P{n}.TXT", lambda d: d.endswith(b"end\r\n")))
                    self.assertEqual(shown["now"], shown["shell"], f"pop-up {n}: the program's are back")
                    self.assertEqual(shown["chronex"], installed["chronex"])
                    data = [(m, v) for m, v in shown["opens"] if "CLIENT.TB" in m]
                    swaps = [(m, v) for m, v in shown["opens"] if re.search(r"CHRONEX[12]\.\$\$\$", m)]
                    self.assertTrue(data, f"pop-up {n} opened its data files: {shown['opens']}")
                    self.assertEqual(bool(swaps), not ems, shown["opens"])
                    for name, vectors in data + swaps:
                        self.assert_chronex(shown, f"pop-up {n}, {name}", vectors)
                dos.wait_file("FILLMEM.TXT", lambda d: d.strip() == b"intact 2 changed 0")


    def test_a_critical_error_and_a_ctrl_c_in_the_first_pop_up_are_answered_by_chronex(self):
        # For a file whose name holds CTLC the probe meets a Ctrl-C as DOS does: the report to
        # it goes on. For CRIT it raises a general failure, as a real kernel does for an empty
        # floppy: the report to it fails with 150 + 12, and the menu is there again.
        d1 = datetime.date(1995, 1, 2)
        with DosSession(ems=True) as dos:
            for program in ("CHRONEX.EXE", "VECPROBE.EXE"):
                dos.copy_in(dos.build / program)
            dos.write_file("CLIENT.TBP", client_record("Acme"))
            dos.write_file("CLIENT.TBD", log_record("ACME", "Start time", seconds(9, 0, 0), day_number(d1))
                           + log_record("ACME", "Stop time", seconds(10, 0, 0), day_number(d1)))
            dos.write_file("CLIENT.TBR", status_record("Acme", seconds(10, 0, 0), day_number(d1), 0))
            dos.start(["VECPROBE.EXE", "CHRONEX.EXE"])
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            dos.wait_done()
            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("r")
            dos.wait_for("Report on a Client")
            dos.press(*["BackSpace"] * 30)
            dos.type_text("CTLC.TXT")
            dos.press("Return")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            self.assertIn(b"Elapsed Time:  1:00:00", dos.read_file("CTLC.TXT"))
            dos.type_text("r")
            dos.wait_for("Report on a Client")
            dos.press(*["BackSpace"] * 30)
            dos.type_text("CRIT.TXT")
            dos.press("Return")
            dos.wait_for_message_box("Failed to init printer. Status : 162")
            dos.press("Return")
            dos.wait_for(lambda s: "Failed to init" not in s)
            dos.press("Escape")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)
            dos.type_text("VECPROBE SHOW P1.TXT\r")
            shown = parse(dos.wait_file("P1.TXT", lambda d: d.endswith(b"end\r\n")))
            self.assertEqual(shown["answers"], {"ignore": 0, "retry": 0, "abort": 0, "fail": 1})
            self.assertGreaterEqual(shown["breaks"]["went-on"], 1)
            self.assertEqual(shown["breaks"]["would-end"], 0)
            crit = [v for n, v in shown["opens"] if "CRIT.TXT" in n]
            self.assertTrue(crit, shown["opens"])
            self.assert_chronex(shown, "CRIT.TXT", crit[0])
            self.assertFalse(dos.file("CRIT.TXT").exists())


if __name__ == "__main__":
    run_tests()
