"""A native name may end in a byte that a double-byte page reads as a lead
byte: the UTF-8 文 (e6 96 87) under GBK, Big5 or UHC, a Latin-1 É (c9) under
GBK, a Latin-1 é (e9) under Shift_JIS. Such a byte begins a character only
with a trail byte of its page: the slash, the dot and the end after it stay
characters of their own, and the directory typed is the one searched.

Native only: the Win32 build gets every name in its wide form, converted
whole into the code page, so that no name of its ends in a lone lead byte.
"""
import os

import pytest

import tree

WEN = "文".encode("utf-8")            # e6 96 87
CAFE = "café".encode("latin-1")       # 63 61 66 e9
E_ACUTE = "É".encode("latin-1")       # c9


@pytest.fixture
def native(kestrin):
    if kestrin.is_wine:
        pytest.skip("Wine hands the program each name converted whole")
    return kestrin


def environment(locale):
    env = dict(os.environ)
    for name in ("LC_ALL", "LC_CTYPE"):
        env.pop(name, None)
    env["LANG"] = locale
    return env


PAGES = [("zh_CN.GBK", WEN), ("zh_TW.BIG5", WEN), ("ko_KR.UHC", WEN),
         ("ja_JP.SJIS", CAFE)]


@pytest.mark.parametrize("arg, inside", [
    (b"/*.TXT", False), (b"/.", False), (b".", False), (b"/...", False),
    (b"*", True)], ids=["slash-star", "slash-dot", "dot", "slash-dots",
                        "star-inside"])
@pytest.mark.parametrize("locale, directory", PAGES,
                         ids=[locale for locale, _ in PAGES])
def test_the_directory_typed_is_the_one_renamed_in(native, workdir, locale,
                                                   directory, arg, inside):
    """The files of the directory above keep their names."""
    tree.make(workdir, [("dir", directory),
                        ("file", directory + b"/NOTES.TXT"),
                        ("file", b"NOTES.TXT")])
    before = tree.snapshot(workdir)
    cwd = os.path.join(os.fsencode(workdir), directory) if inside else workdir

    argument = arg if inside else directory + arg

    status, out, err = native.run([argument], cwd=cwd,
                                  env=environment(locale))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(
        before, [directory + b"/NOTES.TXT"])


def test_a_dot_after_a_lead_byte_begins_the_extension(native, workdir):
    tree.make(workdir, [("file", E_ACUTE + b".TXT"), ("file", b"B.DOC")])
    before = tree.snapshot(workdir)

    status, out, err = native.run([b"*.TXT"], cwd=workdir,
                                  env=environment("zh_CN.GBK"))

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before,
                                                        [E_ACUTE + b".TXT"])
