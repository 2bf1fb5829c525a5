"""Windows' own path forms. `\\\\?\\` (a path as typed, or a long one) and
`\\\\.\\` (a device path) begin with a head that is part of no name: the
Win32 build renames through them, its `?` no wildcard. POSIX has no such
names, and the native build refuses them before any search (status 255).
And a file directly under a drive's root is checked against the root, not
the drive's current directory: Wine maps a drive letter to the test's own
directory.
"""
import os

import pytest

import tree
from cases import SEARCH_NOT_BEGUN

ENTRIES = [("dir", b"dir"), ("file", b"dir/ONE.TXT"), ("file", b"dir/TWO.TXT"),
           ("file", b"OUT.TXT")]
HEADS = {"as-typed": b"\\\\?\\", "device": b"\\\\.\\",
         "as-typed-with-slashes": b"//?/"}


def absolute(kestrin, directory):
    path = os.fsencode(directory)
    return b"Z:" + path.replace(b"/", b"\\") if kestrin.is_wine else path


@pytest.mark.parametrize("last", [b"\\*", b"\\ONE.TXT"], ids=["star", "name"])
@pytest.mark.parametrize("head", HEADS.values(), ids=HEADS.keys())
def test_device_heads(kestrin, workdir, head, last):
    tree.make(workdir, ENTRIES)
    before = tree.snapshot(workdir)
    arg = head + absolute(kestrin, workdir) + b"\\dir" + last

    status, out, err = kestrin.run([arg], cwd=workdir)

    assert (out, err) == (b"", b"")
    if kestrin.is_wine:
        renamed = [b"dir/ONE.TXT"] + ([b"dir/TWO.TXT"] if last == b"\\*"
                                      else [])
        assert status == 0
        assert tree.snapshot(workdir) == tree.after_renames(before, renamed)
    else:
        assert status == SEARCH_NOT_BEGUN
        assert tree.snapshot(workdir) == before


@pytest.fixture
def drive(kestrin, workdir):
    """The drive K: of the test's Wine prefix, rooted at `workdir/root`."""
    if not kestrin.is_wine:
        pytest.skip("drive letters are Win32's")
    prefix = os.environ.get("WINEPREFIX")
    assert prefix, "the Win32 tests run in a prefix of their own"
    root = os.path.join(workdir, "root")
    os.mkdir(root)
    letter = os.path.join(prefix, "dosdevices", "k:")
    assert not os.path.lexists(letter), "K: is taken in the test's prefix"
    os.symlink(root, letter)
    yield root
    os.unlink(letter)


# Run from K:\sub, so that "K:" alone names K:\sub; the root is K:\.
@pytest.mark.parametrize("arg", [b"K:\\*.TXT", b"K:\\X.TXT", b"\\*.TXT"],
                         ids=["pattern", "name", "root-of-the-current-drive"])
def test_file_directly_under_a_drive_root(kestrin, drive, arg):
    tree.make(drive, [("file", b"X.TXT"), ("dir", b"sub"),
                      ("file", b"sub/IN.TXT")])
    before = tree.snapshot(drive)

    status, out, err = kestrin.run([arg], cwd=os.path.join(drive, "sub"))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(drive) == tree.after_renames(before, [b"X.TXT"])
