"""The temporary path holds 259 bytes at most too. On a file system that
ignores case a file takes two renames, the first to `.kestrin-PID-NAME`,
or `.kestrin-PID.N` where that would not fit; where not even that fits
beside it, the file keeps its name and gets its line (docs/rules.md)."""
import os

import pytest

import lines


def deep_directory(root, prefix_length):
    """A directory below `root` whose path, with the separator after it,
    is `prefix_length` bytes long."""
    path = os.fsencode(root)
    while len(path) + 1 < prefix_length:
        step = min(200, prefix_length - len(path) - 2)
        path = os.path.join(path, b"D" * step)
        os.mkdir(path)
    assert len(path) + 1 == prefix_length
    return path


@pytest.mark.parametrize("prefix_length, renamed", [(240, True), (250, False)],
                         ids=["temporary-path-fits", "temporary-path-too-long"])
def test_a_file_whose_temporary_path_would_not_fit(kestrin, fat_workdir,
                                                   prefix_length, renamed):
    if kestrin.is_wine:
        pytest.skip("Wine's own paths are Windows' (Z:\\...)")
    directory = deep_directory(fat_workdir, prefix_length)
    with open(os.path.join(directory, b"A"), "wb") as file:
        file.write(b"a")
    # Old and new paths fit; `.kestrin-PID.1` beside them needs 15 bytes
    # and more.
    assert prefix_length + 1 < 259

    status, out, err = kestrin.run([b"*"], cwd=directory)

    assert out == b""
    if renamed:
        assert (status, err) == (0, b"")
        assert os.listdir(directory) == [b"a"]
    else:
        assert (status, err) == (1, lines.not_renamed(b"A") + b"\n")
        assert os.listdir(directory) == [b"A"]
