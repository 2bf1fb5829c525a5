"""What kestrin does to a directory: both builds on the ordinary file
system, and the native build on FAT, which ignores case."""
import os

import pytest

import tree
from cases import CASES, HOSTILE, case_id


def expected_outcome(kestrin, case):
    """The names renamed and reported, and the status, on this platform."""
    renamed, failed, status = case.renamed, case.failed, case.status
    if kestrin.is_wine:
        renamed = (renamed | case.wine_renamed) - case.wine_unlisted \
            - case.wine_failed
        failed = (failed | case.wine_failed) - case.wine_unlisted
        if case.wine_failed:
            status = 1
    return renamed, failed, status


def check_renames(kestrin, directory, case):
    if kestrin.is_wine and not case.wine:
        pytest.skip("Wine shows a Win32 program other characters for this name")
    renamed, failed, status_expected = expected_outcome(kestrin, case)
    tree.make(directory, case.entries)
    before = tree.snapshot(directory)

    env = None
    if case.lang:
        env = {k: v for k, v in os.environ.items()
               if k not in ("LC_ALL", "LC_CTYPE")}
        env["LANG"] = case.lang
    status, out, err = kestrin.run([case.arg], cwd=directory, env=env)

    assert kestrin.lines_of(err) == sorted(
        kestrin.failure_line(path.rpartition(b"/")[2]) for path in failed)
    assert out == b""
    assert tree.snapshot(directory) == tree.after_renames(before, renamed)
    assert status == status_expected


@pytest.mark.parametrize("case", CASES + HOSTILE, ids=case_id)
def test_renames(kestrin, workdir, case):
    check_renames(kestrin, workdir, case)


@pytest.mark.parametrize("case", [c for c in CASES + HOSTILE if c.fat],
                         ids=case_id)
def test_renames_on_fat(kestrin, fat_workdir, case):
    if kestrin.is_wine:
        pytest.skip("the FAT image is mounted for the native build")
    check_renames(kestrin, fat_workdir, case)
