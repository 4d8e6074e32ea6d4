"""CHRONEX /IDLE:1: a client started, a little over a minute without a key, and the next
pop-up asks about that time first; Drop ends the period at the last key and starts a new one
at the moment of the question, with the records End and Start write."""

import re
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession  # noqa: E402
from test_commands import HOT_KEY, MENU, log_entries, status_fields  # noqa: E402


class IdleTime(unittest.TestCase):

    def test_a_pop_up_after_a_minute_without_a_key_asks_and_drop_splits_the_period(self):
        with DosSession() as dos:
            dos.copy_in(harness.build_dir() / "CHRONEX.EXE")
            dos.start(["CHRONEX.EXE /IDLE:1 /Q"])
            dos.wait_for("Chronex 1.0 resident, hot key <Alt><LtShift><T>")
            dos.wait_done()

            dos.chord(HOT_KEY)
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("s")
            dos.wait_for("Start a New or Old Client's Time")
            dos.press("Tab", "Tab")            # the time and date of now, to the name
            dos.type_text("Acme Ltd")
            dos.press("Return")
            dos.wait_for(lambda s: "Time running" in s)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)
            (start,) = log_entries(dos.read_file("CLIENT.TBD"))
            # The last key, at the prompt, a few seconds after the start (a key in the start's
            # own second does not lie after it).
            time.sleep(3)
            dos.press("Escape")
            last_key = time.monotonic()

            # Over a minute after it, with room for DOSBox's clock falling behind on a busy
            # machine.
            time.sleep(max(0.0, last_key + 70 - time.monotonic()))
            dos.chord(HOT_KEY)
            screen = dos.wait_for("No key pressed since", timeout=20)
            found = re.search(r"No key pressed since (\d\d):(\d\d) \((\d+) minutes?\)\.", "\n".join(screen.lines()))
            self.assertIsNotNone(found, screen.dump())
            self.assertIn("Was that time work for Acme Ltd?", "\n".join(screen.lines()))
            dos.type_text("d")
            dos.wait_for(lambda s: s.text(1).rstrip() == MENU)
            dos.type_text("q")
            dos.wait_for(lambda s: MENU not in s)

            entries = log_entries(dos.read_file("CLIENT.TBD"))
            self.assertEqual(len(dos.read_file("CLIENT.TBD")), 3 * 45)
            self.assertEqual(entries[0], start)
            (_, stop_label, stop_time, stop_date), (name, start_label, new_time, new_date) = entries[1:]
            self.assertEqual((entries[1][0], stop_label, name, start_label),
                             ("ACME LTD", "Stop time", "ACME LTD", "Start time"))
            # The stop is the last key, the Escape at the prompt, as the question said.
            self.assertEqual((stop_time // 3600, stop_time // 60 % 60), (int(found.group(1)), int(found.group(2))))
            self.assertGreater((stop_date - start[3]) * 86400 + stop_time - start[2], 1)
            idle = (new_date - stop_date) * 86400 + new_time - stop_time
            self.assertGreaterEqual(idle, 60)
            self.assertEqual(idle // 60, int(found.group(3)))
            # The status is the new start's, as Start writes it.
            hot_key, status_name, time_field, date_field, running, _ = status_fields(dos.read_file("CLIENT.TBR"))
            self.assertEqual((status_name, time_field, date_field, running), ("Acme Ltd", new_time, new_date, 1))


if __name__ == "__main__":
    harness.run_tests()
