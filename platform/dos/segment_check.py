#!/usr/bin/env python3
"""Fails the build when code in one code segment reaches into another except through a stub.

Runs on the program linked to ELF with its relocations kept (--emit-relocs). A near call or
jump from one code segment to the other would land at the same offset in the wrong segment;
so would a function pointer made in one and called in the other. The rules:

  - code in the main segment (.text) or a far segment (the second, .text2, and the third,
    .text3) refers to nothing in another code segment;
  - nothing in data refers to far-segment code (no function pointers to it: data is shared,
    so any code could call through them), and nothing in the kernel refers to code in any
    segment;
  - far-segment code does not take the address of its own code or of its stubs (a pointer
    that the main segment could be handed);
  - far-segment code calls and jumps through no pointer (any pointer it could be handed holds
    a main-segment offset, and a near call through it would land in the far segment).

The far-call entries, their far pointers and the generated stubs are the one place where the
segments meet; they are known by their names.

The far-call entry keeps one set of frames and one target for the whole program, so a second
rule holds for the handlers that can interrupt C++ code (HANDLERS): their code, followed through
every direct call and jump and into the next instruction, reaches no function symbol (C++
functions, the stubs and the far-call entries carry a function type; the assembly handlers and
their labels carry none), and each call or jump through a pointer reads a pointer POINTERS
names, or the next handler in the interrupt-sharing header of a hooked entry: a handler from
before the program, DOS's entry, or the pop-up entry, which the kernel calls only while no C++
code of the image runs.

    segment_check.py PROGRAM.elf
"""

import bisect
import re
import struct
import subprocess
import sys

STUB_PREFIXES = ("ToMain.", "ToSecond.", "ThirdToMain.", "ToThird.", "FarEntry", "FarInto")
CODE_SEGMENTS = {".text": "main code segment", ".text2": "second code segment", ".text3": "third code segment"}
FAR_SEGMENTS = (".text2", ".text3")
ABSOLUTE = {1: "R_386_32", 20: "R_386_16"}
RELATIVE = {2: "R_386_PC32", 21: "R_386_PC16"}
SECTION_TYPE_SYMBOLS, SECTION_TYPE_REL = 2, 9
SYMBOL_TYPE_SECTION = 3


class Elf:
    def __init__(self, path):
        data = open(path, "rb").read()
        if data[:4] != b"\x7fELF" or data[4] != 1:
            sys.exit(f"{path}: not a 32-bit ELF file")
        section_offset, = struct.unpack_from("<I", data, 0x20)
        entry_size, count, names_index = struct.unpack_from("<HHH", data, 0x2E)
        self.data = data
        self.sections = [struct.unpack_from("<10I", data, section_offset + i * entry_size) for i in range(count)]
        names = self.sections[names_index]
        self.names = [self.string(names, s[0]) for s in self.sections]
        self.symbols = self.read_symbols()

    def string(self, table, offset):
        start = table[4] + offset
        return self.data[start:self.data.index(b"\0", start)].decode()

    def read_symbols(self):
        table = next(s for s in self.sections if s[1] == SECTION_TYPE_SYMBOLS)
        strings = self.sections[table[6]]
        symbols = []
        for i in range(table[5] // 16):
            name, value, size, info, _, index = struct.unpack_from("<IIIBBH", self.data, table[4] + i * 16)
            symbols.append({"name": self.string(strings, name), "value": value, "size": size,
                            "type": info & 15, "section": index})
        return symbols

    def relocations(self):
        """(place section, place offset, type, symbol, value in place) for every relocation."""
        for header in self.sections:
            if header[1] != SECTION_TYPE_REL:
                continue
            target = self.sections[header[7]]
            for i in range(header[5] // 8):
                offset, info = struct.unpack_from("<II", self.data, header[4] + i * 8)
                kind = info & 255
                width = "<h" if kind in (20, 21) else "<i"
                stored, = struct.unpack_from(width, self.data, target[4] + offset)
                yield self.names[header[7]], offset, kind, self.symbols[info >> 8], stored


class Ranges:
    """Named address ranges within one section, to say which symbol holds an address."""

    def __init__(self, symbols):
        self.items = sorted((s["value"], s["value"] + max(s["size"], 1), s["name"]) for s in symbols)
        self.starts = [item[0] for item in self.items]

    def holding(self, address):
        i = bisect.bisect_right(self.starts, address) - 1
        while i >= 0:
            start, end, name = self.items[i]
            if start <= address < end:
                return name
            i -= 1
        return None


INDIRECT = re.compile(r"^\s*([0-9a-f]+):.*\s(call|jmp|lcall|ljmp)[lw]?\s+\*")


def indirect_transfers(path, section, stubs, named):
    """Calls and jumps through a pointer in a far segment, outside the far-call code."""
    listing = subprocess.run(["objdump", "-d", "-M", "i8086", "-j", section, path],
                             check=True, capture_output=True, text=True).stdout
    faults = []
    for line in listing.splitlines():
        found = INDIRECT.match(line)
        if found and not stubs.holding(int(found.group(1), 16)):
            address = int(found.group(1), 16)
            faults.append(f"{named.holding(address) or '?'} ({section}+{address:#x}) calls through a pointer")
    return faults


# The handlers, by their entry symbols. A program built on the kernel (it has the manager
# block) must have every kernel handler, so that a renamed one cannot drop out of the check.
KERNEL_HANDLERS = {
    "KernelInt05": "print screen", "KernelInt08": "timer", "KernelInt09": "keyboard",
    "KernelInt10": "video", "KernelInt13": "disk", "KernelInt14": "serial",
    "KernelInt16": "keyboard services and the registry", "KernelInt17": "printer",
    "KernelInt25": "absolute disk read", "KernelInt26": "absolute disk write",
    "KernelInt28": "DOS idle", "KernelInt2D": "the multiplex interrupt",
    "KernelIretStub": "Ctrl-Break and Ctrl-C during a pop-up",
    "KernelCriticalError": "critical errors during a pop-up", "KernelRemoteEntry": "the /U run's remote call",
    # Where the shared guard goes on after the previous handler: it returns into them.
    "timerGoesOn": "timer, after the previous handler",
    "keyServicesGoOn": "keyboard services, after the previous handler",
    "idleGoesOn": "DOS idle, after the previous handler",
    # Where a pop-up procedure returns, or the program's end inside one jumps to.
    "KernelAfterProcedure": "the end of a pop-up",
}
IMAGE_HANDLERS = {"MouseEventRecorder": "the mouse driver's event handler",
                  "PopupDosFilter": "int 21h while a pop-up runs"}
HANDLERS = {".kernel": KERNEL_HANDLERS, ".text": IMAGE_HANDLERS}
KERNEL_MARK = "KernelManagerBlock"
# Pointers a handler may call or jump through, by the symbol that holds them; besides these,
# the next handler in the interrupt-sharing header at the start of a hooked entry, which holds
# the handler from before the program's.
POINTERS = {
    "PopupFilterDos": "DOS's entry",
}
# Tables of pointers a handler may call through by an index register, by the symbol at the
# table's start: the pop-up entries, which the kernel calls only while no C++ code runs.
POINTER_TABLES = {"popupProcedureTable": "the pop-up entries"}
INDEXED_POINTER = re.compile(r"^\*(?:%cs:)?(0x[0-9a-f]+)\(%b[xp]\)$")
ISP_HEADER_BYTES, ISP_NEXT = 18, 2
SYMBOL_TYPE_FUNCTION = 2

INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*?)\s*$")
ENDS = {"ret", "retw", "retl", "lret", "lretw", "lretl", "iret", "iretw"}
MEMORY_POINTER = re.compile(r"^\*(?:%[cdefgs]s:)?(-?0x[0-9a-f]+)$")


def isp_headers(elf, index):
    """Offsets of the symbols in the section that start an interrupt-sharing header: EB 10,
    "KB" at 6 and a short jump at 9."""
    header = elf.sections[index]
    found = set()
    for symbol in elf.symbols:
        if symbol["section"] != index or symbol["value"] + ISP_HEADER_BYTES > header[5]:
            continue
        at = header[4] + symbol["value"]
        data = elf.data[at:at + ISP_HEADER_BYTES]
        if data[0:2] == b"\xEB\x10" and data[6:8] == b"KB" and data[9] == 0xEB:
            found.add(symbol["value"])
    return found


def instructions(path, section, start=None, stop=None):
    """address -> (mnemonic, operands, next address) for every instruction in the section, or
    in the part from start to stop, decoded from start on."""
    command = ["objdump", "-d", "-M", "i8086", "-j", section, path]
    if start is not None:
        command += [f"--start-address={start}", f"--stop-address={stop}"]
    listing = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            found.append((int(match.group(1), 16), match.group(2), match.group(3)))
    table = {}
    for i, (address, mnemonic, operands) in enumerate(found):
        following = found[i + 1][0] if i + 1 < len(found) else None
        table[address] = (mnemonic, operands, following)
    return table


def handler_faults(elf, path, named, index_of, walked=None):
    """Faults of the handlers' code; walked, when given, gets each handler's addresses."""
    walked = {} if walked is None else walked
    faults = []
    present = {s["name"] for s in elf.symbols}
    if KERNEL_MARK in present:
        faults += [f"the kernel has no handler {name} ({why})" for name, why in KERNEL_HANDLERS.items()
                   if name not in present]
    for section, handlers in HANDLERS.items():
        if section not in index_of:
            continue
        roots = [(s["value"], s["name"]) for s in elf.symbols
                 if s["name"] in handlers and s["section"] == index_of[section]]
        if not roots:
            continue
        functions = Ranges([s for s in elf.symbols if s["section"] == index_of[section]
                            and s["type"] == SYMBOL_TYPE_FUNCTION and s["size"] > 0])
        code = instructions(path, section)
        headers = isp_headers(elf, index_of[section])
        tables = {s["name"]: s["value"] for s in elf.symbols
                  if s["section"] == index_of[section] and s["name"] in POINTER_TABLES}
        for start, handler in roots:
            if start in headers:
                # The entry jumps over its header, whose bytes are no instructions: the code
                # after it is decoded from there.
                start += ISP_HEADER_BYTES
                code.update(instructions(path, section, start, start + 8))
            seen, waiting = set(), [start]
            walked[handler] = seen
            while waiting:
                address = waiting.pop()
                if address in seen:
                    continue
                seen.add(address)
                reached = functions.holding(address)
                if reached is not None:
                    faults.append(f"the handler {handler} ({handlers[handler]}) reaches {reached}")
                    continue
                if address not in code:
                    faults.append(f"the handler {handler} ({handlers[handler]}) runs into "
                                  f"{section}+{address:#x}, which is no instruction")
                    continue
                mnemonic, operands, following = code[address]
                base = re.sub(r"^(l?call|l?jmp)[wl]?$", r"\1", mnemonic)
                if operands.startswith("*"):
                    pointer = MEMORY_POINTER.match(operands)
                    held = int(pointer.group(1), 16) & 0xFFFF if pointer else None
                    name = named[section].holding(held) if pointer else None
                    table = INDEXED_POINTER.match(operands)
                    if table:
                        if int(table.group(1), 16) not in tables.values():
                            faults.append(f"the handler {handler} ({handlers[handler]}) {base}s through "
                                          f"{operands}, a table of pointers the check does not know")
                    elif name not in POINTERS and (held is None or held - ISP_NEXT not in headers):
                        faults.append(f"the handler {handler} ({handlers[handler]}) {base}s through "
                                      f"{name or operands}, a pointer the check does not know")
                    if base in ("call", "lcall") and following is not None:
                        waiting.append(following)
                    continue
                if base in ("lcall", "ljmp"):
                    faults.append(f"the handler {handler} ({handlers[handler]}) makes a far {base} to {operands}")
                    continue
                target = re.match(r"^([0-9a-f]+)(?:\s|$)", operands)
                if target and mnemonic.startswith(("j", "loop", "call")):
                    waiting.append(int(target.group(1), 16))
                if mnemonic not in ENDS and base != "jmp" and following is not None:
                    waiting.append(following)
    return faults


def check(path):
    elf = Elf(path)
    index_of = {name: i for i, name in enumerate(elf.names)}
    named = {}
    for section in list(CODE_SEGMENTS) + [".data", ".kernel"]:
        if section in index_of:
            named[section] = Ranges([s for s in elf.symbols if s["section"] == index_of[section]
                                     and s["name"] and s["type"] != SYMBOL_TYPE_SECTION])
    stubs = {section: Ranges([s for s in elf.symbols if s["section"] == index_of[section]
                              and s["name"].startswith(STUB_PREFIXES)])
             for section in named}

    faults = []
    for place_section, offset, kind, symbol, stored in elf.relocations():
        if symbol["section"] >= len(elf.names) or place_section not in named:
            continue
        target_section = elf.names[symbol["section"]]
        if target_section not in CODE_SEGMENTS:
            continue
        if stubs[place_section].holding(offset):
            continue
        if kind in RELATIVE:
            target = offset + (4 if kind == 2 else 2) + stored
        elif kind in ABSOLUTE:
            target = stored & 0xFFFF if kind == 20 else stored
        else:
            continue
        target_name = symbol["name"] if symbol["type"] != SYMBOL_TYPE_SECTION else named[target_section].holding(target)
        where = f"{named[place_section].holding(offset) or '?'} ({place_section}+{offset:#x})"
        reaches = f"{target_name or '?'} in the {CODE_SEGMENTS[target_section]}"
        if place_section in CODE_SEGMENTS and place_section != target_section:
            faults.append(f"{where} reaches {reaches} without a stub")
        elif place_section == ".kernel":
            faults.append(f"{where} holds the address of {reaches}: the kernel reaches C++ code only "
                          "through the pop-up entry its block names")
        elif target_section in FAR_SEGMENTS and place_section not in CODE_SEGMENTS:
            faults.append(f"{where} holds the address of {reaches}")
        elif target_section in FAR_SEGMENTS and kind in ABSOLUTE:
            faults.append(f"{where} takes the address of {reaches}")
    for section in FAR_SEGMENTS:
        if section in named:
            faults += indirect_transfers(path, section, stubs[section], named[section])
    faults += handler_faults(elf, path, named, index_of)
    for fault in faults:
        print(f"segment check: {fault}", file=sys.stderr)
    if faults:
        sys.exit(f"segment check: {len(faults)} fault(s): the code segments meet only through their stubs, "
                 "and no handler that can interrupt C++ code calls C++ code")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: segment_check.py PROGRAM.elf")
    check(sys.argv[1])
