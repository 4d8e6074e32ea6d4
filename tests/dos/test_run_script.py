"""run_dosbox.sh (what "make run" starts) with no display: DOSBox on a virtual display with
Chronex's announcement on it, a VNC server that answers on the loopback address only, the
lines that say how to connect, no sound errors, and nothing left running once it ends."""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402

SCRIPT = Path(__file__).resolve().parent / "run_dosbox.sh"


def other_addresses():
    """This machine's addresses other than loopback, as far as it has any."""
    result = subprocess.run(["hostname", "-I"], capture_output=True, text=True)
    return [a for a in result.stdout.split() if not a.startswith("127.") and ":" not in a]


def accepts(address, port):
    with socket.socket() as s:
        s.settimeout(2)
        try:
            s.connect((address, port))
            return s.recv(12)
        except OSError:
            return None


class RunWithoutDisplay(unittest.TestCase):

    def test_dosbox_comes_up_behind_a_loopback_vnc_server_and_everything_ends_with_it(self):
        folder = Path(tempfile.mkdtemp(prefix="chronex-run-"))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
        env["HOME"] = str(folder)
        script = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "bash", str(SCRIPT),
                                   str(harness.build_dir()), str(folder / "c")],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  start_new_session=True)
        try:
            text = ""
            deadline = time.monotonic() + 20
            while "Type EXIT" not in text and time.monotonic() < deadline:
                line = script.stdout.readline()
                if not line:
                    break
                text += line
            port = int(re.search(r"port (\d+) on 127\.0\.0\.1", text).group(1))
            display = re.search(r"virtual display (:\d+)", text).group(1)
            self.assertIn(f"vncviewer localhost::{port}", text)
            self.assertRegex(text, rf"ssh -L {port}:localhost:{port} \S+@\S+")

            self.assertEqual(accepts("127.0.0.1", port), b"RFB 003.008\n")
            for address in other_addresses():
                self.assertIsNone(accepts(address, port), f"the VNC server answers on {address}")

            xenv = dict(env, DISPLAY=display)
            decoder = harness.ScreenDecoder(*harness.fonts())
            screen = None
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=xenv,
                                      capture_output=True)
                if shot.returncode == 0:
                    screen, _ = decoder.decode(harness.parse_ppm(shot.stdout), 16)
                    if "Going resident, Hotkey <Alt><LtShift><T>" in screen:
                        break
                time.sleep(0.2)
            self.assertIn("Going resident, Hotkey <Alt><LtShift><T>", screen, screen.dump() if screen else "")
        finally:
            # The script alone is stopped: it must take its display, server and DOSBox along.
            if script.poll() is None:
                script.send_signal(signal.SIGTERM)
            rest, _ = script.communicate(timeout=15)
            try:
                os.killpg(script.pid, 0)
                left = True
                os.killpg(script.pid, signal.SIGKILL)
            except ProcessLookupError:
                left = False
        self.assertFalse(left, "a process of the script outlived it")
        logs = text + rest + "".join(p.read_text(errors="replace") for p in folder.glob("*.log"))
        self.assertNotIn("ALSA", logs)
        self.assertIsNone(accepts("127.0.0.1", port), "the VNC server ended with DOSBox")
        subprocess.run(["rm", "-rf", str(folder)])


if __name__ == "__main__":
    harness.run_tests()
