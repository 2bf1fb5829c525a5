"""A name of the temporary form too long for the search's record: exFAT
through FUSE holds names of 255 UTF-16 units, up to 765 bytes of UTF-8,
and the record holds 259 bytes. Cut at a character and ended in a `?`,
such a name is still told as a file between two names, with status 1,
never passed over in silence."""
import os

import pytest

import lines

LONG = "\u3042" * 100  # あ, three bytes each


def test_a_cut_temporary_name_is_told(kestrin, exfat_workdir):
    if kestrin.is_wine:
        pytest.skip("Wine under exFAT lists such names by its own rules")
    for carried in ("a.txt", "b.txt"):
        name = (".kestrin-4242-" + LONG + carried).encode()
        assert len(name) > 259
        with open(os.path.join(os.fsencode(exfat_workdir), name), "wb"):
            pass
    before = sorted(os.listdir(exfat_workdir))

    status, out, err = kestrin.run([b"*"], cwd=exfat_workdir,
                                   env=dict(os.environ, LANG="C.UTF-8"))

    assert (status, out) == (1, b"")
    told = kestrin.lines_of(err)
    assert len(told) == 2, told
    for line in told:
        assert lines.BETWEEN_NAMES in line and line.startswith(
            b".kestrin-4242-" + LONG.encode()[:200]), line
    assert sorted(os.listdir(exfat_workdir)) == before
