"""A directory reached through a symbolic link or a short (8.3) name: every
plain file in it gets its new name, for files are told apart by what the
file system says of them, not by the text of the path. A link to a file is
another matter: under Wine a rename would move the file it leads to, out
of the directory, so the link is reported and nothing moves; natively the
rename moves the link itself.
"""
import os
import subprocess

import pytest

import tree

REAL = [("dir", b"wreal"), ("file", b"wreal/A.TXT"), ("file", b"wreal/B.TXT"),
        ("link", b"wlink", b"wreal")]
FILES = [b"wreal/A.TXT", b"wreal/B.TXT"]


@pytest.mark.parametrize("through", ["current-directory", "argument"])
def test_every_file_through_a_linked_directory(kestrin, workdir, through):
    tree.make(workdir, REAL)
    before = tree.snapshot(workdir)
    if through == "argument":
        status, out, err = kestrin.run([b"wlink\\*"], cwd=workdir)
    else:
        status, out, err = kestrin.run([b"*"],
                                       cwd=os.path.join(workdir, "wlink"))
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before, FILES)


def test_every_file_through_a_short_name(kestrin, workdir, console_helper):
    tree.make(workdir, [("dir", b"LongDirectoryName"),
                        ("file", b"LongDirectoryName/A.TXT"),
                        ("file", b"LongDirectoryName/B.TXT")])
    before = tree.snapshot(workdir)
    found = subprocess.run(
        kestrin.command(["short", "LongDirectoryName"], program=console_helper),
        cwd=workdir, capture_output=True, check=True)
    short = found.stdout.strip()
    assert short and short != b"LongDirectoryName"

    status, out, err = kestrin.run([short + b"\\*"], cwd=workdir)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(
        before, [b"LongDirectoryName/A.TXT", b"LongDirectoryName/B.TXT"])


@pytest.mark.parametrize("leader", [False, True],
                         ids=["first-in-the-run", "after-the-road-is-chosen"])
def test_link_to_a_file_outside_moves_nothing_out(kestrin, workdir, leader):
    entries = REAL + [("file", b"OUTSIDE"), ("link", b"wreal/LINK",
                                             b"../OUTSIDE")]
    if not leader:
        entries = [e for e in entries if e[1] not in FILES]
    tree.make(workdir, entries)
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([b"*"], cwd=os.path.join(workdir, "wlink"))

    files = FILES if leader else []
    assert out == b""
    if kestrin.is_wine:
        assert (status, err) == (1, kestrin.failure_line(b"LINK"))
        assert tree.snapshot(workdir) == tree.after_renames(before, files)
    else:
        assert (status, err) == (0, b"")
        assert tree.snapshot(workdir) == tree.after_renames(
            before, files + [b"wreal/LINK"])
