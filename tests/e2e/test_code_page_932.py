"""Names under code page 932, where the second byte of a character can be
0x5C, the backslash: 表 is 95 5C, ア is 83 41.

The native build reads the code page from LANG (ja_JP.SJIS) and its names
are Shift_JIS bytes. Wine takes 932 from LANG=ja_JP.UTF-8, with the locale
generated, and turns the UTF-8 names on disk into 932 for the program.
"""
import os
import subprocess

import pytest

import lines
import tree
from conftest import require

HYOU = "表"
A_KATAKANA = "ア"
DI_KATAKANA = "ヂ"  # 83 61: what ア.TXT would become, were its 0x41 lowered


@pytest.fixture
def japanese(kestrin):
    """The environment for code page 932, and how names are put on disk."""
    env = dict(os.environ)
    for name in ("LC_ALL", "LC_CTYPE"):
        env.pop(name, None)
    if kestrin.is_wine:
        locales = subprocess.run(["locale", "-a"], capture_output=True,
                                 text=True).stdout.split()
        require("ja_JP.utf8" in locales,
                "Wine needs the ja_JP.UTF-8 locale: locale-gen ja_JP.UTF-8")
        env["KESTRIN_WINE_LANG"] = "ja_JP.UTF-8"
        return env, lambda text: text.encode("utf-8")
    env["LANG"] = "ja_JP.SJIS"
    return env, lambda text: text.encode("cp932")


def sjis(text):
    return text.encode("cp932")


def line(kestrin, name):
    return lines.not_renamed(name) + kestrin.line_end


def test_trail_byte_is_no_separator(kestrin, workdir, japanese):
    """表.TXT names the file itself, not a directory 0x95 and a name .TXT;
    and 表\\*.TXT searches the directory 表."""
    env, on_disk = japanese
    tree.make(workdir, [
        ("file", on_disk(HYOU + ".TXT")), ("twin", on_disk(HYOU + ".txt")),
        ("dir", on_disk(HYOU)), ("file", on_disk(HYOU) + b"/A.TXT"),
        ("twin", on_disk(HYOU) + b"/a.txt")])
    before = tree.snapshot(workdir)

    for arg, reported in ((HYOU + ".TXT", sjis(HYOU + ".TXT")),
                          (HYOU + "\\*.TXT", b"A.TXT")):
        # Arguments reach Wine as UTF-8 too, and the program in 932.
        status, out, err = kestrin.run([on_disk(arg)], cwd=workdir, env=env)
        assert (status, out, err) == (1, b"", line(kestrin, reported)), arg
    assert tree.snapshot(workdir) == before


def test_lowercasing_keeps_each_character(kestrin, workdir, japanese):
    env, on_disk = japanese
    tree.make(workdir, [("file", on_disk(A_KATAKANA + ".TXT"))])
    contents = tree.contents_of(on_disk(A_KATAKANA + ".TXT"))

    status, out, err = kestrin.run([b"*"], cwd=workdir, env=env)

    assert (status, out, err) == (0, b"", b"")
    expected = A_KATAKANA + ".txt"
    assert tree.snapshot(workdir) == {on_disk(expected): ("file", contents)}
    assert not os.path.exists(os.path.join(os.fsencode(workdir),
                                           on_disk(DI_KATAKANA + ".txt")))


@pytest.mark.parametrize("arg, inside", [
    (HYOU + "/.", False), (HYOU + "\\.", False), (HYOU + ".", False),
    (".", True)], ids=["slash-dot", "backslash-dot", "dot", "dot-inside"])
def test_trailing_dot_searches_the_directory_typed(kestrin, workdir, japanese,
                                                   arg, inside):
    """A full path ending in 表 (95 5C) does not end in a backslash: the
    search goes into 表, never into the directory above it."""
    env, on_disk = japanese
    tree.make(workdir, [("dir", on_disk(HYOU)),
                        ("file", on_disk(HYOU) + b"/IN.TXT"),
                        ("file", on_disk(HYOU + "X.TXT"))])
    before = tree.snapshot(workdir)
    cwd = os.path.join(os.fsencode(workdir), on_disk(HYOU)) if inside else workdir

    status, out, err = kestrin.run([on_disk(arg)], cwd=cwd, env=env)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(
        before, [on_disk(HYOU) + b"/IN.TXT"])


@pytest.mark.parametrize("present, arg", [
    (A_KATAKANA + ".TXT", DI_KATAKANA + ".TXT"),
    (DI_KATAKANA + ".TXT", A_KATAKANA + ".TXT"),
    (A_KATAKANA + ".TXT", DI_KATAKANA + "*"),
    (A_KATAKANA + "X.TXT", DI_KATAKANA + "X.TXT")],
    ids=["exact", "exact-upper", "wildcard", "with-a-letter"])
def test_a_second_byte_a_to_z_is_no_letter_to_a_search(kestrin, workdir,
                                                       japanese, present, arg):
    """ア (83 41) and ヂ (83 61) differ only in a second byte, A or a: two
    names, not case variants. A search for the one that is not there finds
    nothing, and renames nothing."""
    env, on_disk = japanese
    tree.make(workdir, [("file", on_disk(present))])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([on_disk(arg)], cwd=workdir, env=env)

    assert (status, out, err) == (255, b"", b"")
    assert tree.snapshot(workdir) == before


def test_a_name_that_differs_in_a_second_byte_is_no_twin(kestrin, workdir,
                                                         japanese):
    """アb.txt is free beside ヂb.txt: the lookup of the new name finds no
    twin in it, and ヂb.txt keeps its name."""
    env, on_disk = japanese
    tree.make(workdir, [("file", on_disk(A_KATAKANA + "B.TXT")),
                        ("file", on_disk(DI_KATAKANA + "b.txt"))])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([b"*"], cwd=workdir, env=env)

    assert (status, out, err) == (0, b"", b"")
    # Built by hand: tree.lower_ascii would lower the 0x41 of ア too.
    after = dict(before)
    after[on_disk(A_KATAKANA + "b.txt")] = after.pop(on_disk(A_KATAKANA +
                                                             "B.TXT"))
    assert tree.snapshot(workdir) == after
