"""A run ended by a signal at a random moment, on FAT, where each case
change is two renames through a temporary name: every file must be under
its old name or its new one with its contents, and no temporary name may
be left. fusefat corrupts directories of more than about 20 entries, so each
trial works in a directory of its own of 16 files."""
import os
import random
import signal
import subprocess
import time

import pytest

import tree

FILES_PER_TRIAL = 16
TRIALS = 12  # the image's root holds one directory a trial


def make_trial(root, trial):
    directory = os.path.join(root, f"t{trial:02d}")
    tree.make(directory, [("file", f"File_{i:02d}.TXT".encode())
                          for i in range(FILES_PER_TRIAL)])
    return directory


def check_each_file_whole(directory, status):
    before = {f"File_{i:02d}.TXT".encode() for i in range(FILES_PER_TRIAL)}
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


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM,
                                           signal.SIGHUP],
                         ids=["SIGINT", "SIGTERM", "SIGHUP"])
def test_signal_strands_no_file(kestrin, fat_workdir, signal_number):
    if kestrin.is_wine:
        pytest.skip("the FAT image is mounted for the native build")
    seed = random.randrange(1 << 30)
    chooser = random.Random(seed)

    # One whole run gives the span in which the signal lands.
    directory = make_trial(fat_workdir, 0)
    start = time.monotonic()
    status, _, _ = kestrin.run([b"*"], cwd=directory)
    span = time.monotonic() - start
    assert status == 0
    check_each_file_whole(directory, status)

    interrupted = 0
    for trial in range(1, TRIALS):
        directory = make_trial(fat_workdir, trial)
        process = subprocess.Popen(
            kestrin.command([b"*"]), cwd=directory, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(chooser.uniform(0.1, 0.9) * span)
        process.send_signal(signal_number)
        _, err = process.communicate(timeout=60)
        assert err == b"", (seed, err)
        assert process.returncode in (0, -signal_number), (seed, trial)
        interrupted += process.returncode == -signal_number
        check_each_file_whole(directory, process.returncode)
    assert interrupted > 0, f"no signal landed during a run (seed {seed})"
