"""Both builds on file systems that ignore case and keep it (FAT through
fusefat, exFAT through exfat-fuse): a case-only rename finds the file itself
under its new name, so each file goes through a temporary name.

Under Wine, a case-only rename is refused as taken there, and a search of
an exact name answers with the name as asked, not as stored: the way is
told from a search of a pattern, which lists the stored names. Wine also
checks a new name by a lookup of its own before it renames, and FUSE keeps
a lookup for a second: the run's first case change, which asked for the new
name of its file, cannot make that file's second step. That file keeps its
name, with its line; every later file gets its new name.
"""
import pytest

import tree

NAMES = [b"B.TXT", b"README.TXT", b"ZZ.TXT"]  # B.TXT is listed first


def check_run(kestrin, directory, arg, names):
    tree.make(directory, [("file", n) for n in names])
    before = tree.snapshot(directory)
    status, out, err = kestrin.run([arg], cwd=directory)
    first = sorted(names, key=tree.lower_ascii)[0]
    kept = [first] if kestrin.is_wine else []
    assert kestrin.lines_of(err) == [kestrin.failure_line(n) for n in kept]
    assert out == b""
    renamed = [n for n in names if n not in kept]
    assert tree.snapshot(directory) == tree.after_renames(before, renamed)
    assert status == (1 if kept else 0)


@pytest.mark.parametrize("arg", [b"*", b"*.TXT"])
def test_every_file_on_fat(kestrin, fat_workdir, arg):
    check_run(kestrin, fat_workdir, arg, NAMES)


@pytest.mark.parametrize("arg", [b"*", b"*.TXT"])
def test_every_file_on_exfat(kestrin, exfat_workdir, arg):
    check_run(kestrin, exfat_workdir, arg, NAMES)
