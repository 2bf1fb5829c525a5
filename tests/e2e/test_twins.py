"""A file beside a twin: an entry whose name differs from the file's new
name only in case. Under Wine a case-only rename does nothing, so the run
goes through a temporary name; and Wine resolves a name that does not exist
exactly by ignoring case, so a twin would take both the step on and the
step back. The file must keep its name, with its line, and no temporary
name may be left. Natively each pair ends with one file renamed at most.
"""
import itertools

import pytest

import tree

NAME = b"AB"  # its new name is ab, whose case variants are ab, aB, Ab, AB
TWINS = [bytes(v) for v in itertools.product(b"aA", b"bB")
         if bytes(v) != NAME]
LEADER = b"A0"  # listed first: its case change chooses the road


def run_beside(kestrin, workdir, twin, road_chosen_first):
    entries = [("file", NAME), ("twin", twin)]
    if road_chosen_first:
        entries.insert(0, ("file", LEADER))
    tree.make(workdir, entries)
    before = tree.snapshot(workdir)
    status, out, err = kestrin.run([b"*"], cwd=workdir)
    after = tree.snapshot(workdir)
    # Each file under its old name or its new one, with its contents.
    assert sorted(after.values()) == sorted(before.values())
    assert all(not name.startswith(b".") for name in after), sorted(after)
    assert out == b""
    return before, after, status, err


@pytest.mark.parametrize("road_chosen_first", [True, False],
                         ids=["after-the-road-is-chosen", "first-in-the-run"])
@pytest.mark.parametrize("twin", TWINS, ids=[t.decode() for t in TWINS])
def test_twin_keeps_the_file_from_its_first_step(kestrin, workdir, twin,
                                                 road_chosen_first):
    before, after, status, err = run_beside(kestrin, workdir, twin,
                                            road_chosen_first)
    assert status == 1
    if not kestrin.is_wine:
        # A platform that makes case changes: one of the pair gets ab.
        assert len(kestrin.lines_of(err)) == 1
        return
    reported = [NAME] + ([twin] if twin != tree.lower_ascii(twin) else [])
    assert kestrin.lines_of(err) == sorted(kestrin.failure_line(n)
                                           for n in reported)
    renamed = [LEADER] if road_chosen_first else []
    assert after == tree.after_renames(before, renamed)


def test_a_file_without_twin_still_gets_its_name(kestrin, workdir):
    """The twin lookup of each file finds every case variant, and only them."""
    names = [b"AB", b"AC", b"XB", b"ABC"]  # ab is listed for XB: no twin
    tree.make(workdir, [("file", n) for n in names])
    before = tree.snapshot(workdir)
    status, out, err = kestrin.run([b"*"], cwd=workdir)
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before, names)
