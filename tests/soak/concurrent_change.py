#!/usr/bin/env python3
"""kestrin lowercases a large directory while another process creates,
deletes and renames files in it. Afterwards no file's contents are lost or
swapped, and every file that was there before and that the other process
left alone is either lowercased or named in a failure line.

    concurrent_change.py --kestrin K [--files 50000] [--runs 50] [--base DIR]

Prints the counts of each run and their totals; exits 1 on any violation.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

# The lines kestrin writes, as the end-to-end tests expect them.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "e2e"))
import lines  # noqa: E402

LOWER = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                        b"abcdefghijklmnopqrstuvwxyz")


def write(path, contents):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, contents)
    os.close(fd)


class Meddler(threading.Thread):
    """Creates, deletes and renames files until told to stop, and records
    which of the original files it touched. Bounded in count."""

    def __init__(self, directory, originals, seed):
        super().__init__()
        self.directory = directory
        self.originals = list(originals)
        self.random = random.Random(seed)
        self.touched = set()
        self.stop = threading.Event()
        self.operations = 0

    def run(self):
        made = []
        while not self.stop.is_set() and self.operations < 200_000:
            self.operations += 1
            choice = self.random.random()
            try:
                if choice < 0.5:
                    name = b"NEW_%d.TXT" % self.operations
                    write(os.path.join(self.directory, name), b"new " + name)
                    made.append(name)
                elif choice < 0.7 and made:
                    name = made.pop(self.random.randrange(len(made)))
                    os.unlink(os.path.join(self.directory, name))
                elif choice < 0.9 and made:
                    name = made.pop(self.random.randrange(len(made)))
                    os.rename(os.path.join(self.directory, name),
                              os.path.join(self.directory, name + b".MOVED"))
                else:
                    original = self.random.choice(self.originals)
                    self.touched.add(original)
                    os.rename(os.path.join(self.directory, original),
                              os.path.join(self.directory, b"GONE_" + original))
            except OSError:
                pass  # kestrin renamed it first, or it is gone: no matter


def one_run(kestrin, base, files, seed):
    directory = os.fsencode(tempfile.mkdtemp(prefix="kestrin-soak-", dir=base))
    originals = [b"FILE_%06d.TXT" % i for i in range(files)]
    for name in originals:
        write(os.path.join(directory, name), name)
    try:
        meddler = Meddler(directory, originals, seed)
        meddler.start()
        run = subprocess.run([kestrin, os.fsdecode(directory) + "/*"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        meddler.stop.set()
        meddler.join()
        return check(directory, originals, meddler, run)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def check(directory, originals, meddler, run):
    problems = []
    if run.returncode not in (0, 1) or run.stdout:
        problems.append(f"status {run.returncode}, stdout {run.stdout[:80]!r}")
    reported = set(re.findall(re.escape(lines.NOT_RENAMED) + rb"(.*?)\.\n",
                              run.stderr))
    present = set(os.listdir(directory))
    for name in present:  # every file holds what it held
        with open(os.path.join(directory, name), "rb") as f:
            contents = f.read()
        lowered = name.translate(LOWER)  # kestrin may have lowered any name
        if lowered.startswith(b"new_"):
            expected = b"new " + lowered.removesuffix(b".moved")
        else:
            expected = lowered.removeprefix(b"gone_")
        if contents.translate(LOWER) != expected:
            problems.append(f"{name!r} holds {contents[:40]!r}")
    lowercased = left = 0
    for name in originals:
        if name in meddler.touched:
            continue
        if name.translate(LOWER) in present:
            lowercased += 1
        elif name in present and name in reported:
            left += 1
        else:
            problems.append(f"{name!r}: neither lowercased nor reported")
    return {"lowercased": lowercased, "reported": left,
            "touched by the other": len(meddler.touched),
            "other's operations": meddler.operations,
            "failure lines": len(reported), "status": run.returncode,
            "problems": problems}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--files", type=int, default=50_000)
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--base", default="/dev/shm")
    args = parser.parse_args()
    totals = {}
    failed_runs = 0
    for run_number in range(args.runs):
        result = one_run(os.path.abspath(args.kestrin), args.base, args.files,
                         seed=run_number)
        problems = result.pop("problems")
        failed_runs += bool(problems)
        for key, value in result.items():
            if key != "status":
                totals[key] = totals.get(key, 0) + value
        print(f"run {run_number + 1}: " + ", ".join(
            f"{k} {v}" for k, v in result.items()) +
            (f"; PROBLEMS: {problems[:5]}" if problems else ""), flush=True)
    print("totals over %d runs of %d files: %s; runs with problems: %d" % (
        args.runs, args.files, ", ".join(f"{k} {v}" for k, v in totals.items()),
        failed_runs))
    sys.exit(1 if failed_runs else 0)


if __name__ == "__main__":
    main()
