"""A name too long for the search's record that needs a new name: exFAT
through FUSE holds names of up to 765 bytes of UTF-8, the record 259. No
path of the program names such a file, so it keeps its name, and its line
gives the whole name, so that two names cut alike still read back to two
files."""
import os

import pytest

import lines

LONG = "\u3042" * 100  # あ, three bytes each


def test_each_cut_name_is_told_whole(kestrin, exfat_workdir):
    if kestrin.is_wine:
        pytest.skip("Wine under exFAT lists such names by its own rules")
    names = [(LONG + tail).encode() for tail in ("XA.TXT", "YA.TXT")]
    for name in names:
        assert len(name) > 259
        with open(os.path.join(os.fsencode(exfat_workdir), name), "wb"):
            pass
    before = sorted(os.listdir(os.fsencode(exfat_workdir)))

    status, out, err = kestrin.run([b"*"], cwd=exfat_workdir,
                                   env=dict(os.environ, LANG="C.UTF-8"))

    assert (status, out) == (1, b"")
    assert sorted(kestrin.lines_of(err)) == sorted(
        lines.not_renamed(name) + kestrin.line_end for name in names)
    assert sorted(os.listdir(os.fsencode(exfat_workdir))) == before
