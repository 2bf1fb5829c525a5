"""What the system reports stays exact. Windows' rules for dots, blanks,
`.` and `..` read what the user typed, once; the current directory that
the kernel gives, and each name that the listing gave, are names of their
own and never read as a pattern. Natively a name may end in a dot or a
blank, or hold a wildcard or a backslash, which no Windows name can; Wine
cannot start a program in a directory so named, so most of these are the
native build's alone.
"""
import os

import pytest

import lines
import tree
from cases import SEARCH_NOT_BEGUN


def native_only(kestrin):
    if kestrin.is_wine:
        pytest.skip("no Windows name ends in a dot or holds a wildcard; Wine "
                    "cannot start a program in such a directory")


# A current directory `ab.` beside files that its name, read as the
# pattern `ab.*`, would match in the directory above.
BESIDE_AB = [("dir", b"ab."), ("dir", b"ab./sub"), ("file", b"ab./IN.TXT"),
             ("file", b"AB.TXT"), ("file", b"Ab.Q"), ("file", b"AB")]


@pytest.mark.parametrize("where, arg", [(b"ab.", b"."), (b"ab./sub", b".."),
                                        (b"ab.", b"sub/.."), (b"ab.", b"*"),
                                        (b"ab.", b"")],
                         ids=["dot", "dot-dot", "sub-dot-dot", "star",
                              "empty"])
def test_current_directory_ending_in_a_dot_names_its_own_entries(
        kestrin, workdir, where, arg):
    native_only(kestrin)
    tree.make(workdir, BESIDE_AB)
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([arg], cwd=os.path.join(
        os.fsencode(workdir), where))

    renamed = [] if arg == b"" else [b"ab./IN.TXT"]
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before, renamed)


def test_directory_keeps_the_dot_where_its_name_is_an_entry_of_its_own(
        kestrin, workdir):
    """`x.` beside `x`: from inside `x.`, the search is of `x.` alone."""
    native_only(kestrin)
    tree.make(workdir, [("dir", b"t/x."), ("dir", b"t/x"),
                        ("file", b"t/x./A.TXT"), ("file", b"t/x/B.TXT")])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([b"*.TXT"],
                                   cwd=os.path.join(workdir, "t", "x."))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        [b"t/x./A.TXT"])


@pytest.mark.parametrize("from_the_root", [False, True],
                         ids=["relative", "absolute"])
def test_a_typed_name_that_one_reading_leaves_as_the_current_one_is_read_twice(
        kestrin, workdir, from_the_root):
    """From inside `x.`, `x../*` typed reads as Windows reads it: the full
    path makes `x.` of it and its search `x`, the directory beside the
    current one, whether it is typed from there or from the root."""
    native_only(kestrin)
    tree.make(workdir, [("dir", b"t/x."), ("dir", b"t/x"),
                        ("file", b"t/x./A.TXT"), ("file", b"t/x/B.TXT")])
    before = tree.snapshot(workdir)
    parent = os.path.join(os.fsencode(workdir), b"t")

    status, out, err = kestrin.run(
        [os.path.join(parent if from_the_root else b"..", b"x../*")],
        cwd=os.path.join(parent, b"x."))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        [b"t/x/B.TXT"])


def test_a_name_that_reads_as_a_pattern_is_renamed_and_told_true(
        kestrin, workdir):
    """Each is looked up by its exact name after its rename: its `?` and
    `*` match nothing but themselves, and the blank or dots that end it
    stay. The first of a run decides how its case changes are made."""
    native_only(kestrin)
    names = [b"A? ", b"X*.TXT..", b"A*B ", b"Q?."]
    for name in names:
        directory = os.path.join(os.fsencode(workdir), b"d-" +
                                 str(names.index(name)).encode())
        tree.make(directory, [("file", name), ("file", b"other")])
        before = tree.snapshot(directory)

        status, out, err = kestrin.run([b"*"], cwd=directory)

        assert (status, out, err) == (0, b"", b""), name
        assert tree.snapshot(directory) == tree.after_renames(before, [name])
    directory = os.path.join(workdir, "all")
    tree.make(directory, [("file", name) for name in names])
    before = tree.snapshot(directory)
    status, out, err = kestrin.run([b"*"], cwd=directory)
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(directory) == tree.after_renames(before, names)


# A backslash of a name's own before a letter that reads as an escape is
# shown doubled, so that the line reads back to the one name.
@pytest.mark.parametrize("name, shown", [
    (b".kestrin-4242-A\\b", b".kestrin-4242-A\\\\b"),
    (b".kestrin-4242-a?b ", b".kestrin-4242-a?b "),
    (b".kestrin-4242-x\\Y", b".kestrin-4242-x\\Y")])
def test_a_temporary_name_is_told_whatever_its_name_holds(kestrin, workdir,
                                                          name, shown):
    native_only(kestrin)
    tree.make(workdir, [("file", name)])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([b"*"], cwd=workdir)

    carried = shown[len(b".kestrin-4242-"):]
    assert (status, out, err) == (
        1, b"", lines.between_names(shown, carried) + b"\n")
    assert tree.snapshot(workdir) == before


def test_an_argument_of_260_bytes_is_refused_as_windows_refuses_it(
        kestrin, workdir):
    """Its full path is short; Windows' ANSI calls take no path of 260
    bytes or more all the same."""
    tree.make(workdir, [("file", b"ABC.TXT")])
    before = tree.snapshot(workdir)
    for dots, status in ((127, 0), (128, SEARCH_NOT_BEGUN)):
        arg = b"./" * dots + b"*.TXT"
        got = kestrin.run([arg], cwd=workdir)
        assert got == (status, b"", b""), (len(arg), got)
    assert tree.snapshot(workdir) == tree.after_renames(before, [b"ABC.TXT"])


@pytest.mark.parametrize("name", [b"AB ", b"CD.", b"EF. ", b"GH.."])
def test_first_case_change_on_exfat_looks_its_variants_up_exactly(
        kestrin, exfat_workdir, name):
    """On a file system that ignores case, the first case change is refused
    as taken, and a lookup of the new name's case variants shows whether
    the file itself alone bears it. The variants are a pattern made of the
    listed name: the blanks and dots that end it are the name's own."""
    native_only(kestrin)
    tree.make(exfat_workdir, [("file", name), ("file", b"other")])
    before = tree.snapshot(exfat_workdir)

    status, out, err = kestrin.run([b"*"], cwd=exfat_workdir)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(exfat_workdir) == tree.after_renames(before, [name])
