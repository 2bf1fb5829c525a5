"""Paths at the 260-byte limit, and a directory that cannot be written."""
import os
import shutil
import subprocess
import tempfile

import pytest

import tree
from conftest import require


def deep_directory(root, length):
    """A directory below root whose path is `length` bytes long."""
    path = os.fsencode(root)
    assert len(path) + 2 < length
    while len(path) < length:
        room = length - len(path) - 1  # after the next slash
        # Leave at least one byte for the last component: none is empty.
        step = room if room <= 100 else min(100, room - 2)
        path = os.path.join(path, b"D" * step)
    assert len(path) == length
    os.makedirs(path)
    return path


def test_entry_paths_up_to_259_bytes(kestrin, workdir):
    """The path of an entry as the platform writes it: POSIX /dir/name,
    Win32 Z:\\dir\\name, two bytes longer."""
    directory = deep_directory(workdir, 180)
    base = len(directory) + 1 + (2 if kestrin.is_wine else 0)
    fits = b"F" * (259 - base)
    too_long = b"L" * (260 - base)
    tree.make(directory, [("file", fits), ("file", too_long)])
    before = tree.snapshot(directory)

    status, out, err = kestrin.run([b"*"], cwd=directory)

    assert err == kestrin.failure_line(too_long)
    assert out == b""
    assert status == 1
    assert tree.snapshot(directory) == tree.after_renames(before, [fits])


FORMS_OF_A_DIRECTORY = [b"/...", b"/.", b"/*", b"."]


@pytest.mark.parametrize("form", FORMS_OF_A_DIRECTORY)
def test_each_form_of_a_directory_reaches_paths_of_259_bytes(kestrin, workdir,
                                                             form):
    """However the directory is typed, its search and its entries' paths
    are as long as for D/*: a file whose path is 259 bytes is renamed."""
    directory = deep_directory(workdir, 180)
    base = len(directory) + 1 + (2 if kestrin.is_wine else 0)
    fits = b"F" * (259 - base)
    tree.make(directory, [("file", fits)])
    before = tree.snapshot(directory)
    parent, name = os.path.split(directory)

    status, out, err = kestrin.run([name + form], cwd=parent)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(directory) == tree.after_renames(before, [fits])


@pytest.mark.parametrize("form", FORMS_OF_A_DIRECTORY)
def test_each_form_of_a_directory_of_254_bytes_is_searched(kestrin, workdir,
                                                           form):
    """The directory part, with its separator, is 255 bytes."""
    if kestrin.is_wine:
        # There a file in a directory of 246 bytes or more is not renamed
        # even as D/*, a limit of the Win32 build under Wine of its own.
        pytest.skip("the Win32 build under Wine renames nothing there")
    directory = deep_directory(workdir, 254)
    tree.make(directory, [("file", b"A")])
    parent, name = os.path.split(directory)

    status, out, err = kestrin.run([name + form], cwd=parent)

    assert (status, out, err) == (0, b"", b"")
    assert sorted(os.listdir(directory)) == [b"a"]


def test_unwritable_directory_reports_every_file(kestrin, workdir):
    require(os.geteuid() == 0, "switching to nobody needs root")
    require(shutil.which("setpriv"), "needs setpriv (util-linux)")
    if kestrin.is_wine:
        pytest.skip("Wine's prefix belongs to the user who runs the tests")
    programs = tempfile.mkdtemp(prefix="kestrin-bin-")
    try:
        os.chmod(programs, 0o755)
        program = shutil.copy(kestrin.program, programs)
        names = [b"ONE.TXT", b"Two.txt", b"three.TXT"]
        tree.make(workdir, [("file", name) for name in names] +
                  [("file", b"lower.txt")])
        before = tree.snapshot(workdir)

        completed = subprocess.run(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
            + kestrin.command(["*"], program=program),
            cwd=workdir, stdin=subprocess.DEVNULL, capture_output=True,
            timeout=60)

        assert kestrin.lines_of(completed.stderr) == sorted(
            kestrin.failure_line(name) for name in names)
        assert completed.returncode == 1
        assert tree.snapshot(workdir) == before
    finally:
        shutil.rmtree(programs, ignore_errors=True)
