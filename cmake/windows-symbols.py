#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the symbol file of a Windows executable or DLL from its symbol table
# and DWARF line table, for the crash report to name functions and source
# lines once the shipped file is stripped (Windows' dbghelp reads no DWARF).
#   windows-symbols.py NM OBJDUMP BINARY OUTPUT
# The file, addresses relative to the image base, in hexadecimal, each part
# in address order:
#   QUORVEL-SYMBOLS 1
#   F <address> <size> <mangled name>
#   S <number> <source path>
#   L <address> <line> <source number>      (line 0: no line from here on)
import re
import subprocess
import sys

nm, objdump, binary, output = sys.argv[1:5]


def run(*arguments):
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", run(objdump, "-p", binary), re.M).group(1), 16)

# Functions: the text symbols, each up to the next one.
starts = {}
for line in run(nm, "--defined-only", binary).splitlines():
    parts = line.split(maxsplit=2)
    if len(parts) == 3 and parts[1] in "tT" and not parts[2].startswith("."):
        starts.setdefault(int(parts[0], 16) - image_base, parts[2])
addresses = sorted(starts)
functions = [(a, (addresses[i + 1] if i + 1 < len(addresses) else a + 1) - a, starts[a])
             for i, a in enumerate(addresses)]

# Lines: objdump names each source by its file name under a header with the
# full path; a unit's own file comes back without a new header.
entry = re.compile(r"^(\S+)\s+(\d+|-)\s+0x([0-9a-f]+)")
sources, numbers, lines = [], {}, {}
paths = {}  # file name -> full path, within the current unit
for text in run(objdump, "--dwarf=decodedline", binary).splitlines():
    if text.startswith("CU: "):
        paths = {}
        text = text[4:]
    if text.endswith(":") and " " not in text:
        path = text[:-1]
        paths[path.rsplit("/", 1)[-1]] = path
        continue
    match = entry.match(text)
    if not match:
        continue
    name, number, address = match.groups()
    path = paths.get(name, name)
    if path not in numbers:
        numbers[path] = len(sources)
        sources.append(path)
    # The last row at an address holds (a sequence's end leaves line 0 unless
    # another sequence starts there).
    rva = int(address, 16) - image_base
    line = 0 if number == "-" else int(number)
    if line != 0 or rva not in lines:
        lines[rva] = (line, numbers[path])

with open(output, "w", encoding="utf-8") as out:
    out.write("QUORVEL-SYMBOLS 1\n")
    for address, size, name in functions:
        out.write(f"F {address:x} {size:x} {name}\n")
    for number, path in enumerate(sources):
        out.write(f"S {number} {path}\n")
    # A row that repeats the one before it adds nothing.
    previous = None
    for address in sorted(lines):
        if lines[address] != previous:
            line, number = previous = lines[address]
            out.write(f"L {address:x} {line} {number}\n")
