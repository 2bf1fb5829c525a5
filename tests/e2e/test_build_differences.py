"""The rows of docs/win32.md's table of differences between the builds:
what each build does, asserted on each. Both differ where Wine shows a Win32
program a Linux entry that no Windows volume holds: a FIFO it lists as a
plain file, a link that leads nowhere it does not list at all. (The FIFO
and the dangling link beside other entries are rows of cases.py.)
"""
import os
from dataclasses import dataclass, field

import pytest

import lines
import tree


@dataclass
class Outcome:
    status: int
    lines: list
    renamed: set


@dataclass
class Row:
    id: str
    entries: list
    native: Outcome
    wine: Outcome
    dos_attributes: dict = field(default_factory=dict)  # user.DOSATTRIB
    argument: bytes = b"*"


TEMPORARY_FIFO = b".kestrin-4242-pipe"
TEMPORARY_LINK = b".kestrin-4242-gone"

ROWS = [
    # POSIX: a system file, passed over. Wine: a plain file that it cannot
    # rename.
    Row("socket", [("socket", b"SOCK"), ("file", b"FILE")],
        Outcome(0, [], {b"FILE"}),
        Outcome(1, [lines.not_renamed(b"SOCK")], {b"FILE"})),
    # POSIX: a system file, passed over. Wine: a plain file, which its
    # temporary name marks as one between two names.
    Row("fifo-under-a-temporary-name",
        [("fifo", TEMPORARY_FIFO), ("file", b"FILE")],
        Outcome(0, [], {b"FILE"}),
        Outcome(1, [lines.between_names(TEMPORARY_FIFO, b"pipe")],
                {b"FILE"})),
    # POSIX: a link is renamed as itself. Wine lists no link that it cannot
    # follow.
    Row("link-to-itself", [("link", b"SELF", b"SELF"), ("file", b"FILE")],
        Outcome(0, [], {b"SELF", b"FILE"}), Outcome(0, [], {b"FILE"})),
    # Wine (as Samba) keeps hidden and system in user.DOSATTRIB, on any
    # file system, and passes such files over. The POSIX build does not
    # read it: one more call for each file would cost as much as its
    # rename, on every file system.
    Row("hidden-and-system-in-wine-s-own-attribute",
        [("file", b"HIDDEN.TXT"), ("file", b"SYSTEM.TXT"), ("file", b"FILE")],
        Outcome(0, [], {b"HIDDEN.TXT", b"SYSTEM.TXT", b"FILE"}),
        Outcome(0, [], {b"FILE"}),
        dos_attributes={b"HIDDEN.TXT": b"0x2", b"SYSTEM.TXT": b"0x4"}),
    Row("dangling-link-under-a-temporary-name",
        [("link", TEMPORARY_LINK, b"nowhere"), ("file", b"FILE")],
        Outcome(1, [lines.between_names(TEMPORARY_LINK, b"gone")], {b"FILE"}),
        Outcome(0, [], {b"FILE"})),
    # POSIX: a file system that keeps case can hold DATA beside data, so the
    # directory named is not found. Wine finds a path ignoring case.
    Row("directory-named-in-another-case",
        [("dir", b"data"), ("file", b"data/A.TXT")],
        Outcome(255, [], set()), Outcome(0, [], {b"data/A.TXT"}),
        argument=b"DATA/*"),
    # Wine makes a short name up for every long name, on any file system,
    # and its search matches a pattern against that too.
    Row("matched-by-a-short-name-alone",
        [("file", b"Report.TXTX"), ("file", b"FILE.TXT")],
        Outcome(0, [], {b"FILE.TXT"}),
        Outcome(0, [], {b"FILE.TXT", b"Report.TXTX"}),
        argument=b"*.TXT"),
]


@pytest.mark.parametrize("row", ROWS, ids=[r.id for r in ROWS])
def test_each_build_as_the_readme_marks_it(kestrin, workdir, row):
    expected = row.wine if kestrin.is_wine else row.native
    tree.make(workdir, row.entries)
    for name, value in row.dos_attributes.items():
        os.setxattr(os.path.join(os.fsencode(workdir), name),
                    "user.DOSATTRIB", value)
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([row.argument], cwd=workdir)

    assert kestrin.lines_of(err) == sorted(
        line + kestrin.line_end for line in expected.lines)
    assert out == b""
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        expected.renamed)
    assert status == expected.status
