"""The FreeDOS package and the diskette as dist/package.py builds them: the package's layout
and names, the LSM fields, the program, the plain-text README and licence, the sources, and
the diskette's format and files.

    python3 tests/tools/test_package.py --exe build/dos/CHRONEX.EXE
"""

import argparse
import io
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "dist"))
import package  # noqa: E402

EXE = None
LAYOUT = {"APPINFO/CHRONEX.LSM", "BIN/CHRONEX.EXE", "DOC/CHRONEX/README.TXT",
          "DOC/CHRONEX/LICENSE.TXT", "SOURCE/CHRONEX/SOURCES.ZIP"}


def dos_lines(data):
    """The lines of a DOS text file; fails on a line end other than CR LF."""
    assert data.endswith(b"\r\n"), data[-20:]
    body = data[:-2]
    assert b"\n" not in body.replace(b"\r\n", b""), "a bare LF"
    assert b"\r" not in body.replace(b"\r\n", b""), "a bare CR"
    return body.decode("cp437").split("\r\n")


def eight_three(name):
    return re.fullmatch(r"[A-Z0-9_$~!#%&{}()@'`^-]{1,8}(\.[A-Z0-9_$~!#%&{}()@'`^-]{1,3})?", name) is not None


class Package(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="chronex-dist-")
        out = Path(cls.folder.name)
        result = subprocess.run([sys.executable, str(ROOT / "dist" / "package.py"), "--exe", str(EXE),
                                 "--out", str(out)], capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"package.py failed:\n{result.stdout}{result.stderr}")
        cls.zip = zipfile.ZipFile(out / "CHRONEX.ZIP")
        cls.image = out / "CHRONEX.IMG"

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        cls.folder.cleanup()

    def member(self, name):
        return self.zip.read(name)

    def test_the_layout_holds_exactly_the_package_files_with_dos_names(self):
        names = {info.filename for info in self.zip.infolist()}
        self.assertEqual(names, LAYOUT)
        for name in names:
            for part in name.split("/"):
                self.assertTrue(eight_three(part), f"{part} in {name} is no 8.3 name")
        self.assertIsNone(self.zip.testzip())

    def test_the_lsm_gives_every_field(self):
        lines = dos_lines(self.member("APPINFO/CHRONEX.LSM"))
        self.assertEqual((lines[0], lines[-1]), ("Begin3", "End"))
        fields = {}
        for line in lines[1:-1]:
            name, _, value = line.partition(":")
            self.assertNotIn(name, fields, f"{name} twice")
            fields[name] = value.strip()
        exe = self.member("BIN/CHRONEX.EXE")
        self.assertIn(b"CHRONEX" + fields["Version"].encode(), exe, "the version the module name carries")
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d\d-\d\d$")
        self.assertEqual(fields["Title"], "Chronex")
        for name in ("Description", "Keywords"):
            self.assertTrue(fields.get(name), name)
        for name, value in {"Author": "The Chronex developers", "Maintained-by": "The Chronex developers",
                            "Platforms": "DOS", "Copying-policy": "MIT"}.items():
            self.assertEqual(fields.get(name), value, name)

    def test_the_program_and_the_licence_are_the_ones_built_and_committed(self):
        self.assertEqual(self.member("BIN/CHRONEX.EXE"), EXE.read_bytes())
        licence = dos_lines(self.member("DOC/CHRONEX/LICENSE.TXT"))
        self.assertEqual("\n".join(licence) + "\n", (ROOT / "LICENSE").read_text())
        self.assertIn("Copyright (c) 2026 The Chronex developers", licence)
        self.assertEqual(licence[0], "MIT License")

    def test_the_readme_is_the_user_part_as_plain_dos_text(self):
        lines = dos_lines(self.member("DOC/CHRONEX/README.TXT"))
        self.assertEqual(lines[0], "Chronex")
        for number, line in enumerate(lines, 1):
            self.assertLessEqual(len(line), 80, f"line {number}: {line}")
            self.assertFalse(any(ord(c) < 32 for c in line), f"line {number} holds a control: {line!r}")
            self.assertNotRegex(line, r"^#|^\|.*\||```|\*\*|\]\(|!\[", f"line {number} keeps markup: {line}")
        text = "\n".join(lines)
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        user, developers = readme.split("\n# For developers", 1)
        for heading in re.findall(r"^## (.+)$", user, re.M):
            self.assertIn(package.plain_inline(heading) + "\n" + "-" * len(package.plain_inline(heading)), text)
        for heading in re.findall(r"^## (.+)$", developers, re.M):
            self.assertNotIn("\n" + heading + "\n", text, "the part for developers stays out")

    def test_the_sources_are_the_tree_git_knows(self):
        sources = zipfile.ZipFile(io.BytesIO(self.member("SOURCE/CHRONEX/SOURCES.ZIP")))
        listed = subprocess.run(["git", "-C", str(ROOT), "ls-files"], capture_output=True, text=True,
                                check=True).stdout.split()
        self.assertEqual(set(sources.namelist()), {name for name in listed if (ROOT / name).is_file()})
        for name in ("Makefile", "LICENSE", "shell/command_line.cpp"):
            self.assertEqual(sources.read(name), (ROOT / name).read_bytes(), name)

    def test_the_diskette_is_a_144_mb_fat12_data_disk_with_the_program_and_readme(self):
        data = self.image.read_bytes()
        self.assertEqual(len(data), 1474560)
        sector_bytes, total_sectors, media = (int.from_bytes(data[11:13], "little"),
                                              int.from_bytes(data[19:21], "little"), data[21])
        self.assertEqual((sector_bytes, total_sectors, media), (512, 2880, 0xF0))
        self.assertEqual(data[54:62], b"FAT12   ")
        listing = subprocess.run(["mdir", "-b", "-i", str(self.image), "::"], capture_output=True, text=True,
                                 check=True).stdout.split()
        self.assertEqual(sorted(listing), ["::/CHRONEX.EXE", "::/README.TXT"])
        for name, expected in (("CHRONEX.EXE", EXE.read_bytes()),
                               ("README.TXT", self.member("DOC/CHRONEX/README.TXT"))):
            copied = subprocess.run(["mtype", "-i", str(self.image), f"::{name}"], capture_output=True,
                                    check=True).stdout
            self.assertEqual(copied, expected, name)


class PlainText(unittest.TestCase):
    """What README.md may hold comes out within 80 columns, its words kept."""

    def test_wide_tables_code_and_lists_fit_a_dos_screen(self):
        markdown = "\n".join([
            "# Title", "", "Some **bold** and `code` and [a link](docs/x.md), *so*.", "",
            "Delete `Client.*` and `Oldclnt.*` then.", "",
            "| option | what it does |", "|---|---|",
            "| /Q | " + "word " * 30 + "|",
            "", "| a | b | c |", "|---|---|---|",
            "| first | " + "second " * 10 + "| " + "third " * 10 + "|", "",
            "```", "x" * 100, "```", "",
            "- an item that goes on " + "and on " * 15, "  and continues", "- a second item", "",
        ])
        text = package.markdown_to_text(markdown)
        for line in text.splitlines():
            self.assertLessEqual(len(line), 80, line)
        self.assertIn('Some bold and "code" and a link, so.', text)
        self.assertIn('Delete "Client.*" and "Oldclnt.*" then.', text)
        self.assertEqual(re.sub(r"\s+", " ", text).count("word"), 30)
        self.assertIn("x" * 79 + "\n" + "x" * 21, text)
        self.assertIn("and continues", text)
        self.assertIn("- a second item", text)
        self.assertEqual(package.dos_bytes("a \u2014 b\n"), b"a - b\r\n")


def main():
    global EXE
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", type=Path, default=ROOT / "build" / "dos" / "CHRONEX.EXE")
    args, rest = parser.parse_known_args()
    EXE = args.exe.resolve()
    if not EXE.is_file():
        raise SystemExit(f"{EXE} has not been built")
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
