"""A long client-name file in DOSBox: with 1,200 names, far beyond the old fixed list of 300,
Start knows a client stored near the end of the file, and Delete's list reaches its last
name, all within the pop-up's heap."""

import datetime
import struct
import unittest

from harness import DosSession, run_tests

HOT_KEY = ["Alt_L", "Shift_L", "t"]
MENU = "S(tart) E(nd) P(ause time) R(eport) M(odify) D(elete) H(ot key) Q(uit)"
COUNT = 1200


def pstring(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def client_record(name):
    return pstring(name, 25) + struct.pack("<H", 1)


def status_record(name, time, date, running):
    return struct.pack("<H", 0x0A14) + pstring(name, 25) + struct.pack("<iiBH", time, date, running, 0)


def log_names(data):
    return [(data[at + 1:at + 1 + data[at]].decode("cp437"), data[at + 27:at + 27 + data[at + 26]].decode("cp437"))
            for at in range(0, len(data) - len(data) % 45, 45)]


def name_of(n):
    return f"Client {n:04d}"


class ClientListTest(unittest.TestCase):
    def test_a_long_client_file_is_known_and_listed_to_its_end(self):
        today = (datetime.date.today() - datetime.date(1600, 1, 1)).days
        names = b"".join(client_record(name_of(n)) for n in range(1, COUNT + 1))
        with DosSession() as dos:
            dos.copy_in(dos.build / "CHRONEX.EXE")
            dos.write_file("CLIENT.TBP", names)
            dos.write_file("CLIENT.TBR", status_record("None", 100, today, 0))
            dos.start(["CHRONEX.EXE"])
            dos.wait_for("Going resident")
            dos.press("Return")
            dos.wait_done()

            def menu():
                return dos.wait_for(lambda s: s.text(1).rstrip() == MENU and "Current Client" in s)

            dos.chord(HOT_KEY)
            menu()
            # A stored name near the end of the file is a known client: nothing is added.
            dos.type_text("s")
            screen = dos.wait_for("Start a New or Old Client's Time")
            self.assertIsNone(screen.find("left out"), "every name fits in the heap")
            dos.press("Tab", "Tab")
            dos.type_text("client 1150")
            dos.press("Return")
            self.assertIn("client 1150", menu().text(6))
            self.assertEqual(dos.read_file("CLIENT.TBP"), names)
            self.assertEqual(log_names(dos.read_file("CLIENT.TBD")), [("CLIENT 1150", "Start time")])

            # Delete's list reaches the last name of the sorted list.
            dos.type_text("d")
            dos.wait_for("Delete a Client")
            dos.press("End")
            dos.wait_for(name_of(COUNT))
            dos.press("Return")
            menu()
            kept = b"".join(client_record(name_of(n)) for n in range(1, COUNT))
            self.assertEqual(dos.read_file("CLIENT.TBP"), kept)
            self.assertEqual(dos.read_file("OLDCLNT.TBP"), names)
            dos.type_text("q")


if __name__ == "__main__":
    run_tests()
