"""A link that no Win32 call opens, dangling or leading to itself, under the
file's new name or one that differs from it only in case. Natively it is a
twin: the file keeps its name, with its line. Wine lists no such link and
its rename, which follows the new name, would replace it; the Win32 layer
looks at a path through the new name, which finds the link, and refuses.
Wine answers a name in another case with the first entry of the directory
that bears it in any case: where the file itself comes first, the link
stays unseen until the file has left its old name, which then finds the
link too. The file then stays under its temporary name, and its line says
so (docs/win32.md, under Wine). The link is never replaced.
"""
import os
import re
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


def outcome_under_wine(err, listed_first, name, end):
    """The file's lines, and where the file must be."""
    shown = name.decode().encode("cp1252")
    failed = lines.not_renamed(shown) + end
    if listed_first != "file":
        return err == failed, None
    moved = re.fullmatch(
        re.escape(failed + shown + b" is now named ") + rb"(\.kestrin-\d+-)" +
        re.escape(tree.lower_ascii(shown) + b"." + end), err)
    return moved is not None, moved and moved.group(1) + \
        tree.lower_ascii(name)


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
    if not kestrin.is_wine and name != tree.lower_ascii(file):
        # Natively the link is an entry of its own, renamed as a file is:
        # its name and the file's new one are two names to a file system
        # that keeps case.
        return
    assert status == 1
    assert after[name] == ("link", target)
    expected = tree.after_renames(before, renamed)
    if kestrin.is_wine:
        told, temporary = outcome_under_wine(err, listed_first, file,
                                             kestrin.line_end)
        assert told, err
        if temporary:
            expected[temporary] = expected.pop(file)
    else:
        assert err == kestrin.failure_line(file)
    assert after == expected
