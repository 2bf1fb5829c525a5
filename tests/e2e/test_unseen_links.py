"""A link that no Win32 call opens, dangling or leading to itself, under the
file's new name or one that differs from it only in case. Natively it is a
twin where it bears the new name: the file keeps its name, with its line;
in another case it is a name of its own. Wine lists no such link, and its
rename, which follows the new name, would replace it. Under Wine the steps
of a case change name the file and its new name by their exact Unix paths,
and the step on is a hard link, which no entry under the new name survives:
so the outcome is the native one. The one exception is the first case
change of a run, which tells how Wine treats case by a rename of the file
onto its new name as Win32 names it: Wine answers a name that no entry
bears exactly with the first entry of the directory that bears it in any
case, and where that is the link, the rename is refused first and the file
keeps its name, with its line. The link is never replaced.
"""
import os
import shutil
import tempfile

import pytest

import lines
import tree

# (file, link, what the link leads to)
ROWS = {
    "dangling-lowercase": (b"README.TXT", b"readme.txt", b"nowhere"),
    "to-itself": (b"README.TXT", b"readme.txt", b"readme.txt"),
    "dangling-other-case": (b"README.TXT", b"ReadMe.txt", b"nowhere"),
    # Wine, as Windows, ignores case over all of Unicode.
    "dangling-beyond-a-to-z": ("Ä.TXT".encode(), "ä.txt".encode(), b"nowhere"),
}


@pytest.fixture
def shm_workdir():
    """On tmpfs, whose listing follows the order in which entries came."""
    path = tempfile.mkdtemp(prefix="kestrin-e2e-", dir="/dev/shm")
    yield path
    shutil.rmtree(path, ignore_errors=True)


def kept_by_the_first_change(kestrin, by, listed_first):
    """Under Wine, where the file's own case change is the run's first and
    the link comes first in the listing."""
    return kestrin.is_wine and by == "name" and listed_first == "link"


@pytest.mark.parametrize("by", ["name", "star"])
@pytest.mark.parametrize("made_first", ["file", "link"])
@pytest.mark.parametrize("row", ROWS.values(), ids=ROWS.keys())
def test_unseen_link_is_never_replaced(kestrin, shm_workdir, row, made_first,
                                       by):
    file, name, target = row
    arg = file if by == "name" else b"*"
    entries = [("file", file), ("link", name, target)]
    if made_first == "link":
        entries.reverse()
    tree.make(shm_workdir, entries + [("file", b"A0")])
    listed = [n for n in os.listdir(os.fsencode(shm_workdir))
              if n in (file, name)]
    listed_first = "file" if listed[0] == file else "link"
    before = tree.snapshot(shm_workdir)

    status, out, err = kestrin.run([arg], cwd=shm_workdir)

    after = tree.snapshot(shm_workdir)
    # Nothing replaced: every entry is there still, under some name.
    assert sorted(after.values()) == sorted(before.values())
    assert out == b""
    renamed = [b"A0"] if arg == b"*" else []
    twin = name == tree.lower_ascii(file)
    if not kestrin.is_wine and not twin:
        # Natively the link is an entry of its own, renamed as a file is:
        # its name and the file's new one are two names to a file system
        # that keeps case.
        return
    if not twin and not kept_by_the_first_change(kestrin, by, listed_first):
        # Under Wine, which does not list the link, the file is renamed: the
        # link's name and the new one are two names to the file system.
        assert (status, err) == (0, b"")
        assert after == tree.after_renames(before, renamed + [file])
        return
    assert status == 1
    assert after[name] == ("link", target)
    assert err == kestrin.failure_line(file)
    assert after == tree.after_renames(before, renamed)
