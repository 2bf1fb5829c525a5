"""Files directly under the root directory, where the directory part of
every path is "/" alone. The root is a fresh directory of the test's own:
kestrin runs in a chroot there, with the shared objects it loads."""
import os
import shutil
import subprocess

import pytest

import tree
from conftest import require


def loaded_objects(program):
    listing = subprocess.run([program], capture_output=True, text=True,
                             env=dict(os.environ, LD_TRACE_LOADED_OBJECTS="1"),
                             check=True).stdout
    return [word for line in listing.splitlines() for word in line.split()
            if word.startswith("/")]


@pytest.fixture
def root(kestrin, workdir):
    """A root directory holding kestrin at /kestrin and what it loads."""
    if kestrin.is_wine or kestrin.wrapper:
        pytest.skip("a chroot holds the native program alone")
    require(os.geteuid() == 0, "chroot needs root")
    objects = loaded_objects(kestrin.program)
    if any("san.so" in path for path in objects):
        pytest.skip("a sanitizer's runtime reads /proc, which the root lacks")
    for path in objects:
        inside = os.path.join(workdir, path.lstrip("/"))
        os.makedirs(os.path.dirname(inside), exist_ok=True)
        shutil.copy(path, inside)
    shutil.copy(kestrin.program, os.path.join(workdir, "kestrin"))
    return workdir


# chroot starts the program in the new root, so "." and ".." are "/" too.
@pytest.mark.parametrize("arg", [b"/*.TXT", b"*.TXT", b".", b"..\\*.TXT"],
                         ids=["absolute", "relative", "dot", "above-the-root"])
def test_renames_files_directly_under_the_root(root, arg):
    tree.make(root, [("file", b"ROOT.TXT"), ("file", b"lower.txt"),
                     ("dir", b"Sub"), ("file", b"Sub/IN.TXT")])
    before = tree.snapshot(root)

    completed = subprocess.run(["chroot", root, "/kestrin", arg],
                               stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=60)

    assert (completed.returncode, completed.stdout, completed.stderr) == (
        0, b"", b"")
    assert tree.snapshot(root) == tree.after_renames(before, [b"ROOT.TXT"])
