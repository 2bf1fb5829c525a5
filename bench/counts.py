#!/usr/bin/env python3
"""Counts what a noisy machine cannot blur: the user-space instructions of
whole runs of kestrin and of the floor (valgrind's callgrind), the reads of
the directory in a run (strace), and what each part of the native binary
costs in bytes; and puts the section "Counts" in place in
docs/benchmarks.md (before the plot where it is missing).

    counts.py --kestrin K --floor F --make-files M [--tmpfs /dev/shm]
              [--disk /var/tmp] [--earlier K2 --earlier-name REV]

The instructions: whole runs of 1,000 and 2,000 files, in a directory of a
short path and in one whose path is 100 bytes longer; the difference
between 2,000 and 1,000 files is the cost of a further file, and the
difference between the two paths, per file and per byte, is what grows with
the path. Each figure is the median of three runs, each on a fresh
directory, each checked afterwards.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import benchmark
from patterns import put_in_place

TITLE = "## Counts"
SMALL, LARGE = 1_000, 2_000
# Bytes of the longer directory's path beyond the short one's: a multiple of
# the 32 bytes that the C library's string functions read at a time, so that
# no name after the prefix lands at another alignment, whose cost differs.
LONGER_BY = 128
READS_AT = 100_000
RUNS = 3


def checked_run(argv, directory, n, wrapper):
    """What `wrapper` + `argv` prints on standard error; the directory is
    checked afterwards."""
    run = subprocess.run(wrapper + argv, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, env=benchmark.C_LOCALE)
    failure = benchmark.check(directory, n)
    if failure:
        raise RuntimeError(f"{argv[0]}: {failure}")
    return run.stderr


def instructions(command, base, n):
    """The median user-space instruction count of RUNS whole runs."""
    counts = []
    for _ in range(RUNS):
        directory = benchmark.make_fixture(base, n)
        try:
            report = checked_run(command(directory), directory, n, [
                "valgrind", "--tool=callgrind",
                "--callgrind-out-file=/dev/null"])
        finally:
            shutil.rmtree(directory, ignore_errors=True)
        counts.append(int(re.search(r"Collected : (\d+)", report).group(1)))
    return statistics.median(counts)


def directory_reads(command, base, n):
    """The getdents64 calls of one whole run."""
    directory = benchmark.make_fixture(base, n)
    try:
        with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
            checked_run(command(directory), directory, n, [
                "strace", "-f", "-c", "-e", "trace=getdents64", "-o", out.name])
            match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?"
                              r"getdents64$", out.read(), re.MULTILINE)
            return int(match.group(1)) if match else 0
    finally:
        shutil.rmtree(directory, ignore_errors=True)


# The parts of the program, by the names of its symbols (the release build
# inlines across files, so a symbol carries what was inlined into it).
PARTS = [
    ("the letter fold's tables", r"^platform::letter_fold_tables::"),
    ("the letter fold", r"^platform::(LetterFold|SameNameIgnoringCase)"),
    ("the POSIX stand-in: the rest", r"^platform::"),
    ("the character model", r"^code_page::"),
    ("the renamer and the front end", r"."),
]
OWN_SECTIONS = (".text", ".rodata", ".data", ".data.rel.ro")


def binary_parts(binary):
    """[(part, bytes)] of the program's own symbols in the sections that the
    file carries; then the sections, and the file's size."""
    symbols = subprocess.run(["nm", "-S", "-C", "--defined-only", binary],
                             capture_output=True, text=True, check=True).stdout
    parts = {name: 0 for name, _ in PARTS}
    for line in symbols.splitlines():
        fields = line.split(maxsplit=3)
        if len(fields) < 4 or fields[2] not in "tTrRdD":
            continue
        name = fields[3]
        if name.startswith(("_", "main")) and name != "main":
            continue  # the C runtime's start-up
        for part, pattern in PARTS:
            if re.search(pattern, name):
                parts[part] += int(fields[1], 16)
                break
    sections = {}
    headers = subprocess.run(["readelf", "-S", "-W", binary],
                             capture_output=True, text=True, check=True).stdout
    for match in re.finditer(r"\]\s+(\.\S+)\s+(\S+)\s+[0-9a-f]+\s+[0-9a-f]+\s+"
                             r"([0-9a-f]+)", headers):
        if match.group(2) != "NOBITS":
            sections[match.group(1)] = int(match.group(3), 16)
    return list(parts.items()), sections, os.path.getsize(binary)


def size_lines(binary):
    parts, sections, file_size = binary_parts(binary)
    own = sum(sections.get(s, 0) for s in OWN_SECTIONS)
    in_file = sum(sections.values())
    with tempfile.TemporaryDirectory() as scratch:
        stripped = os.path.join(scratch, "kestrin")
        subprocess.run(["strip", "-o", stripped, binary], check=True)
        stripped_size = os.path.getsize(stripped)
    lines = [f"The native binary (`{os.path.relpath(binary)}`): "
             f"{file_size:,} bytes as built, {stripped_size:,} stripped as the "
             "packages ship it. What each part costs, by the symbols of the "
             "build (`nm -S`, `readelf -S`):", "",
             "| what | bytes |", "|---|---|"]
    lines += [f"| {part} | {size:,} |" for part, size in parts]
    lines += [f"| code and constants not in a symbol of the program's "
              f"(the C runtime's start-up, string literals, padding between "
              f"functions) | {own - sum(s for _, s in parts):,} |",
              f"| `.text`, `.rodata`, `.data` and `.data.rel.ro` together "
              f"| {own:,} |",
              f"| unwind tables (`.eh_frame`, `.eh_frame_hdr`) | "
              f"{sections.get('.eh_frame', 0) + sections.get('.eh_frame_hdr', 0):,} |",
              f"| symbols (`.symtab`, `.strtab`) | "
              f"{sections.get('.symtab', 0) + sections.get('.strtab', 0):,} |",
              f"| every other section (dynamic linking, notes) | "
              f"{in_file - own - sum(sections.get(s, 0) for s in ('.eh_frame', '.eh_frame_hdr', '.symtab', '.strtab')):,} |",
              f"| headers and the alignment of segments to pages | "
              f"{file_size - in_file:,} |"]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--make-files", required=True)
    parser.add_argument("--earlier", help="an earlier build of kestrin, "
                        "counted beside this one")
    parser.add_argument("--earlier-name", default="earlier",
                        help="what the earlier build is, for its column")
    parser.add_argument("--tmpfs", default="/dev/shm")
    parser.add_argument("--disk", default="/var/tmp")
    parser.add_argument("--out", default="docs")
    args = parser.parse_args()
    benchmark.MAKE_FILES = os.path.abspath(args.make_files)
    programs = {"kestrin": os.path.abspath(args.kestrin)}
    if args.earlier:
        programs[f"kestrin at {args.earlier_name}"] = os.path.abspath(
            args.earlier)
    commands = {name: lambda d, p=program: [p, d + "/*"]
                for name, program in programs.items()}
    floor = os.path.abspath(args.floor)
    commands["floor"] = lambda d: [floor, d]

    short_base = tempfile.mkdtemp(prefix="kestrin-counts-", dir=args.tmpfs)
    long_base = os.path.join(short_base, "d" * (LONGER_BY - 1))
    os.mkdir(long_base)
    counts = {}
    try:
        for name, command in commands.items():
            for where, base in (("short", short_base), ("long", long_base)):
                for n in (SMALL, LARGE):
                    counts[name, where, n] = instructions(command, base, n)
                    print(f"  {name}, {where} path, {n:,} files: "
                          f"{counts[name, where, n]:,} instructions",
                          file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(short_base, ignore_errors=True)
    reads = {}
    for title, base in (("tmpfs", args.tmpfs), ("ext4", args.disk)):
        for name, command in commands.items():
            reads[name, title] = directory_reads(command, base, READS_AT)
            print(f"  {name} on {title}: {reads[name, title]} getdents64",
                  file=sys.stderr, flush=True)

    fixture_path = len(os.path.join(short_base, "kestrin-bench-XXXXXXXX"))
    ours = list(programs)
    lines = [TITLE, "",
             "Steady where timings are not: user-space instructions of a "
             "whole run, start-up included (`valgrind --tool=callgrind`), "
             f"the median of {RUNS} runs each on a fresh directory of the "
             f"fixture above on tmpfs, whose path is {fixture_path} bytes "
             f"long, or {fixture_path + LONGER_BY} in the longer one. A "
             f"further file: the difference between {LARGE:,} and "
             f"{SMALL:,} files, divided by {LARGE - SMALL:,} (80 % of the "
             "files are renamed). Per further file per byte of the path: "
             "how much more a further file costs in the longer path, "
             f"divided by {LONGER_BY}; once a run per byte: what the longer "
             f"path adds to a run of {SMALL:,} files beyond that, divided by "
             f"{LONGER_BY}.", "",
             "| | " + " | ".join(ours) + " | floor | " + " | ".join(
                 f"{name} beyond the floor" for name in ours) + " |",
             "|---|" + "---|" * (2 * len(ours) + 1)]

    def row(title, figure, digits=0):
        cells = [figure(name) for name in ours + ["floor"]]
        cells += [figure(name) - figure("floor") for name in ours]
        lines.append(f"| {title} | " + " | ".join(
            f"{cell:,.{digits}f}" for cell in cells) + " |")
    row(f"instructions, {SMALL:,} files", lambda c: counts[c, "short", SMALL])
    row(f"instructions, {SMALL:,} files, path {LONGER_BY} bytes longer",
        lambda c: counts[c, "long", SMALL])
    row("instructions per further file", lambda c: (
        counts[c, "short", LARGE] - counts[c, "short", SMALL]) / (LARGE - SMALL))
    def further(c, where):
        return (counts[c, where, LARGE] - counts[c, where, SMALL]) / (
            LARGE - SMALL)

    def per_byte_a_file(c):
        return (further(c, "long") - further(c, "short")) / LONGER_BY
    row("instructions per further file per byte of the directory's path",
        per_byte_a_file, 2)
    row("instructions once a run per byte of the directory's path",
        lambda c: (counts[c, "long", SMALL] - counts[c, "short", SMALL]) /
        LONGER_BY - SMALL * per_byte_a_file(c), 1)
    lines += ["", f"Reads of the directory in a run of {READS_AT:,} files "
              "(`strace -f -c -e trace=getdents64`):", "",
              "| | " + " | ".join(commands) + " |",
              "|---|" + "---|" * len(commands)]
    for title in ("tmpfs", "ext4"):
        lines.append(f"| `getdents64` calls, {title} | " + " | ".join(
            f"{reads[name, title]:,}" for name in commands) + " |")
    lines += [""] + size_lines(programs["kestrin"])
    if args.earlier:
        lines += ["", f"The build at {args.earlier_name}: "
                  f"{os.path.getsize(args.earlier):,} bytes as built."]
    command = "bash bench/run --only-counts" + (
        f" --earlier BUILD --earlier-name {args.earlier_name}"
        if args.earlier else "")
    built = (f" (BUILD: the release build of {args.earlier_name})"
             if args.earlier else "")
    lines += ["", f"This section alone: `{command}`{built}, on "
              f"{time.strftime('%Y-%m-%d')}, {benchmark.machine()}.", ""]
    print("\n".join(lines))
    put_in_place(os.path.join(args.out, "benchmarks.md"), lines, TITLE)


if __name__ == "__main__":
    main()
