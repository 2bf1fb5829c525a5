"""Signals put in at the very system call by strace, on exFAT, where each
case change is two renames through a temporary name: every signal that a
process can block waits while the file is between its names, and until the
lines that say where it ended are out, then takes its course. Natively
alone: the images are mounted for the native build."""
import os
import re
import shutil
import signal
import subprocess

import pytest

import lines
import tree
from conftest import require

TEMPORARY = re.compile(rb"\.kestrin-[0-9]+-readme\.txt\Z")


def as_by_default():
    """No signal ignored, as a shell that starts the tests in the background
    would have it, and no core file left."""
    for number in range(1, signal.SIGRTMAX + 1):
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # SIGKILL, SIGSTOP and glibc's own two
    os.setsid()


def traced(kestrin, directory, injections):
    """kestrin '*' under strace, each injection at its call; the status and
    what it wrote on standard error."""
    if kestrin.is_wine or kestrin.wrapper:
        pytest.skip("strace follows the native build alone")
    require(shutil.which("strace"), "needs strace")
    command = ["strace", "-f", "-qq", "-o", "/dev/null",
               "-e", "trace=renameat2,renameat"]
    for injection in injections:
        command += ["-e", "inject=" + injection]
    # The sanitizers' build would answer a fault's signal, sent, with a
    # report of its own; here it takes its default course, as in a user's.
    env = dict(os.environ, ASAN_OPTIONS="handle_segv=0:handle_sigbus=0:"
               "handle_sigfpe=0:handle_sigill=0:handle_abort=0")
    done = subprocess.run(command + kestrin.command([b"*"]), cwd=directory,
                          env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=60, preexec_fn=as_by_default)
    return done.returncode, done.stderr


# SIGRTMIN-2 and -1 are the two that glibc keeps for itself and leaves out
# of any mask that its sigprocmask sets; SIGSEGV and SIGABRT, sent by
# another process, are no fault of the program's.
@pytest.mark.parametrize("number", [signal.SIGRTMIN - 2, signal.SIGRTMIN - 1,
                                    signal.SIGSEGV, signal.SIGABRT,
                                    signal.SIGTERM, signal.SIGRTMAX],
                         ids=["SIGRTMIN-2", "SIGRTMIN-1", "SIGSEGV",
                              "SIGABRT", "SIGTERM", "SIGRTMAX"])
def test_a_signal_between_the_two_renames_waits_for_the_second(
        kestrin, exfat_workdir, number):
    tree.make(exfat_workdir, [("file", b"README.TXT")])
    status, err = traced(kestrin, exfat_workdir,
                         [f"renameat:signal={number}:when=1"])
    # strace ends itself by the signal that ended its tracee, or, for the
    # two that glibc keeps, which it cannot raise, exits with 128 and it.
    assert (status, err) in ((-number, b""), (128 + number, b""))
    assert tree.snapshot(exfat_workdir) == {
        b"readme.txt": ("file", tree.contents_of(b"README.TXT"))}


def test_a_refused_step_with_a_signal_pending_is_said_before_the_signal(
        kestrin, exfat_workdir):
    """SIGTERM arrives at the first step, and every plain rename after it
    fails with EIO: the file stays under its temporary name, and the lines
    that say so are out before the signal ends the run."""
    tree.make(exfat_workdir, [("file", b"README.TXT")])
    status, err = traced(kestrin, exfat_workdir,
                         ["renameat2:signal=SIGTERM:when=2",
                          "renameat:error=EIO:when=2+"])
    found = tree.snapshot(exfat_workdir)
    assert list(found.values()) == [
        ("file", tree.contents_of(b"README.TXT"))]
    temporary = next(iter(found))
    assert TEMPORARY.match(temporary), found
    assert status == -signal.SIGTERM
    assert err == (lines.not_renamed(b"README.TXT") + b"\n" +
                   lines.left_under(b"README.TXT", temporary) + b"\n")


def test_a_stick_mounted_for_another_user_is_renamed(kestrin,
                                                     exfat_for_another_user):
    """exFAT refuses every link, whoever owns the files: that is a fact of
    the volume, learnt once, and each file the user may rename is renamed."""
    if kestrin.is_wine:
        pytest.skip("the images are mounted for the native build")
    tree.make(exfat_for_another_user, [("file", b"A.TXT"), ("file", b"B.TXT")])
    status, _, err = kestrin.run([b"*"], cwd=exfat_for_another_user)
    assert (status, err) == (0, b"")
    assert tree.snapshot(exfat_for_another_user) == {
        b"a.txt": ("file", tree.contents_of(b"A.TXT")),
        b"b.txt": ("file", tree.contents_of(b"B.TXT"))}
