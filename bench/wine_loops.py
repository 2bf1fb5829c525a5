#!/usr/bin/env python3
"""Times kestrin.exe under Wine against two Win32 loops (bench/win32_loops.c)
at 250, 1,000 and 2,000 files, and writes their section of
docs/benchmarks.md:

    wine_loops.py --kestrin-exe K.exe --loops L.exe [--rounds 5]
                  [--markdown docs/benchmarks.md]
                  [--sizes 3000,6000] [--only kestrin.exe]

With --only, the medians alone are printed, as a table.

Under Wine a case-only rename does nothing, so each file takes two renames
through a temporary name, and each rename costs more the larger the
directory. The safe loop makes what a program that strands nothing must:
one lookup of every case variant of the new name, then two MoveFileW calls;
the bare loop makes the two calls alone. Every run gets a fresh directory
and is checked. Whichever program runs first after a directory is refilled
is slower under Wine, so the order turns round from one round to the next.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import benchmark

SIZES = [250, 1_000, 2_000]
TITLE = "## kestrin.exe against the Win32 loops, under Wine"


def contenders(kestrin_exe, loops):
    return {
        "kestrin.exe": lambda d: [kestrin_exe, d + "\\*"],
        "safe loop": lambda d: [loops, "safe", d],
        "bare loop": lambda d: [loops, "bare", d],
    }


def time_one(argv, base, n, env):
    directory = benchmark.make_fixture(base, n)
    try:
        windows = "Z:" + directory.replace("/", "\\")
        start = time.perf_counter()
        subprocess.run(["wine"] + argv(windows), env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        failure = benchmark.check(directory, n)
        if failure:
            raise RuntimeError(f"{argv('D')[0]} at {n} files: {failure}")
        return elapsed
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def rounds_at(n, programs, rounds, base, env):
    times = {name: [] for name in programs}
    names = list(programs)
    for round_number in range(rounds):
        order = names if round_number % 2 == 0 else names[::-1]
        for name in order:
            times[name].append(time_one(programs[name], base, n, env))
        print(f"  {n} files, round {round_number + 1}: " + ", ".join(
            f"{name} {times[name][-1] * 1000:.0f} ms" for name in names),
            file=sys.stderr)
    return times


def section(results, rounds):
    lines = [TITLE, "",
             "Made by `bench/wine_loops.py` (from `bash bench/run` when "
             "`build/win32/kestrin.exe` exists). Each cell: the median wall "
             f"time of {rounds} runs, Wine's start-up included, each on a "
             "fresh directory on tmpfs (the fixture above), the order of the "
             "three turned round each round; the ratios are the medians of "
             "the ratios within a round. The safe loop "
             "(`bench/win32_loops.c safe`) looks up every case variant of the "
             "new name, then makes two `MoveFileW` calls; the bare loop makes "
             "the two calls alone. kestrin.exe makes the same lookup, then "
             "names the file and its new names by their exact Unix paths "
             "(`\\\\?\\unix\\...`), which Wine looks up by the name alone, "
             "where each `MoveFileW` onto a free name reads the whole "
             "directory: the first step renames the file through the handle "
             "that its link check opened (`SetFileInformationByHandle`), the "
             "second is a hard link and the removal of the temporary name "
             "(`docs/win32.md`).", "",
             "| files | kestrin.exe | safe loop | bare loop | kestrin.exe / "
             "safe | kestrin.exe / bare |", "|---|---|---|---|---|---|"]
    for n, times in results.items():
        def cell(name):
            median = statistics.median(times[name])
            return f"{median * 1000:.0f} ms ({median / n * 1e6:.0f} µs a file)"
        ratio = {other: statistics.median(
            k / o for k, o in zip(times["kestrin.exe"], times[other]))
            for other in ("safe loop", "bare loop")}
        lines.append(f"| {n:,} | {cell('kestrin.exe')} | {cell('safe loop')} | "
                     f"{cell('bare loop')} | {ratio['safe loop']:.2f}× | "
                     f"{ratio['bare loop']:.2f}× |")
    return lines


def plain_table(results):
    """The medians alone, for a run of fewer contenders than the section."""
    names = list(next(iter(results.values())))
    lines = ["| files | " + " | ".join(names) + " |",
             "|---|" + "---|" * len(names)]
    for n, times in results.items():
        cells = [f"{statistics.median(times[name]):.1f} s "
                 f"({statistics.median(times[name]) / n * 1e3:.1f} ms a file)"
                 for name in names]
        lines.append(f"| {n:,} | " + " | ".join(cells) + " |")
    return lines


def write_section(markdown, lines):
    """Puts the section in place of its last version, or at the end."""
    with open(markdown) as f:
        text = f.read().rstrip("\n").split("\n")
    if TITLE in text:
        start = text.index(TITLE)
        end = next((i for i in range(start + 1, len(text))
                    if text[i].startswith("## ")), len(text))
        text = text[:start] + lines + ([""] + text[end:] if end < len(text)
                                       else [])
    else:
        text += [""] + lines
    with open(markdown, "w") as f:
        f.write("\n".join(text) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin-exe", required=True)
    parser.add_argument("--loops", default="",
                        help="bench/win32_loops.c built; not needed with "
                             "--only kestrin.exe")
    parser.add_argument("--make-files")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--markdown")
    parser.add_argument("--tmpfs", default="/dev/shm")
    # Larger directories show how the cost grows; one contender alone
    # keeps such a run short.
    parser.add_argument("--sizes", default=",".join(map(str, SIZES)))
    parser.add_argument("--only", action="append")
    args = parser.parse_args()
    benchmark.MAKE_FILES = args.make_files and os.path.abspath(args.make_files)
    programs = contenders(os.path.abspath(args.kestrin_exe),
                          os.path.abspath(args.loops))
    if args.only:
        programs = {name: programs[name] for name in args.only}
    prefix = tempfile.mkdtemp(prefix="kestrin-bench-wine-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
               LANG="C.UTF-8")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, env=env)
    try:
        subprocess.run(["wineserver", "-p"], **quiet)
        subprocess.run(["wineboot", "-i"], **quiet)
        results = {n: rounds_at(n, programs, args.rounds, args.tmpfs, env)
                   for n in map(int, args.sizes.split(","))}
    finally:
        subprocess.run(["wineserver", "-k"], **quiet)
        shutil.rmtree(prefix, ignore_errors=True)
    if args.only:
        print("\n".join(plain_table(results)))
        return
    lines = section(results, args.rounds)
    print("\n".join(lines))
    if args.markdown:
        write_section(args.markdown, lines)


if __name__ == "__main__":
    main()
