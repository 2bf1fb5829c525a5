"""A directory that another process moves away and replaces while a run
renames its files: each step goes through the directory that the search
opened, so the new directory, which no search listed, has nothing renamed
in it, each file of the moved one ends under its old name or its new one,
and every line is true of where a file is.

The racer moves the directory as soon as the run has lowercased a file,
then makes a new one at its path that holds the same names. Under Wine
with LANG=C, whose Unix names are no UTF-8, the steps go by Win32 paths
through the same directory."""
import os
import subprocess
import time

import pytest

import lines
import tree

FILES = 300
NAMES = [b"F%04d.TXT" % i for i in range(FILES)]


def swap_once_renaming_began(work, moved):
    """Waits for the run's first new name, then replaces the directory;
    returns how many files of the moved directory still had their old
    names then."""
    deadline = time.monotonic() + 60
    while not any(name.islower() for name in os.listdir(work)):
        assert time.monotonic() < deadline, "the run renamed nothing"
    os.rename(work, moved)
    os.mkdir(work)
    for name in NAMES:
        with open(os.path.join(work, name), "wb") as f:
            f.write(b"new " + name)
    return sum(1 for name in os.listdir(moved) if name in NAMES)


def where_lines_put(kestrin, err):
    """The name under which each line says a file is: its old name, or the
    one that the line tells."""
    said = {}
    for line in kestrin.lines_of(err):
        text = line[:-len(kestrin.line_end)]
        if text.startswith(lines.NOT_RENAMED):
            name = text[len(lines.NOT_RENAMED):-1]
            said[name] = name
        else:
            name, _, where = text[:-1].partition(lines.NOW_NAMED)
            assert where, line
            said[name] = where
    return said


@pytest.mark.parametrize("wine_lang", ["C.UTF-8", "C"])
def test_a_replaced_directory_has_nothing_renamed(kestrin, workdir,
                                                  wine_lang):
    if wine_lang != "C.UTF-8" and not kestrin.is_wine:
        pytest.skip("Wine's reading of Unix names")
    work = os.path.join(os.fsencode(workdir), b"work")
    moved = os.path.join(os.fsencode(workdir), b"moved")
    tree.make(workdir, [("file", b"work/" + name) for name in NAMES])
    process = subprocess.Popen(
        kestrin.command([b"work/*"]), cwd=workdir, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        env=dict(os.environ, KESTRIN_WINE_LANG=wine_lang))
    try:
        left = swap_once_renaming_began(work, moved)
    finally:
        out, err = process.communicate(timeout=120)
    if kestrin.is_wine:
        assert left > 0, "the run ended before the directory was replaced"

    assert out == b""
    assert sorted(os.listdir(work)) == sorted(NAMES)
    for name in NAMES:
        with open(os.path.join(work, name), "rb") as f:
            assert f.read() == b"new " + name, name
    said = where_lines_put(kestrin, err)
    assert process.returncode == (1 if said else 0), err
    found = sorted(os.listdir(moved))
    expected = sorted(said.get(name, tree.lower_ascii(name)) for name in NAMES)
    assert found == expected, err
    for name in NAMES:
        now = said.get(name, tree.lower_ascii(name))
        with open(os.path.join(moved, now), "rb") as f:
            assert f.read() == tree.contents_of(b"work/" + name), now
