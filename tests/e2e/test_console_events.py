"""A console control event while the run works through temporary names,
under Wine: Ctrl-C (SIGINT reaches a Win32 program as that event) and
Ctrl-Break (given by the console helper, in the program's own process, as
the console gives it). The run must end once the file between names bears
its new name or its old one, with the status that Windows gives a process
ended by the console, and must not go on to the end of the directory.
"""
import os
import signal
import subprocess
import time

import pytest

import tree

FILES = 1000  # under Wine the run takes seconds: the event lands within it
STATUS_CONTROL_C_EXIT = 0xC000013A


@pytest.fixture
def directory(kestrin, workdir):
    if not kestrin.is_wine:
        pytest.skip("the native build's signals are tested on FAT")
    tree.make(workdir, [("file", b"F%04d.TXT" % i) for i in range(FILES)])
    return workdir


def wait_for_the_first_rename(directory, process):
    while not any(name.islower() for name in os.listdir(directory)):
        assert process.poll() is None, "the run ended before its first rename"
        time.sleep(0.005)


def check_ended_between_files(directory):
    found = tree.snapshot(directory)
    names = [b"F%04d.TXT" % i for i in range(FILES)]
    for name in names:
        where = [n for n in (name, tree.lower_ascii(name)) if n in found]
        assert len(where) == 1, name
        assert found[where[0]] == ("file", tree.contents_of(name))
    assert len(found) == FILES, "a temporary name is left"
    assert any(name in found for name in names), "the run went to the end"


def signalled_after_the_first_rename(kestrin, directory, number):
    """The status, output and errors of a run `*` sent signal `number` once
    its first file bears its new name."""
    process = subprocess.Popen(
        kestrin.command([b"*"]), cwd=directory, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wait_for_the_first_rename(directory, process)
    process.send_signal(number)
    out, err = process.communicate(timeout=120)
    return process.returncode, out, err


def test_ctrl_c(kestrin, directory):
    # Wine hands on the low byte of the Win32 status.
    assert signalled_after_the_first_rename(
        kestrin, directory, signal.SIGINT) == (
            STATUS_CONTROL_C_EXIT & 0xFF, b"", b"")
    check_ended_between_files(directory)


def test_ctrl_break(kestrin, directory, console_helper):
    process = subprocess.Popen(
        kestrin.command(["break", kestrin.program, "*"],
                        program=console_helper),
        cwd=directory, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    wait_for_the_first_rename(directory, process)
    out, err = process.communicate(b"now\n", timeout=120)
    assert (process.returncode, err) == (0, b"")
    assert out == b"%d" % STATUS_CONTROL_C_EXIT + kestrin.line_end
    check_ended_between_files(directory)


def check_each_file_under_one_name(directory):
    """After a run that ended at once: each file under its old name, its new
    one or its temporary name, whole; no file lost."""
    found = tree.snapshot(directory)
    temporary = [n for n in found if n.startswith(b".kestrin-")]
    for i in range(FILES):
        name = b"F%04d.TXT" % i
        where = [n for n in found if n in (name, tree.lower_ascii(name)) or
                 (n in temporary and n.endswith(b"-" + tree.lower_ascii(name)))]
        assert where, name
        for n in where:
            assert found[n] == ("file", tree.contents_of(name))
    assert len(temporary) <= 1


def test_sigquit_ends_the_run_with_status_zero(kestrin, directory):
    """Wine gives a Win32 program no event for SIGQUIT: the run ends at
    once, with status 0 (docs/win32.md says so, for scripts)."""
    assert signalled_after_the_first_rename(
        kestrin, directory, signal.SIGQUIT) == (0, b"", b"")
    check_each_file_under_one_name(directory)
    assert any(b"F%04d.TXT" % i in tree.snapshot(directory)
               for i in range(FILES)), "the run went to the end"
