"""The readings of a typed path where Wine 8 and Windows differ: each row
says what each build searches, asserted on each (the rows of docs/win32.md's
table of differences for paths).

A component of dots alone, "...", is a name to Windows, as it documents
path normalization; ".." after it takes it away as any other. Wine 8 takes
one dot off it as off any directory's name, and its search reads the ".."
so made once more: climbing out of the directory typed. The Win32 build
searches no full path that holds such a "..".

After `cd` through a symbolic link, Wine starts from `$PWD`, the path that
the shell kept, where the kernel's current directory (which the native
build reads) is the directory that the link leads to.
"""
import os
from dataclasses import dataclass

import pytest

import tree
from cases import SEARCH_NOT_BEGUN


@dataclass
class Outcome:
    status: int
    renamed: set


@dataclass
class Row:
    id: str
    entries: list
    cwd: bytes
    arg: bytes
    native: Outcome
    wine: Outcome


DOTS = [("dir", b"w"), ("dir", b"w/..."), ("file", b"w/.../F.TXT"),
        ("file", b"w/G.TXT"), ("file", b"TOP.TXT")]
FAR = [("dir", b"far"), ("dir", b"far/sub"), ("file", b"far/F.TXT"),
       ("file", b"A.TXT"), ("link", b"L", b"far/sub")]

ROWS = [
    Row("three-dots-in-the-middle", DOTS, b"", b"w/.../F.TXT",
        Outcome(0, {b"w/.../F.TXT"}), Outcome(SEARCH_NOT_BEGUN, set())),
    Row("three-dots-first", DOTS, b"w", b".../*",
        Outcome(0, {b"w/.../F.TXT"}), Outcome(SEARCH_NOT_BEGUN, set())),
    # Where ".." follows at once, Wine 8 reads the two as Windows does.
    Row("three-dots-taken-away-by-two", DOTS, b"w", b".../../*",
        Outcome(0, {b"w/G.TXT"}), Outcome(0, {b"w/G.TXT"})),
    Row("two-dots-after-cd-through-a-link", FAR, b"L", b"../*",
        Outcome(0, {b"far/F.TXT"}), Outcome(0, {b"A.TXT"})),
]


@pytest.mark.parametrize("row", ROWS, ids=[r.id for r in ROWS])
def test_each_build_reads_the_path_as_its_platform(kestrin, workdir, row):
    expected = row.wine if kestrin.is_wine else row.native
    tree.make(workdir, row.entries)
    before = tree.snapshot(workdir)
    cwd = os.path.join(os.fsencode(workdir), row.cwd)
    # As a shell leaves it after `cd`: PWD names the path typed.
    env = dict(os.environ, PWD=os.fsdecode(cwd))

    status, out, err = kestrin.run([row.arg], cwd=cwd, env=env)

    assert (status, out) == (expected.status, b"")
    assert kestrin.lines_of(err) == []
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        expected.renamed)


BESIDE_ITS_CUT_NAME = [("dir", b"ab."), ("dir", b"ab./sub"),
                       ("file", b"ab./IN.TXT"), ("dir", b"ab"),
                       ("file", b"ab/OUT.TXT")]


@pytest.mark.parametrize("cwd, arg", [(b"ab.", b"."), (b"ab./sub", b".."),
                                      (b"ab./sub", b"../*")],
                         ids=["dot", "two-dots", "two-dots-star"])
def test_current_directory_s_own_dot_beside_its_cut_name(kestrin, workdir,
                                                          cwd, arg):
    """The current directory's names are the kernel's, exact: in `ab.`
    beside `ab`, the search that opens `ab.` reads no dot of it away.
    (Wine cannot enter `ab.` at all: docs/win32.md.)"""
    if kestrin.is_wine:
        pytest.skip("Wine starts the program in the Windows directory")
    tree.make(workdir, BESIDE_ITS_CUT_NAME)
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([arg], cwd=os.path.join(
        os.fsencode(workdir), cwd))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        [b"ab./IN.TXT"])
