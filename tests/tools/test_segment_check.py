"""The segment check against small programs of two code segments, one reference each.

Each case assembles a few lines into the second segment (.text2), the main segment (.text)
or data, links them as the program is linked (each code segment at offset 0, relocations
kept) and expects the check to pass or to name the reference. Needs the DOS toolchain
(g++ -m16 and ld), which the build installs."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "platform" / "dos" / "segment_check.py"

LINKER_SCRIPT = """
SECTIONS {
    .text 0 : AT(0x1000) { *(.text .text.*) }
    .text2 0 : AT(0x3000) { *(.text2 .text2.*) }
    .data 0 : AT(0x5000) { *(.data .data.*) }
    /DISCARD/ : { *(.note*) }
}
"""

# A main-segment function, a second-segment function, and the two stubs the build would make.
COMMON = """
    .code16
    .section .text.main_work, "ax"
    .globl MainWork
    .type MainWork, @function
MainWork:
    retl
    .size MainWork, . - MainWork

    .section .text2.start_work, "ax"
    .globl SecondWork
    .type SecondWork, @function
SecondWork:
    retl
    .size SecondWork, . - SecondWork

    .section .text2.ToMain.MainWork, "ax"
    .type "ToMain.MainWork", @function
"ToMain.MainWork":
    movw $MainWork, FarCallTarget
    lcallw *FarIntoMain
    retl
    .size "ToMain.MainWork", . - "ToMain.MainWork"

    .section .text.ToSecond.SecondWork, "ax"
    .type "ToSecond.SecondWork", @function
"ToSecond.SecondWork":
    movw $SecondWork, FarCallTarget
    lcallw *FarIntoSecond
    retl
    .size "ToSecond.SecondWork", . - "ToSecond.SecondWork"

    .data
FarCallTarget: .long 0
FarIntoMain: .word 0, 0
FarIntoSecond: .word 0, 0
"""


def case_source(section, lines):
    return f"""
    .section {section}, "ax"
    .type Caller, @function
Caller:
{lines}
    retl
    .size Caller, . - Caller
"""


CASES = [
    # (what, section of the reference, its instructions, the fault the check names or None)
    ("second-segment code calls the main segment through its stub", ".text2.caller",
     '    calll "ToMain.MainWork"', None),
    ("the main segment calls second-segment code through its stub", ".text.caller",
     '    calll "ToSecond.SecondWork"', None),
    ("second-segment code calls within its own segment", ".text2.caller",
     "    calll SecondWork", None),
    ("second-segment code calls the main segment directly", ".text2.caller",
     "    calll MainWork", "reaches MainWork in the main code segment without a stub"),
    ("the main segment calls second-segment code directly", ".text.caller",
     "    calll SecondWork", "reaches SecondWork in the second code segment without a stub"),
    ("second-segment code takes the address of a main-segment function", ".text2.caller",
     "    movw $MainWork, %ax", "reaches MainWork in the main code segment without a stub"),
    ("second-segment code takes the address of its own function", ".text2.caller",
     "    movw $SecondWork, %ax", "takes the address of SecondWork"),
    ("second-segment code takes the address of a stub", ".text2.caller",
     '    movw $"ToMain.MainWork", %ax', 'takes the address of ToMain.MainWork'),
    ("second-segment code calls through a pointer", ".text2.caller",
     "    calll *%eax", "calls through a pointer"),
    ("the main segment calls through a pointer", ".text.caller",
     "    calll *%eax", None),
]

DATA_CASES = [
    ("data holds the address of second-segment code", "    .word SecondWork",
     "holds the address of SecondWork"),
    ("data holds the address of a main-segment function", "    .word MainWork", None),
]


class SegmentCheckTest(unittest.TestCase):
    def check(self, extra):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            (folder / "program.S").write_text(COMMON + extra)
            (folder / "program.ld").write_text(LINKER_SCRIPT)
            subprocess.run(["g++", "-m16", "-c", str(folder / "program.S"), "-o", str(folder / "program.o")],
                           check=True)
            subprocess.run(["ld", "-m", "elf_i386", "--emit-relocs", "-T", str(folder / "program.ld"),
                            str(folder / "program.o"), "-o", str(folder / "program.elf")], check=True)
            return subprocess.run([sys.executable, str(CHECK), str(folder / "program.elf")],
                                  capture_output=True, text=True)

    def expect(self, result, fault):
        if fault is None:
            self.assertEqual(result.returncode, 0, result.stderr)
        else:
            self.assertNotEqual(result.returncode, 0, "the check let it through")
            self.assertIn(fault, result.stderr)

    def test_code_references(self):
        for what, section, lines, fault in CASES:
            with self.subTest(what):
                self.expect(self.check(case_source(section, lines)), fault)

    def test_data_references(self):
        for what, line, fault in DATA_CASES:
            with self.subTest(what):
                self.expect(self.check(f"\n    .section .data.table, \"aw\"\n{line}\n"), fault)


if __name__ == "__main__":
    unittest.main()
