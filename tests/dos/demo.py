"""A short session with Chronex in DOSBox on a virtual display, for "make demo": install, a
Start, an End and a report to a file, over a DOS screen with a file listed on it. Leaves a
screenshot (PNG) of each step and the report in the output folder.

    python3 tests/dos/demo.py --build build/dos --out build/demo
"""

import argparse
import datetime
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402
from test_commands import HOT_KEY, MENU, client_record, day_number, log_record, seconds  # noqa: E402

AGENDA = """\
Project meeting, Thursday
  1. Acme Ltd: the new order screens, first draft
  2. Bob's Bikes: spare parts list, prices for March
  3. Time sheets for the quarter, due Friday
"""


def write_png(path, image):
    """An RGB picture as a PNG file, written with zlib alone."""
    width, height, pixels = image
    rows = b"".join(b"\0" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def earlier_periods():
    """Two days of Acme Ltd's time before today, for the report to add up."""
    today = datetime.date.today()
    log = b""
    for days_ago, start, stop in ((2, (9, 0, 0), (12, 30, 0)), (1, (14, 0, 0), (16, 45, 0))):
        day = day_number(today - datetime.timedelta(days=days_ago))
        log += log_record("ACME LTD", "Start time", seconds(*start), day)
        log += log_record("ACME LTD", "Stop time", seconds(*stop), day)
    return [("CLIENT.TBP", client_record("Acme Ltd") + client_record("Bob's Bikes")), ("CLIENT.TBD", log)]


def run(out):
    out.mkdir(parents=True, exist_ok=True)
    shots = []

    def shot(dos, name, screen):
        path = out / f"{name}.png"
        write_png(path, screen.image)
        shots.append(path)

    def menu(dos):
        return dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)

    with DosSession() as dos:
        dos.copy_in(dos.build / "CHRONEX.EXE")
        for name, data in earlier_periods():
            dos.write_file(name, data)
        dos.write_file("AGENDA.TXT", AGENDA)
        dos.start(["CHRONEX.EXE"])
        shot(dos, "1-install", dos.wait_for_message_box("Going resident, Hotkey <Alt><LtShift><T>"))
        dos.press("Return")
        dos.wait_done()
        dos.type_text("type AGENDA.TXT\n")
        dos.wait_for("Time sheets for the quarter")

        dos.chord(HOT_KEY)
        shot(dos, "2-popup", menu(dos))
        dos.type_text("s")
        dos.wait_for("Start a New or Old Client's Time")
        began = datetime.datetime.now() - datetime.timedelta(minutes=80)
        if began.date() == datetime.date.today():   # started at a quarter to, today
            dos.chord(["Alt_L", "t"])
            dos.type_text(began.strftime("%H") + "4500")
        dos.press("Tab", "Tab")            # past the time and the date to the client's name
        dos.type_text("Acme Ltd")
        shot(dos, "3-start", dos.wait_for("Acme Ltd"))
        dos.press("Return")
        shot(dos, "4-running", dos.wait_for(lambda s: "Time running" in s and MENU in s))
        dos.type_text("e")
        shot(dos, "5-end", dos.wait_for("Stop a Client's Time"))
        dos.press("Return")
        menu(dos)
        dos.type_text("r")
        dos.wait_for("Report on a Client")
        dos.type_text("REPORT.TXT")
        dos.press("Tab")                   # to the client list, on its first item: Acme Ltd
        shot(dos, "6-report", dos.wait_for(lambda s: "REPORT.TXT" in s))
        dos.press("Return")
        dos.wait_for_message_box("Report written to REPORT.TXT: 1 page")
        dos.press("Return")
        menu(dos)
        dos.type_text("q")
        shot(dos, "7-back", dos.wait_for(lambda s: MENU not in s and "Time sheets for the quarter" in s))
        report = out / "REPORT.TXT"
        report.write_bytes(dos.wait_file("REPORT.TXT", lambda data: b"Elapsed Time:" in data))
    return shots, report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the DOS build folder")
    parser.add_argument("--out", required=True, type=Path, help="where the pictures and the report go")
    args = parser.parse_args()
    harness.BUILD_DIR = args.build
    shots, report = run(args.out.resolve())
    print("Screenshots of the session:")
    for path in shots:
        print(f"  {path}")
    print(f"The report it printed to a file: {report}")


if __name__ == "__main__":
    main()
