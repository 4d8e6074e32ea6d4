"""Builds the FreeDOS package CHRONEX.ZIP and the data diskette CHRONEX.IMG from the built
program, README.md, LICENSE and the sources git knows.

    python3 dist/package.py --exe build/dos/CHRONEX.EXE --out build/dist

The package holds APPINFO/CHRONEX.LSM, BIN/CHRONEX.EXE, DOC/CHRONEX/README.TXT,
DOC/CHRONEX/LICENSE.TXT and SOURCE/CHRONEX/SOURCES.ZIP. README.TXT is the user part of
README.md (everything above its "# For developers" heading) as plain text: code page 437,
CR LF, at most 80 columns. The diskette is a 1.44 MB FAT12 image, not bootable, holding
CHRONEX.EXE and README.TXT, made with mtools.
"""

import argparse
import re
import subprocess
import sys
import textwrap
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEVELOPERS_HEADING = "# For developers"
WIDTH = 79                    # a line of 80 columns would wrap on some screens after the last one
DISKETTE_KILOBYTES = 1440

# Characters README.md may use that code page 437 lacks, and what stands for them.
PLAIN_FOR = {"\u2014": "-", "\u2013": "-", "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
             "\u2026": "...", "\u00d7": "x", "\u2192": "->", "\u2190": "<-", "\u00a0": " "}


def version():
    """The version the module name carries: "CHRONEX1.0" gives "1.0"."""
    text = (ROOT / "resident" / "module_record.h").read_text()
    found = re.search(r'ChronexModuleName = "CHRONEX([^"]+)"', text)
    if not found:
        raise SystemExit("resident/module_record.h names no module")
    return found.group(1)


def entered_date():
    """The date of the last commit, so that a package built twice is the same."""
    result = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%cs"],
                            capture_output=True, text=True, check=True)
    return result.stdout.strip()


def lsm_text():
    fields = [
        ("Title", "Chronex"),
        ("Version", version()),
        ("Entered-date", entered_date()),
        ("Description", "Pop-up time tracker: charge time to clients over any program"),
        ("Keywords", "time tracker, timesheet, TSR, pop-up, clients, report"),
        ("Author", "The Chronex developers"),
        ("Maintained-by", "The Chronex developers"),
        ("Platforms", "DOS"),
        ("Copying-policy", "MIT"),
    ]
    lines = ["Begin3"] + [f"{name + ':':<16}{value}" for name, value in fields] + ["End"]
    return "\n".join(lines) + "\n"


# --------------------------------------------------------------------------
# README.md to plain text

def plain_inline(text):
    """Markdown's inline marks taken out: code spans (put in quotes, their text as it stands),
    emphasis, links (the text, then the address when it is one a reader can visit)."""
    pieces = re.split(r'("?`[^`]+`"?)', text)
    out = []
    for index, piece in enumerate(pieces):
        if index % 2 == 1:
            out.append('"' + piece.strip('"').strip("`") + '"')
            continue
        piece = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", piece)
        piece = re.sub(r"\[([^\]]+)\]\((https?://[^)]+)\)", r"\1 (\2)", piece)
        piece = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", piece)
        piece = piece.replace("**", "")
        piece = re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"\1", piece)
        piece = piece.replace("\\|", "|").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&")
        out.append(piece)
    return "".join(out)


def wrap(text, first="", rest=""):
    return textwrap.wrap(text, width=WIDTH, initial_indent=first, subsequent_indent=rest,
                         break_long_words=True, break_on_hyphens=False) or [first.rstrip()]


def table_lines(rows):
    """A table as aligned columns when it fits, otherwise each row as its first cell with the
    others wrapped beneath it."""
    cells = [[plain_inline(cell.strip()) for cell in row.strip().strip("|").split("|")] for row in rows]
    cells = [row for row in cells if not all(re.fullmatch(r":?-+:?", c) for c in row)]
    columns = max(len(row) for row in cells)
    cells = [row + [""] * (columns - len(row)) for row in cells]
    widths = [max(len(row[i]) for row in cells) for i in range(columns)]
    if sum(widths) + 2 * (columns - 1) + 2 <= WIDTH:
        out = []
        for index, row in enumerate(cells):
            out.append(("  " + "  ".join(c.ljust(w) for c, w in zip(row, widths))).rstrip())
            if index == 0:
                out.append("  " + "  ".join("-" * w for w in widths))
        return out
    header, body = cells[0], cells[1:]
    out = []
    if columns == 2 and widths[0] <= 24:
        # A term and its meaning: the meaning wrapped beside the term.
        indent = 2 + widths[0] + 2
        for row in body:
            out += wrap(row[1], "  " + row[0].ljust(widths[0] + 2), " " * indent)
        return out
    for row in body:
        out += wrap(row[0], "  ", "  ")
        for name, cell in zip(header[1:], row[1:]):
            if cell:
                out += wrap(f"{name}: {cell}" if columns > 2 else cell, "      ", "      ")
    return out


def code_lines(block):
    """A code block indented by two, or, when a line would not fit so, as it stands with any
    line wider than the screen cut into pieces as a DOS screen would show it."""
    if all(len(line) + 2 <= WIDTH for line in block):
        return ["  " + line if line else "" for line in block]
    out = []
    for line in block:
        out += [line[at:at + WIDTH] for at in range(0, len(line), WIDTH)] or [""]
    return out


def markdown_to_text(markdown):
    out = []
    lines = markdown.splitlines()
    i = 0
    paragraph = []

    def flush():
        if paragraph:
            out.extend(wrap(plain_inline(" ".join(paragraph))))
            out.append("")
            paragraph.clear()

    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            flush()
            i += 1
            block = []
            while i < len(lines) and not lines[i].startswith("```"):
                block.append(lines[i].rstrip())
                i += 1
            out.extend(code_lines(block))
            out.append("")
        elif re.match(r"#{1,6} ", line):
            flush()
            level, title = len(line) - len(line.lstrip("#")), plain_inline(line.lstrip("#").strip())
            out.append(title)
            if level <= 2:
                out.append(("=" if level == 1 else "-") * len(title))
            out.append("")
        elif line.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out.extend(table_lines(rows))
            out.append("")
            continue
        elif re.match(r"\s*([-*]|\d+\.) ", line):
            flush()
            marker = re.match(r"\s*([-*]|\d+\.) ", line)
            item = [line[marker.end():].strip()]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip() \
                    and not re.match(r"\s*([-*]|\d+\.) ", lines[i]):
                item.append(lines[i].strip())
                i += 1
            bullet = "- " if marker.group(1) in "-*" else marker.group(1) + " "
            out.extend(wrap(plain_inline(" ".join(item)), bullet, " " * len(bullet)))
            if i >= len(lines) or not re.match(r"\s*([-*]|\d+\.) ", lines[i]):
                out.append("")
            continue
        elif not line.strip():
            flush()
        elif line.strip().startswith("<!--"):
            pass
        else:
            paragraph.append(line.strip())
        i += 1
    flush()
    while out and not out[-1]:
        out.pop()
    text = "\n".join(out) + "\n"
    return re.sub(r"\n{3,}", "\n\n", text)


def user_part(readme):
    at = readme.find("\n" + DEVELOPERS_HEADING)
    if at < 0:
        raise SystemExit(f'README.md has no "{DEVELOPERS_HEADING}" heading')
    return readme[:at]


def dos_bytes(text):
    """Text as a DOS file: code page 437 and CR LF; a character outside it stops the build."""
    for unusual, plain in PLAIN_FOR.items():
        text = text.replace(unusual, plain)
    for number, line in enumerate(text.split("\n"), 1):
        if len(line) > 80:
            raise SystemExit(f"line {number} is {len(line)} columns wide: {line!r}")
    try:
        return text.replace("\n", "\r\n").encode("cp437")
    except UnicodeEncodeError as error:
        raise SystemExit(f"no code page 437 glyph for {text[error.start]!r}") from None


def readme_text():
    return dos_bytes(markdown_to_text(user_part((ROOT / "README.md").read_text(encoding="utf-8"))))


# --------------------------------------------------------------------------
# The archives

def source_files():
    result = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], capture_output=True, check=True)
    return [name for name in result.stdout.decode().split("\0") if name and (ROOT / name).is_file()]


def zip_time():
    year, month, day = (int(part) for part in entered_date().split("-"))
    return (year, month, day, 0, 0, 0)


def add(archive, name, data):
    info = zipfile.ZipInfo(name, zip_time())
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def sources_zip(path):
    with zipfile.ZipFile(path, "w") as archive:
        for name in source_files():
            add(archive, name, (ROOT / name).read_bytes())


def package(exe, out):
    readme = readme_text()
    licence = dos_bytes((ROOT / "LICENSE").read_text(encoding="utf-8"))
    sources = out / "SOURCES.ZIP"
    sources_zip(sources)
    target = out / "CHRONEX.ZIP"
    temp = out / "CHRONEX.ZIP.tmp"
    with zipfile.ZipFile(temp, "w") as archive:
        add(archive, "APPINFO/CHRONEX.LSM", dos_bytes(lsm_text()))
        add(archive, "BIN/CHRONEX.EXE", exe.read_bytes())
        add(archive, "DOC/CHRONEX/README.TXT", readme)
        add(archive, "DOC/CHRONEX/LICENSE.TXT", licence)
        add(archive, "SOURCE/CHRONEX/SOURCES.ZIP", sources.read_bytes())
    temp.replace(target)
    sources.unlink()
    (out / "README.TXT").write_bytes(readme)
    return target


def diskette(exe, out):
    image = out / "CHRONEX.IMG"
    temp = out / "CHRONEX.IMG.tmp"
    if temp.exists():
        temp.unlink()
    readme = out / "README.TXT"
    for command in (["mformat", "-i", str(temp), "-C", "-f", str(DISKETTE_KILOBYTES), "-v", "CHRONEX",
                     "-N", entered_date().replace("-", "")[:8], "::"],
                    ["mcopy", "-i", str(temp), "-m", str(exe), str(readme), "::"]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(command)} failed: {result.stderr.strip()}")
    temp.replace(image)
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, type=Path, help="the built CHRONEX.EXE")
    parser.add_argument("--out", required=True, type=Path, help="folder for CHRONEX.ZIP and CHRONEX.IMG")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    if not args.exe.is_file():
        raise SystemExit(f"{args.exe} has not been built")
    print(f"  {package(args.exe, args.out)}")
    print(f"  {diskette(args.exe, args.out)}")


if __name__ == "__main__":
    sys.exit(main())
