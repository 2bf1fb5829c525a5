"""A new name that FUSE still answers from its cache of a lookup made a
moment before, on FAT or exFAT through FUSE: the cache's entry was made
while the file bore its old name, which a file system that ignores case
finds by the new one, and it outlives the file's step to its temporary
name for a second. Under Wine the step on to the new name is then refused
as taken, where nothing bears it; the file is told apart from a file that
bears the name, by what the name finds when opened, and renamed."""
import os
import subprocess

import pytest

import tree


def look_up_by_stat(kestrin, directory):
    os.stat(os.path.join(directory, b"readme.txt"))


def look_up_by_a_run(kestrin, directory):
    # Finds the file as readme.txt, a name that needs nothing.
    assert kestrin.run([b"readme.txt"], cwd=directory) == (0, b"", b"")


@pytest.mark.parametrize("file_system", ["fat_workdir", "exfat_workdir"])
@pytest.mark.parametrize("look_up", [look_up_by_stat, look_up_by_a_run],
                         ids=["stat", "an-earlier-run"])
def test_a_new_name_looked_up_a_moment_before(kestrin, request, file_system,
                                              look_up):
    root = os.fsencode(request.getfixturevalue(file_system))
    tree.make(root, [("file", b"a/README.TXT")])
    directory = os.path.join(root, b"a")
    before = tree.snapshot(root)
    look_up(kestrin, directory)

    status, out, err = kestrin.run([b"readme.tx?"], cwd=directory)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(root) == tree.after_renames(before, [b"a/README.TXT"])
