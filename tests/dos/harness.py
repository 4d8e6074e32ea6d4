"""Runs DOSBox on a private headless X display for the DOS tests: start-up, keys, screen reading, files and exit codes.

Coordinates are 1-based throughout (column 1..80, row 1..25/43/50), the way
the program's own screen layouts are described.

Typical use:

    with DosSession() as dos:
        dos.copy_in(dos.build / "CHRONEX.EXE")
        dos.start(exit_code_lines("CHRONEX.EXE /U"))
        screen = dos.wait_for("Chronex not loaded, so it cannot be unloaded")
        dos.press("Return")
        assert dos.read_exit_code() == 0
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOOLS_SOURCE = HERE / "tools"

# Set by run_tests() from --build; DosSession and the tool builders fall back to it.
BUILD_DIR = None

KEY_DELAY_MS = 10          # DOSBox drops keys sent with no gap between them
POLL_INTERVAL = 0.05
END_MARKER = "HARNESS.END"  # written by the autoexec after the test's batch returns
START_BATCH = "START.BAT"

# DOSBox's text palette, exact values; the index is the attribute nibble.
PALETTE = ("000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
           "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF")
_COLOUR_OF_RGB = {bytes.fromhex(rgb): index for index, rgb in enumerate(PALETTE)}

# Code page 437 as drawn: the control range shows glyphs, not controls.
_CP437_LOW = ("\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
              "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
CP437 = tuple(_CP437_LOW[c] if c < 0x20 else ("\u2302" if c == 0x7F else bytes([c]).decode("cp437"))
              for c in range(256))
_CODE_OF_CHAR = {ch: code for code, ch in reversed(list(enumerate(CP437)))}
_CODE_OF_CHAR[" "] = 0x20
_CODE_OF_CHAR.update({"\r": 0x0D, "\n": 0x0A, "\t": 0x09, "\x1a": 0x1A})
UNREADABLE = "\ufffd"


class HarnessError(Exception):
    """The harness itself could not do its job (tool missing, DOSBox died)."""


class WaitTimeout(AssertionError):
    """A waited-for condition never held; the message carries the last screen."""


def to_cp437(text):
    """Text (as CP437 glyphs or plain ASCII) to CP437 bytes; bytes pass through."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    try:
        return bytes(_CODE_OF_CHAR[ch] for ch in text)
    except KeyError as missing:
        raise ValueError(f"{missing} has no CP437 glyph") from None


# --------------------------------------------------------------------------
# Build folder and small DOS tools

def build_dir(explicit=None):
    path = explicit or BUILD_DIR or os.environ.get("CHRONEX_DOS_BUILD")
    if not path:
        raise HarnessError("no build folder: pass --build <build/dos>")
    path = Path(path).resolve()
    path.mkdir(parents=True, exist_ok=True)
    return path


class _BuildLock:
    """Serialises tool building between test scripts running in parallel."""

    def __init__(self, folder):
        folder.mkdir(parents=True, exist_ok=True)
        self.path = folder / ".lock"

    def __enter__(self):
        self.handle = open(self.path, "w")
        fcntl.flock(self.handle, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        fcntl.flock(self.handle, fcntl.LOCK_UN)
        self.handle.close()


def assemble_com(source, output):
    """Assembles a 16-bit GNU as source into a .COM (loaded at 100h)."""
    source, output = Path(source), Path(output)
    if output.exists() and output.stat().st_mtime >= source.stat().st_mtime:
        return output
    output.parent.mkdir(parents=True, exist_ok=True)
    obj = output.with_suffix(".o")
    temp = output.with_name(output.name + ".tmp")
    for command in (["as", "--32", "-o", str(obj), str(source)],
                    ["ld", "-m", "elf_i386", "--oformat", "binary", "-Ttext", "0x100",
                     "-e", "_start", "-o", str(temp), str(obj)]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    obj.unlink()
    os.replace(temp, output)  # atomic, so a parallel reader never sees half a file
    return output


def tool(name, build=None):
    """Path of a built helper program, e.g. tool("EXITCODE") -> <build>/tools/EXITCODE.COM."""
    folder = build_dir(build) / "tools"
    source = TOOLS_SOURCE / f"{name.lower()}.S"
    if not source.exists():
        raise HarnessError(f"no tool source {source}")
    with _BuildLock(folder):
        return assemble_com(source, folder / f"{name.upper()}.COM")


# --------------------------------------------------------------------------
# Fonts

class Font:
    """One BIOS font as DOSBox draws it, indexed by glyph bit pattern."""

    def __init__(self, data, height):
        if len(data) != 256 * height:
            raise HarnessError(f"font of height {height} has {len(data)} bytes")
        self.height = height
        self.glyphs = [bytes(data[c * height:(c + 1) * height]) for c in range(256)]
        # Scan lines of the underline cursor: DOSBox draws 13-14 in 16-line cells and,
        # once a program sets the usual shape 6-7 for 8-line cells, 6-7 there.
        self.cursor_lines = (13, 14) if height == 16 else (6, 7)
        self.by_pattern = {}
        self.by_masked = {}
        for code, glyph in enumerate(self.glyphs):
            self.by_pattern.setdefault(glyph, []).append(code)
            self.by_masked.setdefault(self.mask_cursor(glyph), []).append(code)

    def mask_cursor(self, pattern):
        lines = bytearray(pattern)
        for line in self.cursor_lines:
            lines[line] = 0
        return bytes(lines)


def _preferred(codes):
    """Among glyphs that draw the same pixels, the blank wins, then the lowest code."""
    return 0x20 if 0x20 in codes else min(codes)


_FONT_CACHE = {}


def fonts(build=None):
    """The 8x16 and 8x8 fonts, dumped once from inside DOSBox and cached in the build folder."""
    folder = build_dir(build) / "tools"
    key = str(folder)
    if key in _FONT_CACHE:
        return _FONT_CACHE[key]
    dumper = tool("FONTDUMP", build)
    font16, font8 = folder / "FONT16.BIN", folder / "FONT8.BIN"
    with _BuildLock(folder):
        fresh = all(f.exists() and f.stat().st_mtime >= dumper.stat().st_mtime for f in (font16, font8))
        if not fresh:
            with DosSession(build=build) as dos:
                dos.copy_in(dumper)
                dos.run([dumper.name], timeout=60)
                for name, target in (("FONT16.BIN", font16), ("FONT8.BIN", font8)):
                    found = dos.file(name)
                    if not found.exists():
                        raise HarnessError(f"FONTDUMP.COM wrote no {name}; log:\n{dos.log_tail()}")
                    temp = target.with_name(target.name + ".tmp")
                    shutil.copyfile(found, temp)
                    os.replace(temp, target)
    result = (Font(font16.read_bytes(), 16), Font(font8.read_bytes(), 8))
    _FONT_CACHE[key] = result
    return result


# --------------------------------------------------------------------------
# Screen reading

class Cell:
    """One character cell as read from the screen.

    code   CP437 byte, or None when the cell could not be read (caught mid-redraw).
    attr   attribute byte, background << 4 | foreground, as displayed: with blinking
           enabled a background above 7 cannot be seen, so bit 7 always reads 0.
    sure   False when part of the reading is a choice the pixels cannot make.
           A cell of one colour reads as a blank (20h) in that background, or as a
           full block (DBh) in that foreground when the colour is bright (8-15 cannot
           be backgrounds while bit 7 blinks); 00h and FFh read as 20h. The colour
           that cannot be seen is taken from the nearest cell on the row sharing the
           visible one, else 7 on black and 0 otherwise. The inverse pairs 07/08,
           09/0A, DC/DF, DD/DE are told apart by a background below 8, then by the
           neighbours' background, then the lower code. Screen.shows() compares
           pixels and is the exact check for such cells.
    cursor True when the blinking text cursor was drawn over the cell.
    """

    __slots__ = ("code", "attr", "sure", "cursor")

    def __init__(self, code, attr, sure=True, cursor=False):
        self.code, self.attr, self.sure, self.cursor = code, attr, sure, cursor

    @property
    def char(self):
        return UNREADABLE if self.code is None else CP437[self.code]

    @property
    def fg(self):
        return self.attr & 0x0F

    @property
    def bg(self):
        return self.attr >> 4

    def __eq__(self, other):
        return isinstance(other, Cell) and (self.code, self.attr) == (other.code, other.attr)

    def __repr__(self):
        code = "??" if self.code is None else f"{self.code:02X}"
        return f"Cell({code} {self.char!r} attr {self.attr:02X}{'' if self.sure else ' unsure'})"


def _glyph_pixels(font, code, attr, blink=True):
    """The pixel colours (one tuple per line) a cell with this character and attribute shows;
    with blink (the DOS default) bit 7 blinks the text instead of brightening the background."""
    fg, bg = attr & 0x0F, (attr >> 4) & (0x07 if blink else 0x0F)
    return tuple(tuple(fg if bits & (0x80 >> x) else bg for x in range(8)) for bits in font.glyphs[code])


class Screen:
    """A decoded screenshot: rows of Cells."""

    def __init__(self, rows, font, image=None):
        self.cells = rows
        self.font = font
        self.image = image          # (width, height, raw RGB bytes) of the screenshot
        self.rows = len(rows)
        self.cols = len(rows[0]) if rows else 0

    def cell(self, col, row):
        if not (1 <= col <= self.cols and 1 <= row <= self.rows):
            raise IndexError(f"cell ({col},{row}) outside {self.cols}x{self.rows}")
        return self.cells[row - 1][col - 1]

    def char(self, col, row):
        """CP437 code of the cell, None when unreadable."""
        return self.cell(col, row).code

    def attr(self, col, row):
        return self.cell(col, row).attr

    def text(self, row, first=1, last=None):
        """Row as text (CP437 glyphs as Unicode), columns first..last inclusive."""
        last = self.cols if last is None else last
        return "".join(c.char for c in self.cells[row - 1][first - 1:last])

    def codes(self, row, first=1, last=None):
        last = self.cols if last is None else last
        return [c.code for c in self.cells[row - 1][first - 1:last]]

    def attrs(self, row, first=1, last=None):
        last = self.cols if last is None else last
        return [c.attr for c in self.cells[row - 1][first - 1:last]]

    def lines(self):
        return [self.text(r) for r in range(1, self.rows + 1)]

    def find_all(self, text, rows=None):
        """(col, row) of every place the text starts; text is str or CP437 bytes."""
        wanted = to_cp437(text)
        found = []
        for row in (rows or range(1, self.rows + 1)):
            line = bytes(0x3F if c.code is None else c.code for c in self.cells[row - 1])
            start = line.find(wanted)
            while start >= 0:
                found.append((start + 1, row))
                start = line.find(wanted, start + 1)
        return found

    def find(self, text, rows=None):
        """(col, row) of the first place the text starts, or None."""
        hits = self.find_all(text, rows)
        return hits[0] if hits else None

    def __contains__(self, text):
        return self.find(text) is not None

    def shows(self, col, row, code, attr):
        """True when the cell's pixels are exactly those of this character in this attribute.

        Use this where the pixels cannot tell readings apart (blank vs DB, DC vs DF)."""
        cell = self.cell(col, row)
        if cell.code is None:
            return False
        return _glyph_pixels(self.font, cell.code, cell.attr, blink=False) == _glyph_pixels(self.font, code, attr)

    def same_as(self, other):
        return other is not None and self.cells == other.cells

    def dump(self, with_attrs=True):
        """Readable picture of the screen for failure messages."""
        out = [f"screen {self.cols}x{self.rows} (row: text | attribute runs)"]
        for r in range(1, self.rows + 1):
            line = f"{r:2}|{self.text(r)}|"
            if with_attrs:
                runs, start = [], 1
                attrs = self.attrs(r)
                for c in range(2, self.cols + 2):
                    if c > self.cols or attrs[c - 1] != attrs[start - 1]:
                        runs.append(f"{start}-{c - 1}:{attrs[start - 1]:02X}")
                        start = c
                line += " " + " ".join(runs)
            out.append(line)
        return "\n".join(out)

    def __repr__(self):
        return self.dump(with_attrs=False)


def parse_ppm(data):
    match = re.match(rb"P6\s+(?:#.*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match or match.group(3) != b"255":
        raise HarnessError("screenshot is not an 8-bit binary PPM")
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():match.end() + width * height * 3]
    if len(pixels) != width * height * 3:
        raise HarnessError("screenshot is truncated")
    return width, height, pixels


class ScreenDecoder:
    """Turns screenshots into Screens by matching every cell against the BIOS font."""

    def __init__(self, font16, font8):
        self.fonts = {16: font16, 8: font8}
        self.line_cache = {}
        self.last_height = 16

    def _line(self, raw):
        """Colour -> bit mask of one 8-pixel line, None if a colour is not in the palette."""
        info = self.line_cache.get(raw)
        if info is None and raw not in self.line_cache:
            info = {}
            for x in range(8):
                colour = _COLOUR_OF_RGB.get(raw[x * 3:x * 3 + 3])
                if colour is None:
                    info = None
                    break
                info[colour] = info.get(colour, 0) | (0x80 >> x)
            self.line_cache[raw] = info
        return info

    def _candidates(self, font, infos):
        """Possible (code, fg, bg) readings of one cell; fg None = not visible; flag = cursor seen."""
        if None in infos:
            return [], False
        colours = set()
        for info in infos:
            colours.update(info)
        if len(colours) == 1:
            # A blank in its background colour or a full block in its foreground; bright
            # colours cannot be backgrounds while attribute bit 7 means blink.
            colour = colours.pop()
            return [(0x20, None, colour) if colour < 8 else (0xDB, colour, None)], False
        if len(colours) != 2:
            return [], False
        first, second = colours
        pattern = bytes(info.get(first, 0) for info in infos)
        inverse = bytes(b ^ 0xFF for b in pattern)
        readings = []
        for fg, bg, pat in ((first, second, pattern), (second, first, inverse)):
            codes = font.by_pattern.get(pat)
            if codes:
                readings.append((_preferred(codes), fg, bg))
        if readings:
            return readings, False
        # No glyph draws this: the cursor, in the foreground colour, is on the cell.
        for fg, bg, pat in ((first, second, pattern), (second, first, inverse)):
            if all(pat[line] == 0xFF for line in font.cursor_lines):
                codes = font.by_masked.get(font.mask_cursor(pat))
                if codes:
                    distinct = {font.glyphs[c] for c in codes}
                    readings.append((_preferred(codes), fg, bg, len(distinct) > 1))
        return readings, True

    def decode(self, image, height=None):
        width, total_height, pixels = image
        order = [height] if height else [self.last_height] + [h for h in (16, 8) if h != self.last_height]
        best = None
        for cell_height in order:
            screen, unreadable, cursor_unsure = self._decode_with(image, cell_height)
            if best is None or unreadable < best[1]:
                best = (screen, unreadable, cursor_unsure, cell_height)
            if unreadable == 0:
                break
        screen, unreadable, cursor_unsure, cell_height = best
        if unreadable == 0:
            self.last_height = cell_height
        return screen, cursor_unsure

    def _decode_with(self, image, cell_height):
        width, height, pixels = image
        font = self.fonts[cell_height]
        cols, rows = width // 8, height // cell_height
        stride = width * 3
        raw = []
        for r in range(rows):
            row_cells = []
            top = r * cell_height * stride
            for c in range(cols):
                base = top + c * 24
                infos = [self._line(pixels[base + y * stride:base + y * stride + 24]) for y in range(cell_height)]
                row_cells.append(self._candidates(font, infos))
            raw.append(row_cells)
        return self._resolve(raw, font)

    @staticmethod
    def _resolve(raw, font):
        rows, cols = len(raw), len(raw[0]) if raw else 0
        unreadable = 0
        cursor_unsure = False
        # Background known for certain, for telling inverse pairs apart.
        def certain_bg(r, c):
            if 0 <= r < rows and 0 <= c < cols:
                readings = raw[r][c][0]
                if len(readings) == 1:
                    return readings[0][2]
            return None

        picked = []
        for r in range(rows):
            row_out = []
            for c in range(cols):
                readings, cursor = raw[r][c]
                if not readings:
                    unreadable += 1
                    row_out.append([None, None, 0, False, False])
                    continue
                sure = len(readings) == 1
                if cursor:
                    readings = sorted(readings, key=lambda rd: rd[2] >= 8)[:1]
                    cursor_unsure = cursor_unsure or readings[0][3]
                choice = readings[0]
                if len(readings) > 1:
                    around = [certain_bg(r, c - 1), certain_bg(r, c + 1), certain_bg(r - 1, c), certain_bg(r + 1, c)]
                    choice = max(readings, key=lambda rd: (rd[2] < 8, sum(bg == rd[2] for bg in around), -rd[0]))
                code, fg, bg = choice[:3]
                row_out.append([code, fg, bg, sure and fg is not None and bg is not None, cursor])
            picked.append(row_out)

        result = []
        for row_out in picked:
            guessed = ScreenDecoder._guess_missing_colours(row_out)
            cells = []
            for c, (code, fg, bg, sure, cursor) in enumerate(row_out):
                if code is None:
                    cells.append(Cell(None, 0, False, False))
                    continue
                if fg is None:
                    fg = guessed[c]
                if bg is None:
                    bg = guessed[c]
                cells.append(Cell(code, (bg << 4) | fg, sure, cursor))
            result.append(cells)
        return Screen(result, font), unreadable, cursor_unsure

    @staticmethod
    def _guess_missing_colours(row_out):
        """For cells that show one colour: the missing foreground (of a blank) or background
        (of a full block) is that of the nearest cell on the row sharing the colour that is
        seen, left winning a tie; failing that, 7 on black, 0 otherwise."""
        count = len(row_out)
        nearest = [None] * count
        for direction in (range(count), range(count - 1, -1, -1)):
            by_bg, by_fg = {}, {}
            for c in direction:
                code, fg, bg = row_out[c][:3]
                if code is None:
                    continue
                if fg is not None and bg is not None:
                    by_bg[bg] = (c, fg)
                    by_fg[fg] = (c, bg)
                    continue
                found = by_bg.get(bg) if fg is None else by_fg.get(fg)
                if found and (nearest[c] is None or abs(found[0] - c) < abs(nearest[c][0] - c)):
                    nearest[c] = found
        guesses = []
        for c, near in enumerate(nearest):
            code, fg, bg = row_out[c][:3]
            if near is not None:
                guesses.append(near[1])
            elif fg is None and bg is not None:
                guesses.append(7 if bg == 0 else 0)
            else:
                guesses.append(0)
        return guesses


# --------------------------------------------------------------------------
# Batch helpers

EXIT_CODE_BATCH = "SAVECODE.BAT"


def _exit_code_batch(variable="CHXEL"):
    """Batch that writes the current errorlevel into the file named by %1.

    The shell can only test "errorlevel >= N", so every N is tried and the last true
    line wins; the file is written unconditionally at the end because the shell
    creates redirect files even for false conditions. It runs with echo off: with
    echo on this shell prints a blank line even for @-lines, which would scroll the
    screen under test away. The caller's echo state comes back when it returns."""
    lines = ["@echo off", f"set {variable}=0"]
    lines += [f"if errorlevel {n} set {variable}={n}" for n in range(1, 256)]
    lines += [f"echo EXIT %{variable}% END> %1", f"set {variable}="]
    return lines


def exit_code_lines(command, result_file="EXITCODE.TXT"):
    """Batch lines that run a command and leave its exit code in C:\\result_file;
    read it with DosSession.read_exit_code(). Costs one blank line on screen when echo is on."""
    return [command, f"@call C:\\{EXIT_CODE_BATCH} C:\\{result_file}"]


def _dos_lines(lines):
    return to_cp437("\r\n".join(lines) + "\r\n")


# --------------------------------------------------------------------------
# The resident kernel's private stack

# Start-up fills the kernel's private stack (resident/kernel.S) with word i = 5300h + i from
# its bottom up (PrivateStackFillWord in resident/kernel_link.h); the words still holding it
# were never written. Every session reads it out of DOSBox's memory before it stops DOSBox,
# and a session fails when a resident copy it found had fewer than PRIVATE_STACK_MARGIN bytes
# never written: the rest of the stack is what a real BIOS, DOS and other programs' interrupt
# handlers have to run on.
PRIVATE_STACK_BYTES = 256
PRIVATE_STACK_MARGIN = 96
_STACK_FILL_HIGH = 0x53
_STACK_BOTTOM = bytes(b for i in range(4) for b in (i, _STACK_FILL_HIGH))
# Each session's deepest use is added here (one line: script, EMS or disk, bytes used), for
# make bench; make test starts it afresh.
STACK_LOG_NAME = "private_stack.log"


def untouched_stack_bytes(memory, at):
    """Bytes from the stack's bottom at memory[at] up that still hold the fill pattern."""
    words = 0
    while words < PRIVATE_STACK_BYTES // 2 and \
            memory[at + 2 * words:at + 2 * words + 2] == bytes((words, _STACK_FILL_HIGH)):
        words += 1
    return 2 * words


def private_stacks_in_process(pid):
    """Bytes never written of every private stack found in the process's memory (DOSBox's
    emulated memory is one of its private mappings): one figure per copy of the kernel that
    was placed in memory during the session, its own unloaded ones included, as long as the
    memory was not used again."""
    found = []
    try:
        with open(f"/proc/{pid}/maps") as listing:
            maps = listing.read().splitlines()
        memory_file = open(f"/proc/{pid}/mem", "rb", 0)
    except OSError:
        return found
    with memory_file:
        for line in maps:
            fields = line.split()
            if not fields[1].startswith("rw") or len(fields) > 5:
                continue   # the emulated memory is anonymous and writable
            start, end = (int(x, 16) for x in fields[0].split("-"))
            try:
                memory_file.seek(start)
                memory = memory_file.read(end - start)
            except (OSError, OverflowError, ValueError):
                continue
            at = memory.find(_STACK_BOTTOM)
            while at >= 0:
                found.append(untouched_stack_bytes(memory, at))
                at = memory.find(_STACK_BOTTOM, at + 1)
    return found


# --------------------------------------------------------------------------
# The session

def umb_default():
    """Whether sessions get upper memory blocks when a test does not say: CHRONEX_UMB=1."""
    return os.environ.get("CHRONEX_UMB", "").strip().lower() in ("1", "yes", "true", "on")


def _keep_mode():
    return os.environ.get("CHRONEX_KEEP", "").strip().lower()


# X key names for characters typed without and with Shift on the US layout.
_PLAIN_KEYS = {" ": "space", "`": "grave", "-": "minus", "=": "equal", "[": "bracketleft",
               "]": "bracketright", "\\": "backslash", ";": "semicolon", "'": "apostrophe",
               ",": "comma", ".": "period", "/": "slash", "\n": "Return", "\r": "Return",
               "\t": "Tab"}
_SHIFTED_KEYS = {"~": "grave", "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6",
                 "&": "7", "*": "8", "(": "9", ")": "0", "_": "minus", "+": "equal",
                 "{": "bracketleft", "}": "bracketright", "|": "backslash", ":": "semicolon",
                 '"': "apostrophe", "<": "comma", ">": "period", "?": "slash"}


def _key_for(ch):
    """(X key name, needs Shift) for one character."""
    if ch.isascii() and ch.isalnum():
        return (ch.lower(), ch.isupper())
    if ch in _PLAIN_KEYS:
        return (_PLAIN_KEYS[ch], False)
    if ch in _SHIFTED_KEYS:
        return (_SHIFTED_KEYS[ch], True)
    raise ValueError(f"cannot type {ch!r}")


class DosSession:
    """One DOSBox on its own Xvfb display, with its own C: drive, HOME and capture folders.

    Nothing is shared with other sessions, so any number run in parallel. On exit
    it stops only the processes it started, by pid, and removes its folders unless
    CHRONEX_KEEP=1 (always keep) or CHRONEX_KEEP=fail (keep when the block raised)."""

    def __init__(self, build=None, cycles="max", ems=True, xms=True, memsize=16, machine="svga_s3",
                 clear_screen=True, umb=None):
        self.build = build_dir(build)
        self.cycles = cycles
        self.ems, self.xms = ems, xms
        # Upper memory blocks from DOS (they need xms too): off unless asked for, or unless
        # CHRONEX_UMB=1 runs the whole suite with them.
        self.umb = umb_default() if umb is None else umb
        self.memsize, self.machine = memsize, machine
        self.clear_screen = clear_screen
        self.root = None
        self.xvfb = self.dosbox = None
        self.display = self.window = None
        self.exit_when_done = False
        self._decoder = None
        self._log = None
        self._shots = 0
        self.stack_left = []     # per copy of the kernel found when DOSBox stopped

    # ---- life cycle

    def __enter__(self):
        self.root = Path(tempfile.mkdtemp(prefix="chronex-dos-"))
        self.drive = self.root / "c"
        self.home = self.root / "home"
        self.capture = self.root / "capture"
        for folder in (self.drive, self.home, self.capture):
            folder.mkdir()
        self.write_batch(EXIT_CODE_BATCH, _exit_code_batch())
        return self

    def __exit__(self, exc_type, exc, tb):
        self.stop()
        keep = _keep_mode()
        if keep in ("1", "yes", "true", "all") or (keep == "fail" and exc_type is not None):
            print(f"[harness] kept session folder {self.root}", file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        if exc_type is None:
            self.check_private_stack()
        return False

    def check_private_stack(self):
        """Fails when a resident copy's private stack had fewer than the margin's bytes left."""
        if self.stack_left and min(self.stack_left) < PRIVATE_STACK_MARGIN:
            raise AssertionError(
                f"the kernel's private stack had {min(self.stack_left)} of its {PRIVATE_STACK_BYTES} bytes "
                f"never written, fewer than the {PRIVATE_STACK_MARGIN} kept for a real BIOS, DOS and other "
                "programs' handlers")

    def deepest_stack_use(self):
        """The deepest use of a private stack found when DOSBox stopped, None when none was."""
        return PRIVATE_STACK_BYTES - min(self.stack_left) if self.stack_left else None

    def read_private_stacks(self):
        """Reads the private stacks now (stop() does it too): a copy's memory given back by an
        unload holds its reading only until the next program is loaded there."""
        if self.dosbox is None or self.dosbox.poll() is not None:
            return
        left = private_stacks_in_process(self.dosbox.pid)
        self.stack_left += left
        if left:
            line = f"{Path(sys.argv[0]).stem} {'EMS' if self.ems else 'disk'} {PRIVATE_STACK_BYTES - min(left)}\n"
            try:
                with open(self.build / STACK_LOG_NAME, "a") as log:
                    log.write(line)
            except OSError:
                pass

    def stop(self):
        self.read_private_stacks()
        for attr in ("dosbox", "xvfb"):
            proc = getattr(self, attr)
            if proc is None:
                continue
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            setattr(self, attr, None)
        if self._log:
            self._log.close()
            self._log = None

    # ---- files on the C: drive

    def file(self, name):
        """Host path of a file on C: (name like "CLIENT.TBR" or "SUB\\X.TXT"), case-insensitive.

        DOSBox creates upper-case names; an existing file of any case is found, otherwise
        the upper-case path is returned."""
        path = self.drive
        for part in re.split(r"[\\/]", name):
            if not part:
                continue
            match = None
            if path.is_dir():
                for entry in path.iterdir():
                    if entry.name.lower() == part.lower():
                        match = entry
                        break
            path = match if match is not None else path / part.upper()
        return path

    def copy_in(self, source, name=None):
        """Copies a host file onto C: (upper-case name by default). Do this before start():
        DOSBox may not notice files that appear later."""
        source = Path(source)
        target = self.drive / (name or source.name.upper())
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        return target

    def write_file(self, name, data):
        """Writes bytes (or text, stored as CP437 with CRLF line ends) onto C:."""
        if isinstance(data, str):
            data = to_cp437(data.replace("\r\n", "\n").replace("\n", "\r\n"))
        target = self.drive / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        return target

    def write_batch(self, name, lines):
        return self.write_file(name, _dos_lines(lines))

    def read_file(self, name):
        return self.file(name).read_bytes()

    def wait_file(self, name, predicate=None, timeout=10.0):
        """Waits until the file exists and predicate(bytes) holds; returns its bytes."""
        deadline = time.monotonic() + timeout
        while True:
            path = self.file(name)
            data = path.read_bytes() if path.exists() else None
            if data is not None and (predicate is None or predicate(data)):
                return data
            self._check_alive()
            if time.monotonic() > deadline:
                state = "missing" if data is None else f"holding {data[:200]!r}"
                raise WaitTimeout(f"{name} still {state} after {timeout} s\n{self._dump_for_failure()}")
            time.sleep(POLL_INTERVAL)

    def read_exit_code(self, result_file="EXITCODE.TXT", timeout=10.0):
        """The exit code left by exit_code_lines(), waiting for it to be written."""
        pattern = re.compile(rb"EXIT (\d+) END")
        data = self.wait_file(result_file, lambda d: pattern.search(d) is not None, timeout)
        return int(pattern.search(data).group(1))

    # ---- starting DOSBox

    def _conf(self):
        cycles = self.cycles if isinstance(self.cycles, str) else f"fixed {int(self.cycles)}"
        autoexec = ["@echo off", f'mount c "{self.drive}"', "c:"]
        if self.clear_screen:
            autoexec.append("cls")
        autoexec += ["@echo on", f"@call {START_BATCH}", "@echo off", f"echo END> C:\\{END_MARKER}"]
        if self.exit_when_done:
            autoexec.append("exit")
        return "\n".join([
            "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
            "[render]", "scaler=none", "aspect=false", "frameskip=0",
            "[dosbox]", f"machine={self.machine}", f"memsize={self.memsize}", f"captures={self.capture}",
            "[cpu]", f"cycles={cycles}",
            "[mixer]", "nosound=true",
            "[dos]", f"ems={'true' if self.ems else 'false'}", f"xms={'true' if self.xms else 'false'}",
            f"umb={'true' if self.umb else 'false'}",
            "[autoexec]", *autoexec, ""])

    def start(self, commands=(), exit_when_done=False):
        """Starts DOSBox running the given batch lines as C:\\START.BAT.

        exit_when_done=True ends DOSBox after the batch (see run()); otherwise it stays at
        the prompt and wait_done() waits for the batch to return."""
        if self.root is None:
            raise HarnessError("use DosSession in a with statement")
        if self.dosbox is not None:
            raise HarnessError("session already started")
        self.exit_when_done = exit_when_done
        self.write_batch(START_BATCH, list(commands))
        end = self.drive / END_MARKER
        if end.exists():
            end.unlink()
        conf = self.root / "dosbox.conf"
        conf.write_text(self._conf())
        self._log = open(self.root / "dosbox.log", "wb")
        self._start_xvfb()
        env = dict(os.environ, DISPLAY=self.display, HOME=str(self.home), SDL_AUDIODRIVER="dummy")
        env.pop("XAUTHORITY", None)
        self.dosbox = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "dosbox", "-conf", str(conf)],
            cwd=self.root, env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
        self.window = self._find_window()
        return self

    def run(self, commands, timeout=30.0):
        """Runs the batch lines to completion (DOSBox exits afterwards); returns DOSBox's exit status."""
        self.start(commands, exit_when_done=True)
        return self.wait_done(timeout)

    def wait_done(self, timeout=30.0):
        """Waits until the batch has returned (and, with exit_when_done, DOSBox has ended)."""
        if self.exit_when_done:
            try:
                return self.dosbox.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                raise WaitTimeout(f"DOSBox still running after {timeout} s\n{self._dump_for_failure()}") from None
        self.wait_file(END_MARKER, lambda d: d.startswith(b"END"), timeout)
        return None

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["setpriv", "--pdeathsig", "TERM", "Xvfb", "-displayfd", str(write_end),
                 "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 15
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise HarnessError("Xvfb did not report a display")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise HarnessError(f"Xvfb ended early; log:\n{self.log_tail()}")
                number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _find_window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            self._check_alive()
            result = subprocess.run(["xdotool", "search", "--pid", str(self.dosbox.pid)],
                                    env=self._xenv(), capture_output=True, text=True)
            ids = result.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.05)
        raise HarnessError(f"DOSBox window did not appear; log:\n{self.log_tail()}")

    def _xenv(self):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("XAUTHORITY", None)
        return env

    def _check_alive(self):
        if self.dosbox is not None and self.dosbox.poll() is not None and not self.exit_when_done:
            raise HarnessError(f"DOSBox ended (status {self.dosbox.returncode}); log:\n{self.log_tail()}")

    def log_tail(self, lines=30):
        path = self.root / "dosbox.log"
        if self._log:
            self._log.flush()
        if not path.exists():
            return ""
        return "\n".join(path.read_text(errors="replace").splitlines()[-lines:])

    # ---- keys and mouse

    def _xdotool(self, args):
        if self.window is None:
            raise HarnessError("session not started")
        self._check_alive()
        result = subprocess.run(["xdotool", *args], env=self._xenv(), capture_output=True, text=True)
        if result.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")

    def _key_command(self, verb, keys):
        return [verb, "--window", self.window, "--delay", str(KEY_DELAY_MS), *keys]

    def _gap(self):
        return ["sleep", str(KEY_DELAY_MS / 1000)]

    def type_text(self, text):
        """Types text as a user would, Shift included (US layout); "\\n" is Enter."""
        args = []
        for ch in text:
            key, shifted = _key_for(ch)
            if shifted:
                args += self._key_command("keydown", ["Shift_L"]) + self._gap()
                args += self._key_command("key", [key]) + self._gap()
                args += self._key_command("keyup", ["Shift_L"]) + self._gap()
            else:
                args += self._key_command("key", [key]) + self._gap()
        if args:
            self._xdotool(args)

    def press(self, *keys):
        """Presses and releases each X key in turn: press("Escape"), press("Return"), press("F10")."""
        self._xdotool(self._key_command("key", list(keys)))

    def chord(self, keys):
        """Holds the keys down in order and lets go in reverse: chord(["Alt_L", "Shift_L", "t"])."""
        args = []
        for key in keys:
            args += self._key_command("keydown", [key]) + self._gap()
        for key in reversed(keys):
            args += self._key_command("keyup", [key]) + self._gap()
        self._xdotool(args)

    def _mouse_pixel(self, col, row):
        # DOSBox maps window pixels absolutely onto the driver's range: x times 9/8, y halved.
        dos_x, dos_y = (col - 1) * 8 + 4, (row - 1) * 8 + 4
        return dos_x * 8 // 9, dos_y * 2

    def move_mouse(self, col, row):
        """Moves the mouse pointer onto the text cell. The pointer first passes a
        neighbouring pixel so DOSBox always sees a motion event."""
        x, y = self._mouse_pixel(col, row)
        self._xdotool(["mousemove", "--window", self.window, str(x + 1), str(y),
                       "sleep", str(KEY_DELAY_MS / 1000),
                       "mousemove", "--window", self.window, str(x), str(y)])

    def click(self, col, row, button=1):
        """Moves to the cell and clicks (1 = left, 3 = right)."""
        self.move_mouse(col, row)
        self._xdotool(["sleep", str(KEY_DELAY_MS / 1000), "mousedown", str(button),
                       "sleep", "0.05", "mouseup", str(button)])

    def park_mouse(self):
        """Moves the pointer to the bottom-right cell, out of the way of what tests read.
        The driver's pointer starts at the screen centre; drawn there it changes a
        cell's attribute."""
        self.move_mouse(80, 25)

    # ---- screen

    def screenshot(self):
        """(width, height, RGB bytes) of the DOSBox window."""
        result = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"],
                                env=self._xenv(), capture_output=True)
        if result.returncode != 0:
            self._check_alive()
            raise HarnessError(f"import failed: {result.stderr.decode(errors='replace').strip()}")
        return parse_ppm(result.stdout)

    def _decoder_ready(self):
        if self._decoder is None:
            self._decoder = ScreenDecoder(*fonts(self.build))
        return self._decoder

    def screen(self, rows=None):
        """Reads the screen once. rows=25/43/50 forces the cell height; by default the
        font that reads every cell is used. When the blinking cursor hides which of two
        glyphs is under it (" " or "_", "g" or "q"), the screen is read again, for up to
        0.6 s, until the cursor is off."""
        decoder = self._decoder_ready()
        height = None if rows is None else (16 if rows == 25 else 8)
        deadline = time.monotonic() + 0.6
        while True:
            image = self.screenshot()
            screen, cursor_unsure = decoder.decode(image, height)
            screen.image = image
            if not cursor_unsure or time.monotonic() > deadline:
                return screen
            time.sleep(0.03)

    def wait_for(self, condition, timeout=10.0, rows=None, what=None):
        """Polls until the condition holds on two consecutive, identical readings, and
        returns that screen. condition: text (anywhere on screen) or a function of a Screen;
        what names it in the failure message."""
        predicate, what = _predicate(condition, what)
        deadline = time.monotonic() + timeout
        previous = None
        while True:
            screen = self.screen(rows)
            held = bool(predicate(screen))
            if held and previous is not None and screen.same_as(previous):
                return screen
            previous = screen if held else None
            self._check_alive()
            if time.monotonic() > deadline:
                raise WaitTimeout(f"waited {timeout} s for {what}\n{self._dump_for_failure(screen)}")
            time.sleep(POLL_INTERVAL)

    def wait_gone(self, text, timeout=10.0):
        return self.wait_for(lambda s: text not in s, timeout)

    def wait_stable(self, timeout=10.0):
        return self.wait_for(lambda s: True, timeout)

    def expect_steady(self, condition, duration=0.5, what=None):
        """Checks that the condition holds on every reading for the whole duration
        (e.g. a box that must stay after Escape). A correct program never fails this;
        a slow faulty one may slip through, so keep a positive check alongside."""
        predicate, what = _predicate(condition, what)
        end = time.monotonic() + duration
        while True:
            screen = self.screen()
            if not predicate(screen):
                raise AssertionError(f"no longer holds: {what}\n{self._dump_for_failure(screen)}")
            if time.monotonic() > end:
                return screen
            time.sleep(POLL_INTERVAL)

    def wait_for_message_box(self, message, timeout=10.0, question=False):
        """Waits for the program's message box showing this text, moves the mouse
        pointer out of it, and returns the screen once the box is exactly right;
        fails listing every difference otherwise."""
        box = message_box_layout(message, question)
        rows = range(box["frame_top"], box["frame_bottom"] + 1)
        self.wait_for(lambda s: s.find(message, rows) is not None, timeout, what=f"{message!r} on rows 7-16")
        self.park_mouse()
        try:
            return self.wait_for(lambda s: not message_box_problems(s, message, question), timeout=5.0)
        except WaitTimeout:
            screen = self.screen()
            problems = message_box_problems(screen, message, question)
            raise AssertionError("message box differs:\n  " + "\n  ".join(problems) + "\n"
                                 + self._dump_for_failure(screen)) from None

    def wait_for_question(self, question, timeout=10.0):
        """Waits for the program's question box (O&K and Cancel) showing this text, as
        wait_for_message_box does for a message."""
        return self.wait_for_message_box(question, timeout, question=True)

    def _dump_for_failure(self, screen=None):
        try:
            if screen is None:
                if self.window is None or (self.dosbox is not None and self.dosbox.poll() is not None):
                    return f"(no screen; DOSBox log:)\n{self.log_tail()}"
                screen = self.screen()
            saved = self._save_failure_picture(screen)
            return screen.dump() + (f"\nscreenshot: {saved}" if saved else "")
        except Exception as error:  # the failure report must never hide the failure
            return f"(screen unavailable: {error})"

    def _save_failure_picture(self, screen):
        """Keeps the screenshot as PNG in the session's capture folder (kept with CHRONEX_KEEP)."""
        if screen.image is None or self.root is None:
            return None
        width, height, pixels = screen.image
        self._shots += 1
        path = self.capture / f"failure-{self._shots}.ppm"
        path.write_bytes(b"P6\n%d %d\n255\n" % (width, height) + pixels)
        png = path.with_suffix(".png")
        if subprocess.run(["convert", str(path), str(png)], capture_output=True).returncode == 0:
            path.unlink()
            path = png
        return f"{path} (kept when CHRONEX_KEEP=1 or CHRONEX_KEEP=fail)"


def _predicate(condition, what=None):
    if callable(condition):
        return condition, what or getattr(condition, "__doc__", None) or "condition"
    return (lambda screen: condition in screen), what or repr(condition)


# --------------------------------------------------------------------------
# Message boxes of the program: a framed box centred on rows 7-16 with one button

def message_box_layout(message, question=False):
    """Where the message box for this text lies (1-based columns and rows). A question is laid
    out as a message of at least 14 characters, its text centred, with O&K and Cancel (8 wide,
    two apart) centred under it; a message has Ok under its end."""
    length = len(message)
    half = (max(length, 14) if question else length) // 2
    interior_left, interior_width = 37 - half, 7 + 2 * half
    layout = {
        "frame_left": 36 - half, "frame_right": 44 + half, "frame_top": 7, "frame_bottom": 16,
        "interior_left": interior_left, "interior_right": 43 + half,
        "message_col": interior_left + (interior_width - length) // 2, "message_row": 10,
        "button_row": 12,
    }
    if question:
        ok = interior_left + (interior_width - 18) // 2
        layout["buttons"] = [(ok, 8, "OK"), (ok + 10, 8, "Cancel")]
    else:
        layout.update(button_col=interior_left + length - 2, button_width=5)
        layout["buttons"] = [(layout["button_col"], 5, "Ok")]
    return layout


def message_box_problems(screen, message, question=False):
    """Everything about the box on screen that differs from the program's message box (or
    question box); an empty list when it is right."""
    box = message_box_layout(message, question)
    problems = []
    left, right, top, bottom = box["frame_left"], box["frame_right"], box["frame_top"], box["frame_bottom"]

    def expect(col, row, code, attr, what):
        cell = screen.cell(col, row)
        if not screen.shows(col, row, code, attr):
            problems.append(f"{what} at ({col},{row}): {cell!r}, wanted {code:02X} attr {attr:02X}")

    for col, code in ((left, 0xD5), (right, 0xB8)):
        expect(col, top, code, 0x7F, "top corner")
    for col, code in ((left, 0xD4), (right, 0xBE)):
        expect(col, bottom, code, 0x7F, "bottom corner")
    for col in range(left + 1, right):
        expect(col, top, 0xCD, 0x7F, "top edge")
        expect(col, bottom, 0xCD, 0x7F, "bottom edge")
    for row in range(top + 1, bottom):
        expect(left, row, 0xB3, 0x7F, "left edge")
        expect(right, row, 0xB3, 0x7F, "right edge")

    text_row, text_col = box["message_row"], box["message_col"]
    shown = screen.text(text_row, text_col, text_col + len(message) - 1)
    if shown != message:
        problems.append(f"message row {text_row} from column {text_col} reads {shown!r}")
    row_of_buttons = box["button_row"]
    for row in range(top + 1, bottom):
        for col in range(left + 1, right):
            # a button's shadow may sit next to or under it
            near_button = any(row in (row_of_buttons, row_of_buttons + 1) and start <= col <= start + width
                              for start, width, _ in box["buttons"])
            in_text = row == text_row and text_col <= col < text_col + len(message)
            if near_button:
                continue
            if in_text:
                if screen.attr(col, row) != 0x70:
                    problems.append(f"message cell ({col},{row}) attr {screen.attr(col, row):02X}, wanted 70")
            elif screen.cell(col, row).code != 0x20 or screen.cell(col, row).bg != 0x7:
                problems.append(f"interior cell ({col},{row}) is {screen.cell(col, row)!r}, wanted blank on 7")
    for start, width, name in box["buttons"]:
        label = screen.text(row_of_buttons, start, start + width - 1)
        if name not in label:
            problems.append(f"button reads {label!r}, wanted {name} in it")
            continue
        first = start + label.index(name)
        for attr in {screen.attr(c, row_of_buttons) for c in (first, first + 1)}:
            if attr == 0x70 or (attr >> 4) == (attr & 0x0F):
                problems.append(f"button label attr {attr:02X} is not distinct and legible")
    return problems


# --------------------------------------------------------------------------
# Test script entry point

def run_tests(argv=None):
    """Entry point of each test script: --build <build/dos>, then unittest, verbose,
    with a one-line summary. Exits nonzero when anything failed."""
    global BUILD_DIR
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.reconfigure(errors="backslashreplace")
        except AttributeError:
            pass
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build", default=os.environ.get("CHRONEX_DOS_BUILD",
                                                          str(HERE.parent.parent / "build" / "dos")))
    known, rest = parser.parse_known_args(argv if argv is not None else sys.argv[1:])
    BUILD_DIR = Path(known.build).resolve()
    started = time.monotonic()
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    result = program.result
    name = Path(sys.argv[0]).stem
    verdict = "OK" if result.wasSuccessful() else "FAILED"
    print(f"\n== {name}: {result.testsRun} tests, {len(result.failures)} failures, "
          f"{len(result.errors)} errors, {len(result.skipped)} skipped in "
          f"{time.monotonic() - started:.1f} s: {verdict}")
    sys.exit(0 if result.wasSuccessful() else 1)
