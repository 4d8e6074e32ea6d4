"""CHRONEX.EXE /S in DOSBox: the lines it writes to a redirected standard output and the exit
code a batch file reads, without and with a resident copy."""

import datetime
import re
import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines  # noqa: E402


def day_number(date):
    """Days since 1 January 1600."""
    return (date - datetime.date(1600, 1, 1)).days


def status_record(name, running, moment):
    """The 39 bytes of Client.tbr: hot key, name, time, date, Running byte, reserved word."""
    seconds = moment.hour * 3600 + moment.minute * 60 + moment.second
    return (struct.pack("<HB", 0x0A14, len(name)) + name.encode().ljust(25, b"\0")
            + struct.pack("<iiBH", seconds, day_number(moment.date()), running, 0))


def lines(data):
    return data.decode("ascii").split("\r\n")


class StatusOption(unittest.TestCase):

    def test_each_state_gives_its_lines_and_exit_code_from_a_batch_file(self):
        # DOSBox's clock follows the host's: a start three hours and five minutes ago.
        start = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(hours=3, minutes=5)
        running = status_record("Acme Ltd", 1, start)
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.write_file("RUNNING.TBR", running)
            dos.write_file("STOPPED.TBR", status_record("Bob's Bikes", 0, start))
            dos.write_file("SHORT.TBR", running[:30])
            dos.run([
                *exit_code_lines("CHRONEX.EXE /S > NOFILE.TXT", "NOFILE.EXT"),
                "copy RUNNING.TBR CLIENT.TBR",
                *exit_code_lines("CHRONEX.EXE /s > RUNNING.TXT", "RUNNING.EXT"),
                "copy STOPPED.TBR CLIENT.TBR",
                *exit_code_lines("CHRONEX.EXE /S > STOPPED.TXT", "STOPPED.EXT"),
                "copy SHORT.TBR CLIENT.TBR",
                *exit_code_lines("CHRONEX.EXE /S > SHORT.TXT", "SHORT.EXT"),
            ])
            when = start.strftime("%m/%d/%y %H:%M:%S")
            self.assertEqual(dos.read_exit_code("NOFILE.EXT"), 1)
            self.assertEqual(lines(dos.read_file("NOFILE.TXT")),
                             ["Chronex is not resident", "No client yet: there is no Client.TBR file", ""])
            self.assertEqual(dos.read_exit_code("RUNNING.EXT"), 0)
            out = lines(dos.read_file("RUNNING.TXT"))
            self.assertEqual(out[:2], ["Chronex is not resident", "Client: Acme Ltd"])
            found = re.fullmatch(r"Time running since (.{17}), for (\d+):(\d\d):(\d\d)", out[2])
            self.assertIsNotNone(found, out)
            self.assertEqual(found.group(1), when)
            length = int(found.group(2)) * 3600 + int(found.group(3)) * 60 + int(found.group(4))
            # DOSBox's clock may lag the host's by a few seconds.
            self.assertTrue(3 * 3600 + 5 * 60 - 10 <= length <= 3 * 3600 + 5 * 60 + 60, out[2])
            self.assertEqual(dos.read_exit_code("STOPPED.EXT"), 1)
            self.assertEqual(lines(dos.read_file("STOPPED.TXT")),
                             ["Chronex is not resident", "Client: Bob's Bikes", f"Time stopped since {when}", ""])
            self.assertEqual(dos.read_exit_code("SHORT.EXT"), 2)
            self.assertEqual(lines(dos.read_file("SHORT.TXT")),
                             ["Chronex is not resident", "Client.TBR is damaged: shorter than one record", ""])
            self.assertEqual(dos.read_file("CLIENT.TBR"), running[:30], "/S never writes the status file")

    def test_a_resident_copy_is_named_with_its_hot_key_and_its_memory(self):
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBR", status_record("Acme Ltd", 0, datetime.datetime(2026, 3, 11, 9, 15, 30)))
            dos.start(["CHRONEX.EXE", *exit_code_lines("CHRONEX.EXE /S > RESIDENT.TXT"), "CHRONEX.EXE /U"])
            dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>")
            dos.press("Return")
            self.assertEqual(dos.read_exit_code(), 1)
            out = lines(dos.read_file("RESIDENT.TXT"))
            # In upper memory the line adds the block's place.
            place = r" bytes in upper memory at [C-F][0-9A-F]{3}h" if dos.umb else " bytes in memory"
            found = re.fullmatch(r"Chronex is resident, hot key <Alt><LtShift><T>, (\d+)" + place, out[0])
            self.assertIsNotNone(found, out)
            # Only the PSP's first 96 bytes and the kernel stay in DOS memory, as the link laid
            # them out, within 4,352 bytes with the block's header.
            self.assertEqual(int(found.group(1)), 96 + 16 * kernel_paragraphs(), out[0])
            self.assertTrue(int(found.group(1)) <= 4352 - 16, out[0])
            self.assertEqual(out[1:], ["Client: Acme Ltd", "Time stopped since 03/11/26 09:15:30", ""])
            dos.wait_for_message_box("Chronex successfully unloaded")
            dos.press("Return")


def kernel_paragraphs():
    """The resident kernel's size in paragraphs, from the program's linker map."""
    for line in (harness.build_dir() / "CHRONEX.map").read_text().splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[1] == "__kernel_paras":
            return int(fields[0], 16)
    raise AssertionError("no __kernel_paras in CHRONEX.map")


if __name__ == "__main__":
    harness.run_tests()
