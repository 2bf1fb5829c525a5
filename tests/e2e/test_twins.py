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


def run_beside(kestrin, workdir, twin, road_chosen_first, twin_made_first=False):
    entries = [("file", NAME), ("twin", twin)]
    if twin_made_first:
        entries.reverse()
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
    check_beside(kestrin, workdir, twin, road_chosen_first, False)


# On tmpfs, which lists the newest entry first, in both listing orders: Wine
# resolves the new name of a rename by the directory's order, and lists a
# search by name, so the two can find different twins.
@pytest.mark.parametrize("twin_made_first", [True, False],
                         ids=["twin-listed-last", "twin-listed-first"])
@pytest.mark.parametrize("road_chosen_first", [True, False],
                         ids=["after-the-road-is-chosen", "first-in-the-run"])
@pytest.mark.parametrize("twin", TWINS, ids=[t.decode() for t in TWINS])
def test_twin_in_either_listing_order(kestrin, tmpfs_dir, twin,
                                      road_chosen_first, twin_made_first):
    check_beside(kestrin, tmpfs_dir, twin, road_chosen_first, twin_made_first)


def check_beside(kestrin, workdir, twin, road_chosen_first, twin_made_first):
    before, after, status, err = run_beside(kestrin, workdir, twin,
                                            road_chosen_first,
                                            twin_made_first)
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


# Wine, like Windows, takes `Ä` and `ä` for one letter: the twin is whatever
# the file system takes for the same name. The native build folds A to Z
# alone, where the two are two names.
@pytest.mark.parametrize("twin_made_first", [True, False],
                         ids=["twin-listed-last", "twin-listed-first"])
@pytest.mark.parametrize("arg", ["Ä.TXT".encode(), b"*"])
def test_a_twin_beyond_a_to_z(kestrin, tmpfs_dir, arg, twin_made_first):
    names = ["Ä.TXT".encode(), "ä.txt".encode()]
    entries = [("file", names[0]), ("twin", names[1])]
    if twin_made_first:
        entries.reverse()
    tree.make(tmpfs_dir, entries)
    before = tree.snapshot(tmpfs_dir)
    status, out, err = kestrin.run([arg], cwd=tmpfs_dir)
    if kestrin.is_wine:
        assert (status, out) == (1, b"")
        assert kestrin.lines_of(err) == [kestrin.failure_line(names[0])]
        assert tree.snapshot(tmpfs_dir) == before
    else:
        assert (status, out, err) == (0, b"", b"")
        assert tree.snapshot(tmpfs_dir) == tree.after_renames(before,
                                                              [names[0]])


# `LONG~LMQ.TXT` is the 8.3 alias that Wine makes for `LongFileName.TXT`:
# under Wine, a file that bears that name has a twin, the other file, which
# the new name `long~lmq.txt` finds. It keeps its name with its line. The
# native build makes no aliases: both files are renamed.
ALIASED = b"LongFileName.TXT"
ALIAS = b"LONG~LMQ.TXT"


@pytest.mark.parametrize("alias_made_first", [True, False],
                         ids=["alias-listed-last", "alias-listed-first"])
@pytest.mark.parametrize("arg", [ALIAS, b"*"])
def test_a_name_that_is_another_file_s_alias(kestrin, tmpfs_dir, arg,
                                             alias_made_first):
    entries = [("file", ALIASED), ("file", ALIAS)]
    if alias_made_first:
        entries.reverse()
    tree.make(tmpfs_dir, entries)
    before = tree.snapshot(tmpfs_dir)
    status, out, err = kestrin.run([arg], cwd=tmpfs_dir)
    assert out == b""
    renamed = [ALIAS, ALIASED] if arg == b"*" else [ALIAS]
    if kestrin.is_wine:
        renamed.remove(ALIAS)
        assert kestrin.lines_of(err) == [kestrin.failure_line(ALIAS)]
        assert status == 1
    else:
        assert (status, err) == (0, b"")
    assert tree.snapshot(tmpfs_dir) == tree.after_renames(before, renamed)
