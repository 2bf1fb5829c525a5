"""A run ended at a random moment by a signal whose default ends the
process (a termination request, a limit, a timer, a broken pipe, a
real-time signal): on FAT, where each case change is two renames through a
temporary name, and on NTFS through ntfs-3g, where each rename is a hard
link and then the removal of the old name. Every file must be under its
old name or its new one, not both, with its contents, no temporary name
may be left, and nothing is said. fusefat corrupts directories of more
than about 20 entries, so each FAT trial works in a directory of its own of
16 files."""
import os
import random
import resource
import signal
import subprocess
import time

import pytest

import tree

FILES_PER_TRIAL = {"fat_workdir": 16, "ntfs_workdir": 200}
# Every signal whose default ends the process and that a process can hold:
# a user's, a terminal's, a limit's, a timer's, a broken pipe's, and the
# real-time range at its two ends.
SIGNALS = ["SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2",
           "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ", "SIGPIPE",
           "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGRTMIN", "SIGRTMAX"]
UNDER_A_WRAPPER = ["SIGINT", "SIGTERM", "SIGHUP"]
TRIALS = 12  # the image's root holds one directory a trial


def names(count):
    return [f"File_{i:03d}.TXT".encode() for i in range(count)]


def make_trial(root, trial, count):
    directory = os.path.join(root, f"t{trial:02d}")
    tree.make(directory, [("file", name) for name in names(count)])
    return directory


def check_each_file_whole(directory, status, count):
    before = set(names(count))
    found = tree.snapshot(directory)
    for name in before:
        lower = tree.lower_ascii(name)
        where = [n for n in (name, lower) if n in found]
        assert len(where) == 1, (name, sorted(found))
        assert found[where[0]] == ("file", tree.contents_of(name)), name
    assert set(found) <= before | {tree.lower_ascii(n) for n in before}, \
        sorted(found)
    if status == 0:  # finished before the signal: then everything is done
        assert set(found) == {tree.lower_ascii(n) for n in before}


def signal_named(name):
    base, plus, offset = name.partition("+")
    return getattr(signal, base) + (int(offset) if plus else 0)


def as_by_default():
    """A shell that starts the tests in the background ignores SIGINT and
    SIGQUIT for them, Python ignores SIGPIPE, and kestrin would inherit
    that. No core file is left in the directory under test."""
    for name in SIGNALS:
        signal.signal(signal_named(name), signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


@pytest.mark.parametrize("workdir_fixture", sorted(FILES_PER_TRIAL),
                         ids=["FAT", "NTFS"])
@pytest.mark.parametrize("signal_name", SIGNALS)
def test_signal_strands_no_file(kestrin, request, workdir_fixture,
                                signal_name):
    if kestrin.is_wine:
        pytest.skip("the images are mounted for the native build")
    if kestrin.wrapper and signal_name not in UNDER_A_WRAPPER:
        pytest.skip("valgrind keeps SIGSTKFLT and SIGRTMAX for itself, and "
                    "its runs look for faults of memory, which one signal "
                    "shows as well as another")
    root = request.getfixturevalue(workdir_fixture)
    count = FILES_PER_TRIAL[workdir_fixture]
    signal_number = signal_named(signal_name)
    seed = random.randrange(1 << 30)
    chooser = random.Random(seed)

    # One whole run gives the span in which the signal lands.
    directory = make_trial(root, 0, count)
    start = time.monotonic()
    status, _, _ = kestrin.run([b"*"], cwd=directory)
    span = time.monotonic() - start
    assert status == 0
    check_each_file_whole(directory, status, count)

    interrupted = 0
    for trial in range(1, TRIALS):
        directory = make_trial(root, trial, count)
        process = subprocess.Popen(
            kestrin.command([b"*"]), cwd=directory, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            preexec_fn=as_by_default)
        time.sleep(chooser.uniform(0.1, 0.9) * span)
        process.send_signal(signal_number)
        _, err = process.communicate(timeout=60)
        assert err == b"", (seed, err)
        assert process.returncode in (0, -signal_number), (seed, trial)
        interrupted += process.returncode == -signal_number
        check_each_file_whole(directory, process.returncode, count)
    assert interrupted > 0, f"no signal landed during a run (seed {seed})"
