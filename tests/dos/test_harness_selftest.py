"""Proves the DOS test harness: screen reading, typing, mouse, exit codes and session isolation."""

import random
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import DosSession, exit_code_lines, tool  # noqa: E402

PROMPT_ATTR = 0x07


def render(font, cells, cursor_at=None):
    """Pixels DOSBox would show for rows of (code, attr); cursor_at = (col, row) draws the
    underline cursor there in the cell's foreground colour."""
    palette = [bytes.fromhex(rgb) for rgb in harness.PALETTE]
    rows, cols = len(cells), len(cells[0])
    out = bytearray()
    for r in range(rows):
        for y in range(font.height):
            for c in range(cols):
                code, attr = cells[r][c]
                bits = font.glyphs[code][y]
                if cursor_at == (c + 1, r + 1) and y in font.cursor_lines:
                    bits = 0xFF
                fg, bg = palette[attr & 0x0F], palette[(attr >> 4) & 0x07]
                out += b"".join(fg if bits & (0x80 >> x) else bg for x in range(8))
    return cols * 8, rows * font.height, bytes(out)


class ScreenDecoding(unittest.TestCase):
    """The decoder against pictures drawn from the dumped fonts, no DOSBox needed beyond the dump."""

    @classmethod
    def setUpClass(cls):
        cls.font16, cls.font8 = harness.fonts()

    def decode(self, cells, font, cursor_at=None):
        decoder = harness.ScreenDecoder(self.font16, self.font8)
        return decoder.decode(render(font, cells, cursor_at), font.height)

    def test_every_glyph_in_every_colour_pair_reads_back(self):
        # 256 glyphs x all 128 visible attributes in a random order, 25 rows of 80 per picture.
        pairs = [(code, attr) for code in range(256) for attr in range(128)]
        random.Random(437).shuffle(pairs)
        ambiguous_pairs = {0x07: 0x08, 0x08: 0x07, 0x09: 0x0A, 0x0A: 0x09,
                           0xDC: 0xDF, 0xDF: 0xDC, 0xDD: 0xDE, 0xDE: 0xDD}
        for font in (self.font16, self.font8):
            rows_per_screen = 25 if font.height == 16 else 50
            per_screen = rows_per_screen * 80
            for start in range(0, len(pairs), per_screen):
                chunk = pairs[start:start + per_screen]
                chunk += [(0x20, 0x07)] * (per_screen - len(chunk))
                cells = [chunk[r * 80:(r + 1) * 80] for r in range(rows_per_screen)]
                screen, _ = self.decode(cells, font)
                self.assertEqual((screen.cols, screen.rows), (80, rows_per_screen))
                for r in range(rows_per_screen):
                    for c in range(80):
                        code, attr = cells[r][c]
                        got = screen.cells[r][c]
                        where = f"{font.height}-line cell ({c + 1},{r + 1}) {code:02X}/{attr:02X} read as {got!r}"
                        self.assertTrue(screen.shows(c + 1, r + 1, code, attr), where)
                        blank = code in (0x00, 0x20, 0xFF, 0xDB) or attr >> 4 == attr & 0x0F
                        if not blank and code not in ambiguous_pairs:
                            self.assertEqual((got.code, got.attr), (code, attr), where)
                            self.assertTrue(got.sure, where)

    def test_documented_choices_for_look_alike_cells(self):
        font = self.font16
        row = ([(0x20, 0x70)] * 10 + [(0xDC, 0x70), (0xFF, 0x70), (0x41, 0x70), (0xDB, 0x07), (0x20, 0x07),
               (0xDB, 0x1F), (0x42, 0x1F)] + [(0x20, 0x07)] * 63)
        screen, _ = self.decode([row], font)
        # A half block between light grey cells takes the light grey background.
        self.assertEqual((screen.char(11, 1), screen.attr(11, 1)), (0xDC, 0x70))
        # Invisible glyphs read as a blank; the foreground comes from the row's neighbours.
        self.assertEqual((screen.char(12, 1), screen.attr(12, 1)), (0x20, 0x70))
        self.assertFalse(screen.cell(12, 1).sure)
        # A full block reads as a blank in its own colour, and shows() still confirms it.
        self.assertEqual((screen.char(14, 1), screen.cell(14, 1).bg), (0x20, 0x7))
        self.assertTrue(screen.shows(14, 1, 0xDB, 0x07))
        self.assertFalse(screen.shows(14, 1, 0xDB, 0x70))
        # A bright full block cannot be a blank; its background comes from the neighbour.
        self.assertEqual((screen.char(16, 1), screen.attr(16, 1)), (0xDB, 0x1F))

    def test_cursor_over_a_cell(self):
        for font in (self.font16, self.font8):
            cells = [[(0x41, 0x1E), (0x20, 0x07), (0x67, 0x07)]]
            screen, unsure = self.decode(cells, font, cursor_at=(1, 1))
            self.assertEqual((screen.char(1, 1), screen.attr(1, 1), screen.cell(1, 1).cursor), (0x41, 0x1E, True))
            self.assertFalse(unsure)
            for col in (2, 3):  # " "/"_" and "g"/"q" differ only under the cursor
                _, unsure = self.decode(cells, font, cursor_at=(col, 1))
                self.assertTrue(unsure, f"{font.height}-line cursor at column {col}")


class MessageBoxCheck(unittest.TestCase):
    """message_box_problems() accepts the program's box and names each kind of fault."""

    MESSAGE = "Unknown option /X"

    def box_screen(self, change=None):
        box = harness.message_box_layout(self.MESSAGE)
        cells = [[harness.Cell(0x20, 0x07) for _ in range(80)] for _ in range(25)]

        def put(col, row, code, attr):
            cells[row - 1][col - 1] = harness.Cell(code, attr)

        left, right, top, bottom = box["frame_left"], box["frame_right"], box["frame_top"], box["frame_bottom"]
        for row in range(top, bottom + 1):
            for col in range(left, right + 1):
                edge_row, edge_col = row in (top, bottom), col in (left, right)
                code = {(True, True): None, (True, False): 0xCD, (False, True): 0xB3}.get((edge_row, edge_col), 0x20)
                put(col, row, code if code is not None else 0x20, 0x7F if edge_row or edge_col else 0x70)
        for (col, row), code in {(left, top): 0xD5, (right, top): 0xB8, (left, bottom): 0xD4,
                                 (right, bottom): 0xBE}.items():
            put(col, row, code, 0x7F)
        for i, ch in enumerate(self.MESSAGE):
            put(box["message_col"] + i, box["message_row"], ord(ch), 0x70)
        button, row = box["button_col"], box["button_row"]
        for i, ch in enumerate(" Ok  "):
            put(button + i, row, ord(ch), 0x2F if ch != " " else 0x20)
        put(button + 5, row, 0xDC, 0x70)  # the button's shadow
        for col in range(button + 1, button + 6):
            put(col, row + 1, 0xDF, 0x70)
        if change:
            change(put, box)
        return harness.Screen(cells, harness.fonts()[0])

    def test_right_box_passes(self):
        self.assertEqual(harness.message_box_problems(self.box_screen(), self.MESSAGE), [])

    def test_each_fault_is_named(self):
        faults = {
            "corner": lambda put, box: put(box["frame_left"], box["frame_top"], 0xC9, 0x7F),
            "edge colour": lambda put, box: put(box["frame_right"], 9, 0xB3, 0x70),
            "interior": lambda put, box: put(box["interior_left"] + 1, 14, 0x20, 0x07),
            "message": lambda put, box: put(box["message_col"], box["message_row"], ord("u"), 0x70),
            "button colour": lambda put, box: [put(box["button_col"] + i, box["button_row"], ord(ch), 0x70)
                                               for i, ch in enumerate(" Ok  ")],
            "button label": lambda put, box: put(box["button_col"] + 2, box["button_row"], ord("K"), 0x2F),
        }
        for name, change in faults.items():
            with self.subTest(fault=name):
                self.assertNotEqual(harness.message_box_problems(self.box_screen(change), self.MESSAGE), [])


class QuestionBoxCheck(unittest.TestCase):
    """A question's box has O&K and Cancel centred under its text: the check takes that box
    for a question and refuses it for a message, and the other way round."""

    def screen(self, message, question):
        box = harness.message_box_layout(message, question)
        cells = [[harness.Cell(0x20, 0x07) for _ in range(80)] for _ in range(25)]

        def put(col, row, code, attr):
            cells[row - 1][col - 1] = harness.Cell(code, attr)

        left, right, top, bottom = box["frame_left"], box["frame_right"], box["frame_top"], box["frame_bottom"]
        for row in range(top, bottom + 1):
            for col in range(left, right + 1):
                edge = row in (top, bottom) or col in (left, right)
                put(col, row, 0xCD if row in (top, bottom) else 0xB3 if edge else 0x20, 0x7F if edge else 0x70)
        for (col, row), code in {(left, top): 0xD5, (right, top): 0xB8, (left, bottom): 0xD4,
                                 (right, bottom): 0xBE}.items():
            put(col, row, code, 0x7F)
        for i, ch in enumerate(message):
            put(box["message_col"] + i, box["message_row"], ord(ch), 0x70)
        for start, width, name in box["buttons"]:
            label = name.center(width)
            for i, ch in enumerate(label):
                put(start + i, box["button_row"], ord(ch), 0x2F)
        return harness.Screen(cells, harness.fonts()[0])

    def test_each_box_passes_as_itself_only(self):
        for message in ("Delete the period 01/03/95 13:00:00 - 01/03/95 14:00:00?", "Go?"):
            with self.subTest(message=message):
                question = self.screen(message, True)
                self.assertEqual(harness.message_box_problems(question, message, question=True), [])
                self.assertNotEqual(harness.message_box_problems(question, message), [])
                self.assertNotEqual(harness.message_box_problems(self.screen(message, False), message,
                                                                 question=True), [])


class DosBoxScreens(unittest.TestCase):
    """Real DOSBox output read back cell by cell."""

    def test_echo_and_type_read_back_with_attributes(self):
        box = ["\u2554\u2550\u2550\u2566\u2557 \u2665\u263a\u00e9\u00df\u00bd\u2591\u2592\u2593\u2584\u2580",
               "\u2551Ab\u2502\u2551 \u2500\u253c\u2524\u00a3\u00a5\u03c0\u221e\u2248",
               "\u255a\u2550\u2550\u2569\u255d"]
        with DosSession() as dos:
            dos.write_file("BOX.TXT", "\n".join(box) + "\n")
            dos.start(["echo Hello, DOS world! 0123456789", "type BOX.TXT"])
            dos.wait_done()
            screen = dos.wait_for("C:\\>type BOX.TXT")
            lines = [line.rstrip() for line in screen.lines()]
            start = lines.index("C:\\>echo Hello, DOS world! 0123456789")
            shown = [line for line in lines[start:] if line]
            self.assertEqual(shown, ["C:\\>echo Hello, DOS world! 0123456789",
                                     "Hello, DOS world! 0123456789",
                                     "C:\\>type BOX.TXT", *box, "C:\\>"], screen.dump())
            box_row = lines.index(box[0]) + 1
            self.assertEqual(screen.codes(box_row, 1, 6), [0xC9, 0xCD, 0xCD, 0xCB, 0xBB, 0x20])
            self.assertEqual(screen.codes(box_row + 2, 1, 5), [0xC8, 0xCD, 0xCD, 0xCA, 0xBC])
            self.assertEqual(screen.codes(box_row, 15, 16), [0xDC, 0xDF])
            for row in range(1, screen.rows + 1):
                self.assertEqual(set(screen.attrs(row)), {PROMPT_ATTR}, f"row {row}\n{screen.dump()}")
            self.assertTrue(all(cell.code is not None for row in screen.cells for cell in row))

    def test_small_fonts_read_back(self):
        for rows in (50, 43):
            with self.subTest(rows=rows), DosSession() as dos:
                dos.copy_in(tool("SETROWS"))
                dos.start([f"SETROWS.COM {rows}", "echo Rows \u2554\u2550\u2557 ok"])
                dos.wait_done()
                screen = dos.wait_for("Rows \u2554\u2550\u2557 ok")
                self.assertEqual((screen.cols, screen.rows), (80, rows))
                line, = [r for r in range(1, rows + 1) if screen.text(r).startswith("Rows")]
                self.assertEqual(screen.text(line).rstrip(), "Rows \u2554\u2550\u2557 ok")
                self.assertEqual(set(screen.attrs(line)), {PROMPT_ATTR})

    def test_wait_for_timeout_shows_the_screen(self):
        with DosSession() as dos:
            dos.start(["echo visible text"])
            dos.wait_done()
            with self.assertRaises(harness.WaitTimeout) as raised:
                dos.wait_for("text that never appears", timeout=0.5)
            self.assertIn("visible text", str(raised.exception))
            self.assertIn("1-80:07", str(raised.exception))


class Typing(unittest.TestCase):

    def test_typed_line_and_chord_reach_the_prompt(self):
        with DosSession() as dos:
            dos.start([])
            dos.wait_done()
            dos.wait_for("C:\\>")
            # Every printable ASCII character, typed at the prompt and never run.
            typed = "rem Mixed Case 123 ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./"
            dos.type_text(typed)
            screen = dos.wait_for(lambda s: s.find("C:\\>" + typed) is not None)
            col, row = screen.find("C:\\>" + typed)
            dos.press("Escape")  # the shell drops the line, marking it with a backslash
            dos.wait_for(lambda s: s.text(row).rstrip() == "C:\\>" + typed + "\\")
            dos.chord(["Shift_L", "e"])
            dos.type_text("cho typed ")
            dos.chord(["Shift_L", "o"])
            dos.type_text("k\n")
            screen = dos.wait_for(lambda s: "typed Ok" in [line.rstrip() for line in s.lines()])
            self.assertEqual(screen.text(row + 1).rstrip(), "Echo typed Ok")
            self.assertEqual(screen.text(row + 2).rstrip(), "typed Ok")
            self.assertEqual(set(screen.attrs(row + 2)), {PROMPT_ATTR})


class ExitCodes(unittest.TestCase):

    def test_exit_codes_come_back_through_errorlevel(self):
        codes = [0, 1, 2, 37, 128, 254, 255]
        with DosSession() as dos:
            dos.copy_in(tool("EXITCODE"))
            lines = []
            for code in codes:
                lines += exit_code_lines(f"EXITCODE.COM {code}", f"CODE{code}.TXT")
            dos.run(lines)
            self.assertEqual([dos.read_exit_code(f"CODE{code}.TXT") for code in codes], codes)


class Mouse(unittest.TestCase):

    def test_pointer_moves_and_clicks_on_text_cells(self):
        with DosSession() as dos:
            dos.copy_in(tool("MOUSEPOS"))
            dos.start(["cls", *exit_code_lines("MOUSEPOS.COM", "COL.TXT"),
                       *exit_code_lines("MOUSEPOS.COM R", "ROW.TXT")])

            def pointer_cells(screen):
                # the driver draws its pointer by inverting the cell's colours: 07h -> 70h
                return [(c, r) for r in range(1, screen.rows + 1) for c in range(1, screen.cols + 1)
                        if screen.attr(c, r) == 0x70]

            dos.wait_for(lambda s: pointer_cells(s) == [(41, 13)])
            dos.move_mouse(10, 5)
            dos.wait_for(lambda s: pointer_cells(s) == [(10, 5)])
            dos.click(10, 5)
            self.assertEqual(dos.read_exit_code("COL.TXT"), 10)
            dos.click(80, 25)
            self.assertEqual(dos.read_exit_code("ROW.TXT"), 25)


class Isolation(unittest.TestCase):

    def test_parallel_sessions_share_nothing(self):
        with DosSession() as first, DosSession() as second:
            first.start([])
            second.start([])
            self.assertNotEqual(first.display, second.display)
            self.assertNotEqual(first.drive, second.drive)
            first.wait_for("C:\\>")
            second.wait_for("C:\\>")
            first.type_text("echo first>ONE.TXT\n")
            second.type_text("echo second>TWO.TXT\n")
            self.assertEqual(first.wait_file("ONE.TXT", lambda d: d.endswith(b"\r\n")), b"first\r\n")
            self.assertEqual(second.wait_file("TWO.TXT", lambda d: d.endswith(b"\r\n")), b"second\r\n")
            self.assertFalse(first.file("TWO.TXT").exists())
            self.assertFalse(second.file("ONE.TXT").exists())
            self.assertNotIn("second", first.screen())
            self.assertNotIn("first", second.screen())
            roots = (first.root, second.root)
        keep = harness._keep_mode() in ("1", "yes", "true", "all")
        for root in roots:
            self.assertEqual(root.exists(), keep)


if __name__ == "__main__":
    harness.run_tests()
