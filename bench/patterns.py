#!/usr/bin/env python3
"""Times the search for patterns that hold '?', beside the '*' scan of the
same directory, on tmpfs, and puts the section "Search patterns" in place in
docs/benchmarks.md (after the tmpfs and disk rows where it is missing).

    patterns.py --kestrin K --make-files M [--rounds 21] [--tmpfs /dev/shm]

Every name of the directories is lowercase already: nothing is renamed, and
each run is the search and the scan alone. Each row pairs two runs on the
same directory, taken in a new random order each round; the ratio is the
median of the ratios within a round. Every run's exit status is checked,
and the directory is checked unchanged at the end.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "## Search patterns"
PLAIN = 100_000   # file_NNNNNN.txt
LONG = 20_000     # names of 246 bytes
NOTHING_MATCHES = 255
PATHOLOGICAL = "?a" * 60 + "?b"

# (directory, pattern, pattern against, goal or None, exit status of each)
ROWS = [
    ("plain", "file_??????.t?t", "*.txt", 1.10, (0, 0)),
    ("plain", "*.txt", "*", None, (0, 0)),
    ("plain", "IMG_????.JPG", "*", None, (NOTHING_MATCHES, 0)),
    ("long", PATHOLOGICAL, "*", 2.00, (NOTHING_MATCHES, 0)),
]
DIRECTORIES = {
    "plain": (f"{PLAIN:,} names `file_NNNNNN.txt`",
              lambda: [b"file_%06d.txt" % i for i in range(PLAIN)]),
    "long": (f"{LONG:,} names of 246 bytes (`a` 240 times, then six digits)",
             lambda: [b"a" * 240 + b"%06d" % i for i in range(LONG)]),
}


def make_directory(base, make_files, names):
    directory = tempfile.mkdtemp(prefix="kestrin-bench-patterns-", dir=base)
    subprocess.run([make_files, directory], input=b"\0".join(names) + b"\0",
                   check=True)
    os.sync()
    return directory


def timed(argv, status):
    start = time.perf_counter()
    run = subprocess.run(argv, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=dict(os.environ, LC_ALL="C"))
    elapsed = time.perf_counter() - start
    if run.returncode != status:
        raise RuntimeError(f"{argv[1]}: exit {run.returncode}, not {status}")
    return elapsed


def measure(kestrin, directory, row, rounds):
    """Each round's wall times of the pattern and of the one it is held
    against, in a new random order each round."""
    _, pattern, against, _, statuses = row
    runs = {pattern: [], against: []}
    commands = [(pattern, statuses[0]), (against, statuses[1])]
    for _ in range(rounds):
        random.shuffle(commands)
        for text, status in commands:
            runs[text].append(timed([kestrin, f"{directory}/{text}"], status))
    return runs[pattern], runs[against]


def shown(pattern):
    if pattern == PATHOLOGICAL:
        return "`?a` 60 times, then `?b`"
    return f"`{pattern}`"


def section(results, rounds, stamp):
    lines = [TITLE, "",
             "The search alone: every name is lowercase already, so nothing is "
             "renamed. Each row pairs two runs of kestrin on the same "
             f"directory on tmpfs, {rounds} rounds in a new random order "
             "each; the ratio is the median of the ratios within a round.", "",
             "| directory | pattern | median | against | median | ratio "
             "| goal |",
             "|---|---|---|---|---|---|---|"]
    for row, (mine, theirs) in results:
        where, pattern, against, goal, _ = row
        ratio = statistics.median(a / b for a, b in zip(mine, theirs))
        met = "" if goal is None else (
            f"at most {goal:.2f}×: {'yes' if ratio <= goal else 'no'}")
        lines.append(
            f"| {DIRECTORIES[where][0]} | {shown(pattern)} | "
            f"{statistics.median(mine) * 1000:.1f} ms | {shown(against)} | "
            f"{statistics.median(theirs) * 1000:.1f} ms | {ratio:.3f}× "
            f"| {met} |")
    return lines + ["", "This section alone: `bash bench/run "
                    f"--only-patterns`, on {stamp}.", ""]


def put_in_place(path, lines, title=TITLE):
    """Puts `lines` in place of the section `title`, or before the plot
    where the report has none yet."""
    with open(path) as f:
        report = f.read().split("\n")
    if title in report:
        start = report.index(title)
        end = next((i for i in range(start + 1, len(report))
                    if report[i].startswith(("## ", "!["))), len(report))
    else:
        start = end = next((i for i, line in enumerate(report)
                            if line.startswith("![")), len(report))
    report[start:end] = lines
    with open(path, "w") as f:
        f.write("\n".join(report))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--make-files", required=True)
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--tmpfs", default="/dev/shm")
    parser.add_argument("--out", default="docs")
    args = parser.parse_args()
    kestrin = os.path.abspath(args.kestrin)
    directories = {}
    try:
        for where, (_, names) in DIRECTORIES.items():
            directories[where] = make_directory(
                args.tmpfs, os.path.abspath(args.make_files), names())
        before = {w: sorted(os.listdir(d)) for w, d in directories.items()}
        results = []
        for row in ROWS:
            times = measure(kestrin, directories[row[0]], row, args.rounds)
            results.append((row, times))
            print(f"  {row[1][:20]} against {row[2]}: " + ", ".join(
                f"{statistics.median(t) * 1000:.1f} ms" for t in times),
                file=sys.stderr, flush=True)
        for where, directory in directories.items():
            if sorted(os.listdir(directory)) != before[where]:
                raise RuntimeError(f"the {where} directory changed")
    finally:
        for directory in directories.values():
            shutil.rmtree(directory, ignore_errors=True)
    lines = section(results, args.rounds, time.strftime("%Y-%m-%d"))
    print("\n".join(lines))
    put_in_place(os.path.join(args.out, "benchmarks.md"), lines)


if __name__ == "__main__":
    main()
