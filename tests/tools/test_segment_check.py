"""The segment check against small programs of three code segments, one reference each, and
against handlers that must not reach C++ code.

Each case assembles a few lines into the second segment (.text2), the third (.text3), the
main segment (.text) or data, links them as the program is linked (each code segment at offset 0, relocations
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
    .text3 0 : AT(0x4000) { *(.text3 .text3.*) }
    .data 0 : AT(0x5000) { *(.data .data.*) }
    .kernel 0 : AT(0x7000) { *(.kernel .kernel.*) }
    /DISCARD/ : { *(.note*) }
}
"""

# A function in each code segment, and the stubs the build would make between the main
# segment and each far one.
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

    .section .text3.third_work, "ax"
    .globl ThirdWork
    .type ThirdWork, @function
ThirdWork:
    retl
    .size ThirdWork, . - ThirdWork

    .section .text3.ThirdToMain.SecondWork, "ax"
    .type "ThirdToMain.SecondWork", @function
"ThirdToMain.SecondWork":
    movw $"ToSecond.SecondWork", FarCallTarget
    lcallw *FarIntoMain
    retl
    .size "ThirdToMain.SecondWork", . - "ThirdToMain.SecondWork"

    .section .text.ToThird.ThirdWork, "ax"
    .type "ToThird.ThirdWork", @function
"ToThird.ThirdWork":
    movw $ThirdWork, FarCallTarget
    lcallw *FarIntoThird
    retl
    .size "ToThird.ThirdWork", . - "ToThird.ThirdWork"

    .data
FarCallTarget: .long 0
FarIntoMain: .word 0, 0
FarIntoSecond: .word 0, 0
FarIntoThird: .word 0, 0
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
    ("third-segment code calls the second segment through the main segment's stub", ".text3.caller",
     '    calll "ThirdToMain.SecondWork"', None),
    ("the main segment calls third-segment code through its stub", ".text.caller",
     '    calll "ToThird.ThirdWork"', None),
    ("third-segment code calls the second segment directly", ".text3.caller",
     "    calll SecondWork", "reaches SecondWork in the second code segment without a stub"),
    ("second-segment code calls the third segment directly", ".text2.caller",
     "    calll ThirdWork", "reaches ThirdWork in the third code segment without a stub"),
    ("third-segment code takes the address of its own function", ".text3.caller",
     "    movw $ThirdWork, %ax", "takes the address of ThirdWork"),
    ("third-segment code calls through a pointer", ".text3.caller",
     "    calll *%eax", "calls through a pointer"),
]

DATA_CASES = [
    ("the kernel holds the address of a main-segment function", "    .section .kernel, \"awx\"\n    .word MainWork",
     "the kernel reaches C++ code only through the pop-up entry"),
    ("data holds the address of second-segment code", "    .word SecondWork",
     "holds the address of SecondWork"),
    ("data holds the address of a main-segment function", "    .word MainWork", None),
    ("data holds the address of third-segment code", "    .word ThirdWork",
     "holds the address of ThirdWork"),
]



def handler_source(section, name, lines):
    """A handler (its lines end it, or fall through into the helper label after them) and the
    pointers it may or may not call through. Kernel code cannot name C++ code at all (a case
    of its own), so there the helper calls nothing."""
    call = "" if section.startswith(".kernel") else "    calll MainWork"
    return f"""
    .section {section}, "ax"
    .globl {name}
{name}:
{lines}
helper:
{call}
    ret
prev08: .long 0
popupProcedureTable: .long 0, 0
unknownPointer: .long 0
"""


# An interrupt-sharing header at the start of a hooked entry, its next handler 0 until hooked.
ISP_HEADER = "    .byte 0xEB, 0x10\n    .long 0\n    .word 0x424B\n    .byte 0, 0xEB, 0\n    .space 7\n"

HANDLER_CASES = [
    # (what, section, handler, its instructions, the fault the check names or None)
    ("the mouse recorder keeps to itself", ".text.recorder", "MouseEventRecorder",
     "    movw %bx, %cs:prev08\n    iret", None),
    ("the mouse recorder calls a C++ function", ".text.recorder", "MouseEventRecorder",
     "    calll MainWork\n    iret", "MouseEventRecorder (the mouse driver's event handler) reaches MainWork"),
    ("the mouse recorder jumps to a label that calls C++", ".text.recorder", "MouseEventRecorder",
     "    jmp helper\n    iret", "MouseEventRecorder (the mouse driver's event handler) reaches MainWork"),
    ("the mouse recorder falls through into a label that calls C++", ".text.recorder", "MouseEventRecorder",
     "    cmpb $0, %al\n    je 1f\n1:  nop", "MouseEventRecorder (the mouse driver's event handler) reaches MainWork"),
    ("the DOS filter calls second-segment code through its stub", ".text.filter", "PopupDosFilter",
     '    calll "ToSecond.SecondWork"\n    iret', "PopupDosFilter (int 21h while a pop-up runs) reaches ToSecond.SecondWork"),
    ("the timer chains to the previous handler through its header", ".kernel", "KernelInt08",
     ISP_HEADER + "    lcallw *%cs:KernelInt08 + 2\n    ljmpw *%cs:KernelInt08 + 2\n    iret", None),
    ("the timer jumps through another field of its header", ".kernel", "KernelInt08",
     ISP_HEADER + "    ljmpw *%cs:KernelInt08 + 6\n    iret", "a pointer the check does not know"),
    ("the timer chains through a pointer with no header", ".kernel", "KernelInt08",
     "    ljmpw *%cs:prev08\n    iret", "ljmps through prev08, a pointer the check does not know"),
    ("the timer makes the pop-up entry's call", ".kernel", "KernelInt08",
     "    lcallw *%cs:popupProcedureTable(%bx)\n    iret", None),
    ("the timer calls through an index into a table the check does not know", ".kernel", "KernelInt08",
     "    lcallw *%cs:unknownPointer(%bx)\n    iret", "a table of pointers the check does not know"),
    ("the timer calls through a pointer the check does not know", ".kernel", "KernelInt08",
     "    lcallw *%cs:unknownPointer\n    iret", "lcalls through unknownPointer, a pointer the check does not know"),
    ("the timer calls through a register", ".kernel", "KernelInt08",
     "    calll *%eax\n    iret", "KernelInt08 (timer) calls through *%eax, a pointer the check does not know"),
    ("the timer makes a far call to a fixed address", ".kernel", "KernelInt08",
     "    lcallw $0x1234, $0x10\n    iret", "makes a far lcall"),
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

    def test_handlers_reach_no_cpp_code(self):
        for what, section, name, lines, fault in HANDLER_CASES:
            with self.subTest(what):
                self.expect(self.check(handler_source(section, name, lines)), fault)

    def test_a_kernel_without_one_of_its_handlers_is_refused(self):
        source = handler_source(".kernel", "KernelInt08", "    nop") + "KernelManagerBlock: .space 4\n"
        result = self.check(source)
        self.expect(result, "the kernel has no handler KernelInt09 (keyboard)")
        self.assertNotIn("no handler KernelInt08", result.stderr)

    def test_data_references(self):
        for what, line, fault in DATA_CASES:
            with self.subTest(what):
                self.expect(self.check(f"\n    .section .data.table, \"aw\"\n{line}\n"), fault)


if __name__ == "__main__":
    unittest.main()
