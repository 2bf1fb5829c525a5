#!/usr/bin/env python3
"""Runs of kestrin on ntfs-3g, where each rename is a hard link and then the
removal of the old name, each ended at a random moment by a signal whose
default ends the process. Counts the runs that end badly: a file under two
names without a line that says so, a file under a temporary name, a file
lost, or any line at all (no fault is put in, so a signal alone must leave
nothing to say).

    signals_on_ntfs.py --kestrin K [--runs 8] [--files 800-1000] [--seed S]

Needs root, /dev/fuse, mkntfs and ntfs-3g (Debian's ntfs-3g). Prints one
row per signal and the total; exits 1 when any run ended badly.
"""
import argparse
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "e2e"))
import lines  # noqa: E402
import tree  # noqa: E402

# Every signal whose default ends the process and that it can hold, the
# real-time range at its two ends, the two below it that glibc keeps for
# itself, and a fault's signals sent by another process.
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
           signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
           signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGPIPE,
           signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT, signal.SIGRTMIN,
           signal.SIGRTMAX, signal.SIGRTMIN - 2, signal.SIGRTMIN - 1,
           signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
           signal.SIGABRT, signal.SIGTRAP, signal.SIGSYS]
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
             stderr=subprocess.DEVNULL)


class NtfsImage:
    """A fresh 64 MiB NTFS image mounted through ntfs-3g."""

    def __enter__(self):
        self.base = tempfile.mkdtemp(prefix="kestrin-ntfs-")
        self.image = os.path.join(self.base, "ntfs.img")
        self.mount = os.path.join(self.base, "mnt")
        os.mkdir(self.mount)
        with open(self.image, "wb") as f:
            f.truncate(64 * 1024 * 1024)
        subprocess.run(["mkntfs", "-F", "-f", "-q", self.image], check=True,
                       **QUIET)
        subprocess.run(["ntfs-3g", self.image, self.mount], check=True, **QUIET)
        return self.mount

    def __exit__(self, *_):
        subprocess.run(["fusermount", "-u", self.mount], check=False, **QUIET)
        shutil.rmtree(self.base, ignore_errors=True)


def as_by_default():
    """A shell that starts this in the background ignores SIGINT and SIGQUIT
    for it, Python ignores SIGPIPE, and kestrin would inherit that. No core
    file is left on the image."""
    for signal_number in SIGNALS:
        try:
            signal.signal(signal_number, signal.SIG_DFL)
        except OSError:
            pass  # glibc's own two, which no one has set
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def names_of(count):
    return [f"File_{i:04d}.TXT".encode() for i in range(count)]


def fresh(root, label, count):
    directory = os.path.join(root, label)
    tree.make(directory, [("file", name) for name in names_of(count)])
    return directory


def outcome(directory, count, err):
    """None for a good end, else what was wrong."""
    said = set(line for line in err.split(b"\n") if line)
    if said:
        return f"lines {sorted(said)[:2]}"
    found = tree.snapshot(directory)
    for name in names_of(count):
        lower = tree.lower_ascii(name)
        where = [n for n in (name, lower) if n in found]
        if len(where) != 1:
            return f"{name.decode()} under {len(where)} names, no line"
        del found[where[0]]
    if found:
        return f"entries of no file: {sorted(found)[:2]}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--files", default="800-1000")
    parser.add_argument("--seed", type=int, default=random.randrange(1 << 30))
    args = parser.parse_args()
    low, _, high = args.files.partition("-")
    chooser = random.Random(args.seed)
    kestrin = os.path.abspath(args.kestrin)
    print(f"seed {args.seed}, {args.runs} runs a signal, "
          f"{args.files} files a run, on ntfs-3g")
    bad_total = runs_total = 0
    with NtfsImage() as mount:
        count = int(high or low)
        directory = fresh(mount, "timing", count)
        start = time.monotonic()
        subprocess.run([kestrin, "*"], cwd=directory, check=True, **QUIET)
        span = time.monotonic() - start
        shutil.rmtree(directory)
        for signal_number in SIGNALS:
            bad = ended = 0
            for run in range(args.runs):
                count = chooser.randint(int(low), int(high or low))
                directory = fresh(mount, f"r{run}", count)
                process = subprocess.Popen(
                    [kestrin, "*"], cwd=directory, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    preexec_fn=as_by_default)
                time.sleep(chooser.uniform(0.02, 0.6) * span * count /
                           int(high or low))
                process.send_signal(signal_number)
                _, err = process.communicate(timeout=120)
                ended += process.returncode == -signal_number
                wrong = outcome(directory, count, err)
                if wrong is not None:
                    bad += 1
                    print(f"  {signal_number.name} run {run}: {wrong}")
                shutil.rmtree(directory)
            print(f"{signal_number.name}: {bad} of {args.runs} runs ended "
                  f"badly ({ended} ended by the signal)")
            bad_total += bad
            runs_total += args.runs
    print(f"total: {bad_total} of {runs_total} runs ended badly")
    return 1 if bad_total else 0


if __name__ == "__main__":
    sys.exit(main())
