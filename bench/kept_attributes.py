#!/usr/bin/env python3
"""What reading the Windows attributes that a file system keeps costs: a
kestrin against a baseline build (one that reads none), paired, on a fresh
ntfs-3g mount, where each plain file's attributes are asked of the file
system, and on tmpfs, where they are not asked.

    kept_attributes.py --kestrin K --baseline B [--files 1000] [--rounds 15]

Each round makes a fresh directory of FILES files, 80 % of them with
capitals, for each program, and times one run of `kestrin '*'` over it;
the two programs go in a new random order each round. Prints the median
wall time of each, and the median of the per-round ratios. Needs root,
/dev/fuse, mkntfs and ntfs-3g.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
             stderr=subprocess.DEVNULL)


def make_files(directory, count):
    os.mkdir(directory)
    for i in range(count):
        name = f"File_{i:06d}.TXT" if i % 5 else f"file_{i:06d}.txt"
        with open(os.path.join(directory, name), "wb") as f:
            f.write(b"x")


def timed_run(program, directory):
    start = time.perf_counter()
    subprocess.run([program, "*"], cwd=directory, check=True, **QUIET)
    return time.perf_counter() - start


def measure(base, programs, files, rounds):
    times = {p: [] for p in programs}
    ratios = []
    for round_number in range(rounds):
        order = list(programs)
        random.shuffle(order)
        this_round = {}
        for program in order:
            directory = os.path.join(base, f"r{round_number}-{len(this_round)}")
            make_files(directory, files)
            this_round[program] = timed_run(program, directory)
            shutil.rmtree(directory)
        for program in programs:
            times[program].append(this_round[program])
        ratios.append(this_round[programs[0]] / this_round[programs[1]])
    return ({p: statistics.median(t) for p, t in times.items()},
            statistics.median(ratios))


def ntfs_mount(work):
    image, mount = os.path.join(work, "ntfs.img"), os.path.join(work, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(256 * 1024 * 1024)
    subprocess.run(["mkntfs", "-F", "-f", "-q", image], check=True, **QUIET)
    subprocess.run(["ntfs-3g", image, mount], check=True, **QUIET)
    return mount


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    programs = [os.path.abspath(args.kestrin), os.path.abspath(args.baseline)]
    work = tempfile.mkdtemp(prefix="kestrin-attributes-")
    shm = tempfile.mkdtemp(prefix="kestrin-attributes-", dir="/dev/shm")
    mount = None
    try:
        mount = ntfs_mount(work)
        for where, base in (("ntfs-3g", mount), ("tmpfs (/dev/shm)", shm)):
            medians, ratio = measure(base, programs, args.files, args.rounds)
            print(f"{where}, {args.files} files, {args.rounds} rounds: "
                  f"kestrin {medians[programs[0]] * 1000:.1f} ms, baseline "
                  f"{medians[programs[1]] * 1000:.1f} ms, median ratio "
                  f"{ratio:.3f}")
    finally:
        if mount:
            subprocess.run(["fusermount", "-u", mount], **QUIET)
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(shm, ignore_errors=True)


if __name__ == "__main__":
    main()
