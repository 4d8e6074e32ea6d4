"""The session "make demo" runs still goes through: each step's screenshot is a readable PNG
of the DOSBox window, and the report it printed adds up the periods it was given and made."""

import re
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import demo  # noqa: E402
import harness  # noqa: E402


def png_size(data):
    """Width and height of a PNG, after checking its signature and every chunk's CRC."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, size = 8, None
    while at < len(data):
        length, = struct.unpack_from(">I", data, at)
        body = data[at + 4:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        assert zlib.crc32(body) & 0xFFFFFFFF == crc, body[:4]
        if body[:4] == b"IHDR":
            size = struct.unpack_from(">II", body, 4)
        at += 12 + length
    return size


class Demo(unittest.TestCase):

    def test_the_session_leaves_its_screenshots_and_the_report(self):
        with tempfile.TemporaryDirectory(prefix="chronex-demo-") as folder:
            shots, report = demo.run(Path(folder))
            self.assertEqual(len(shots), 7)
            for path in shots:
                self.assertEqual(png_size(path.read_bytes()), (640, 400), path.name)
            text = report.read_bytes().decode("cp437")
            self.assertIn("Acme Ltd Report", text)

            def seconds(h, m, s):
                return int(h) * 3600 + int(m) * 60 + int(s)
            periods = [seconds(*found) for found in re.findall(r"\d\d:\d\d:\d\d  (\d+):(\d\d):(\d\d) *\r\n", text)]
            total = seconds(*re.search(r"Elapsed Time: +(\d+):(\d\d):(\d\d)", text).groups())
            self.assertEqual(len(periods), 3, text)
            self.assertEqual(periods[:2], [3 * 3600 + 30 * 60, 2 * 3600 + 45 * 60])
            self.assertEqual(sum(periods), total, "the total is the sum of the periods")


if __name__ == "__main__":
    harness.run_tests()
