"""What kestrin attempts, seen through failures: each file that must be
renamed gets a lowercase twin with other contents, so that every attempt
fails and is reported, and no file may change.
"""
import pytest

import tree
from cases import CASES, HOSTILE, case_id, environment, shown


def with_twins(case, renamed):
    twins = [("twin", tree.lowered_path(path)) for path in sorted(renamed)]
    return case.entries + twins


@pytest.mark.parametrize("case", CASES + HOSTILE, ids=case_id)
def test_attempts_each_rename_it_should(kestrin, workdir, case):
    if kestrin.is_wine and not case.wine:
        pytest.skip("Wine shows a Win32 program other characters for this name")
    renamed = case.renamed | (case.wine_renamed if kestrin.is_wine else set())
    tree.make(workdir, with_twins(case, renamed))
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([case.arg], cwd=workdir,
                                   env=environment(case))

    reported = set() if case.twin_found else renamed | case.failed
    if kestrin.is_wine:
        reported = (reported | case.wine_failed) - case.wine_unlisted
    assert kestrin.lines_of(err) == sorted(
        kestrin.failure_line(shown(case, path)) for path in reported)
    assert out == b""
    assert tree.snapshot(workdir) == before
    assert status == (1 if reported else case.status)
