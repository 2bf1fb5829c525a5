"""What kestrin does to a directory: the native build, on the ordinary file
system and on FAT, which ignores case."""
import pytest

import tree
from cases import CASES, HOSTILE, case_id


def check_renames(kestrin, directory, case):
    tree.make(directory, case.entries)
    before = tree.snapshot(directory)

    status, out, err = kestrin.run([case.arg], cwd=directory)

    assert kestrin.lines_of(err) == sorted(
        kestrin.failure_line(path) for path in case.failed)
    assert out == b""
    assert tree.snapshot(directory) == tree.after_renames(before, case.renamed)
    assert status == case.status


@pytest.mark.parametrize("case", CASES + HOSTILE, ids=case_id)
def test_renames(kestrin, workdir, case):
    check_renames(kestrin, workdir, case)


@pytest.mark.parametrize("case", [c for c in CASES + HOSTILE if c.fat],
                         ids=case_id)
def test_renames_on_fat(kestrin, fat_workdir, case):
    check_renames(kestrin, fat_workdir, case)
