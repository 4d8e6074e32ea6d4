"""CHRONEX.EXE /I in DOSBox: the export of one set of files imported by a copy of Chronex in
another folder, a period's note with it, its lines and exit codes, a second import that adds
nothing, refused lines, and a file that is no export."""

import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines  # noqa: E402
from test_export_option import (EPOCH, HEADER, client_record, expected_csv, log_record, pstring,  # noqa: E402
                                small_fixture)


def closed_lines(csv):
    """The lines of closed periods: those whose Note field is empty (the Description after it
    may hold the period's note)."""
    return [line for line in csv.split(b"\r\n")[1:] if line and line.rsplit(b",", 2)[1] == b""]


def note_record(key, start, stop, text):
    """A record of Client.tbn: the client's key, the period's moments and the note as typed."""
    def moment(m):
        return struct.pack("<ii", m.hour * 3600 + m.minute * 60 + m.second, (m.date() - EPOCH).days)
    return pstring(key, 25) + moment(start) + moment(stop) + pstring(text, 60)


class ImportOption(unittest.TestCase):

    def test_an_export_imported_in_another_folder_gives_its_closed_periods(self):
        listed, events = small_fixture()
        # Acme's first period has a note, with a letter of code page 437 and a quote.
        acme = [moment for name, _, moment in events if name.startswith("ACME")][:2]
        note = note_record("ACME \"BEST\" LTD", acme[0], acme[1], 'Caf\u00e9 "r\u00e4ume"')
        first_line = b'"Acme ""Best"" Ltd",2026-03-01,09:00:00,2026-03-01,10:45:09,1.75,1:45:09,,'
        exported = expected_csv(listed, events).replace(first_line + b"\r\n",
                                                        first_line + b'"Caf\x82 ""r\x84ume"""\r\n')
        closed = closed_lines(exported)
        unpaired = len(exported.split(b"\r\n")) - 2 - len(closed)
        self.assertTrue(closed and unpaired)
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE", "B/CHRONEX.EXE")
            dos.write_file("CLIENT.TBP", b"".join(client_record(n) for n in listed))
            dos.write_file("CLIENT.TBD", b"".join(log_record(*e) for e in events))
            dos.write_file("CLIENT.TBN", note)
            # A period of bravo's that overlaps one B holds once A.CSV is in, and a name too long.
            dos.write_file("OVER.CSV", (HEADER +
                                        '"bravo",2026-03-01,23:30:00,2026-03-02,00:30:00,1.00,1:00:00,,\r\n'
                                        '"A name of twenty-six chars",2026-03-01,09:00:00,2026-03-01,10:00:00,,,,\r\n'
                                        ).encode("cp437"))
            dos.write_file("REPORT.CSV", b"Client: Acme\r\n" + HEADER.encode("cp437"))
            dos.run([
                *exit_code_lines("CHRONEX.EXE /E A.CSV > EXPORT.TXT", "EXPORT.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /I A.CSV > FIRST.TXT", "FIRST.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /q /i a.csv > SECOND.TXT", "SECOND.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /E B.CSV > BACK.TXT", "BACK.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /I OVER.CSV > OVER.TXT", "OVER.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /I REPORT.CSV > REPORT.TXT", "REPORT.EXT"),
                *exit_code_lines("B\\CHRONEX.EXE /I > NONAME.TXT", "NONAME.EXT"),
            ], timeout=60)
            self.assertEqual(dos.read_exit_code("EXPORT.EXT"), 0)
            self.assertEqual(dos.read_file("A.CSV"), exported)
            self.assertEqual(dos.read_exit_code("FIRST.EXT"), 0)
            clients = len({line.split(b",")[0].upper() for line in closed})
            self.assertEqual(dos.read_file("FIRST.TXT"),
                             b"%d periods added, 0 already here, %d new clients, %d unpaired lines skipped\r\n"
                             % (len(closed), clients, unpaired))
            self.assertEqual(dos.read_exit_code("SECOND.EXT"), 0)
            self.assertEqual(dos.read_file("SECOND.TXT"),
                             b"0 periods added, %d already here, %d unpaired lines skipped\r\n"
                             % (len(closed), unpaired))
            self.assertEqual(dos.read_exit_code("BACK.EXT"), 0)
            self.assertEqual(dos.read_file("B.CSV"), HEADER.encode("cp437") + b"".join(l + b"\r\n" for l in closed))
            self.assertEqual(dos.read_file("B/CLIENT.TBN"), note)
            self.assertEqual(dos.read_exit_code("OVER.EXT"), 1)
            self.assertEqual(dos.read_file("OVER.TXT"),
                             b"line 2: overlaps 03/01/26 23:00:00 - 03/02/26 01:00:00\r\n"
                             b"line 3: client name longer than 25 characters\r\n"
                             b"0 periods added, 0 already here, 2 lines refused\r\n")
            self.assertEqual(dos.read_exit_code("REPORT.EXT"), 2)
            self.assertEqual(dos.read_file("REPORT.TXT"),
                             b"REPORT.CSV is not an export of Chronex: line 1 is not its header\r\n")
            self.assertEqual(dos.read_exit_code("NONAME.EXT"), 2)
            self.assertEqual(dos.read_file("NONAME.TXT"), b"No file name given. Use CHRONEX /I file, a file that "
                                                          b"CHRONEX /E wrote\r\n")
            # The first import is the change on record; the rest wrote nothing.
            self.assertTrue(dos.file("B/OLDCLNT.TBC").exists())
            for work in ("B/CLIENTC.DEL", "B/CLIENTD.DEL", "B/CLIENTN.DEL", "B/NEWCLNT.TBC", "B/TEMP.ARR", "TEMP.ARR"):
                self.assertFalse(dos.file(work).exists(), work)

    def test_with_a_resident_copy_from_the_prompt(self):
        listed, events = small_fixture()
        exported = expected_csv(listed, events)
        closed = closed_lines(exported)
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.write_file("A.CSV", exported)
            dos.start(["CHRONEX.EXE /Q", *exit_code_lines("CHRONEX.EXE /I A.CSV > FIRST.TXT"), "CHRONEX.EXE /U /Q"])
            self.assertEqual(dos.read_exit_code(timeout=30), 0)
            self.assertTrue(dos.read_file("FIRST.TXT").startswith(b"%d periods added, 0 already here" % len(closed)))
            dos.wait_for("Chronex successfully unloaded")
            self.assertTrue(dos.file("OLDCLNT.TBC").exists())


if __name__ == "__main__":
    harness.run_tests()
