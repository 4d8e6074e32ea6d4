#!/usr/bin/env python3
"""Fails the build when code in one code segment reaches into the other except through a stub.

Runs on the program linked to ELF with its relocations kept (--emit-relocs). A near call or
jump from one code segment to the other would land at the same offset in the wrong segment;
so would a function pointer made in one and called in the other. The rules:

  - code in the main segment (.text) or the second segment (.text2) refers to nothing in the
    other code segment;
  - nothing in data or in the kernel refers to second-segment code (no function pointers to
    it: data is shared, so any code could call through them);
  - second-segment code does not take the address of its own code or of its stubs (a pointer
    that the main segment could be handed);
  - second-segment code calls and jumps through no pointer (any pointer it could be handed
    holds a main-segment offset, and a near call through it would land in the second segment).

The far-call entries, their far pointers and the generated stubs are the one place where the
segments meet; they are known by their names.

    segment_check.py PROGRAM.elf
"""

import bisect
import re
import struct
import subprocess
import sys

STUB_PREFIXES = ("ToMain.", "ToSecond.", "FarEntry", "FarInto")
CODE_SEGMENTS = {".text": "main code segment", ".text2": "second code segment"}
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


def indirect_transfers(path, stubs, named):
    """Calls and jumps through a pointer in the second segment, outside the far-call code."""
    listing = subprocess.run(["objdump", "-d", "-M", "i8086", "-j", ".text2", path],
                             check=True, capture_output=True, text=True).stdout
    faults = []
    for line in listing.splitlines():
        found = INDIRECT.match(line)
        if found and not stubs.holding(int(found.group(1), 16)):
            address = int(found.group(1), 16)
            faults.append(f"{named.holding(address) or '?'} (.text2+{address:#x}) calls through a pointer")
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
        elif target_section == ".text2" and place_section not in CODE_SEGMENTS:
            faults.append(f"{where} holds the address of {reaches}")
        elif target_section == ".text2" and kind in ABSOLUTE:
            faults.append(f"{where} takes the address of {reaches}")
    faults += indirect_transfers(path, stubs[".text2"], named[".text2"]) if ".text2" in named else []
    for fault in faults:
        print(f"segment check: {fault}", file=sys.stderr)
    if faults:
        sys.exit(f"segment check: {len(faults)} fault(s): the code segments meet only through their stubs")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: segment_check.py PROGRAM.elf")
    check(sys.argv[1])
