"""Names that the ANSI code page cannot carry, under Wine. The ANSI calls
convert them with best fit to look-alikes: ＦＵＬＬ.TXT becomes FULL.TXT, a
division slash a slash, and under 932 ¥ a backslash. The program must never
use a look-alike as a path: such an entry keeps its name and gets a line
that shows its Unix name's UTF-8 bytes, which read back to it as the native
build's line does (never `?`, which could stand for any character), an
argument or a current directory is not searched, and no call reaches a file
outside the directory. A file of the look-alike name stands beside each
entry, and outside the directory.
"""
import os
import subprocess

import pytest

import lines
import tree
from conftest import require

SEARCH_NOT_BEGUN = 255
FULLWIDTH_FULL = "\uff26\uff35\uff2c\uff2c"  # ＦＵＬＬ
FULLWIDTH_DIR = "\uff24\uff29\uff32"  # ＤＩＲ
FULLWIDTH_SUB = "\uff33\uff35\uff22"  # ＳＵＢ
SLASHES = {"division-slash": "\u2215", "fraction-slash": "\u2044",
           "fullwidth-solidus": "\uff0f", "fullwidth-reverse-solidus": "\uff3c"}
NO_BEST_FIT = "\u4e00"  # 一: nothing in 1252 looks like it


@pytest.fixture
def wine_only(kestrin):
    if not kestrin.is_wine:
        pytest.skip("POSIX names are bytes: nothing converts them")


def code_page_env(kestrin, lang):
    env = dict(os.environ)
    if lang != "C.UTF-8":
        locales = subprocess.run(["locale", "-a"], capture_output=True,
                                 text=True).stdout.split()
        require("ja_JP.utf8" in locales,
                "Wine needs the ja_JP.UTF-8 locale: locale-gen ja_JP.UTF-8")
    env["KESTRIN_WINE_LANG"] = lang
    return env


def line(kestrin, shown):
    return lines.not_renamed(shown) + kestrin.line_end


def trace_names(kestrin, workdir, args, cwd, env, path):
    """Whether a file trace of the run names `path` (a Linux path under
    workdir) in any call, in the Windows form that Wine traces."""
    env = dict(env, KESTRIN_WINEDEBUG="+file")
    _, _, err = kestrin.run(args, cwd=cwd, env=env)
    windows = "Z:" + path.replace("/", "\\")
    traced = err.decode("latin-1").replace("\\\\", "\\").lower()
    assert "z:" + os.path.realpath(workdir).replace("/", "\\").lower() in traced
    return windows.lower() in traced


def entries_beside(name, leader):
    """The entry, a file of its look-alike name beside it and one outside
    the directory `sub`; with `leader`, a file whose case change comes first
    and chooses the road."""
    entries = [("file", b"OUT.TXT"), ("dir", b"sub"),
               ("file", b"sub/" + name.encode())]
    if leader:
        entries.append(("file", b"sub/A.TXT"))
    return entries


# (id, entry name, look-alike in the same directory, what the line shows,
#  code page's locale)
ENTRY_ROWS = [
    ("fullwidth-letters", FULLWIDTH_FULL + ".TXT", "FULL.TXT",
     (FULLWIDTH_FULL + ".TXT").encode(), "C.UTF-8"),
    ("no-best-fit", NO_BEST_FIT + "X.TXT", None,
     (NO_BEST_FIT + "X.TXT").encode(), "C.UTF-8"),
    ("yen-sign-932", "\u00a5..\u00a5OUT.TXT", None,
     "\u00a5..\u00a5OUT.TXT".encode(), "ja_JP.UTF-8"),
] + [(key, c + ".." + c + "OUT.TXT", None, (c + ".." + c + "OUT.TXT").encode(),
      "C.UTF-8") for key, c in SLASHES.items()]


@pytest.mark.parametrize("leader", [False, True],
                         ids=["first-in-the-run", "after-the-road-is-chosen"])
@pytest.mark.parametrize("row", ENTRY_ROWS, ids=[r[0] for r in ENTRY_ROWS])
def test_inexact_entry_keeps_its_name(kestrin, workdir, wine_only, row,
                                      leader):
    _, name, look_alike, shown, lang = row
    env = code_page_env(kestrin, lang)
    entries = entries_beside(name, leader)
    if look_alike:
        entries.append(("file", b"sub/" + look_alike.encode()))
    tree.make(workdir, entries)
    before = tree.snapshot(workdir)
    sub = os.path.join(workdir, "sub")

    status, out, err = kestrin.run([b"*"], cwd=sub, env=env)

    renamed = [b"sub/A.TXT"] if leader else []
    if look_alike:
        renamed.append(b"sub/" + look_alike.encode())
    assert (status, out, err) == (1, b"", line(kestrin, shown))
    assert tree.snapshot(workdir) == tree.after_renames(before, renamed)
    assert not trace_names(kestrin, workdir, [b"*"], sub, env,
                           os.path.join(workdir, "OUT.TXT"))


def test_entry_whose_exact_name_needs_nothing_gets_no_line(kestrin, workdir,
                                                           wine_only):
    """ＳＵＢ holds no A to Z, though its look-alike names the directory SUB."""
    tree.make(workdir, [("file", FULLWIDTH_SUB.encode()), ("dir", b"SUB"),
                        ("file", b"SUB/X.TXT")])
    before = tree.snapshot(workdir)
    status, out, err = kestrin.run([b"*"], cwd=workdir)
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == before


@pytest.mark.parametrize("inside", [False, True],
                         ids=["argument", "current-directory"])
def test_inexact_directory_is_not_searched(kestrin, workdir, wine_only,
                                           inside):
    """ＤＩＲ beside DIR: neither the argument ＤＩＲ\\* nor * run inside
    ＤＩＲ may search DIR, the look-alike."""
    fullwidth = FULLWIDTH_DIR.encode()
    tree.make(workdir, [("dir", fullwidth), ("file", fullwidth + b"/A.TXT"),
                        ("dir", b"DIR"), ("file", b"DIR/A.TXT"),
                        ("file", b"DIR/B.TXT")])
    before = tree.snapshot(workdir)
    cwd = os.path.join(os.fsencode(workdir), fullwidth) if inside else workdir
    args = [b"*"] if inside else [fullwidth + b"\\*"]
    env = code_page_env(kestrin, "C.UTF-8")

    status, out, err = kestrin.run(args, cwd=cwd, env=env)

    assert (status, out, err) == (SEARCH_NOT_BEGUN, b"", b"")
    assert tree.snapshot(workdir) == before
    assert not trace_names(kestrin, workdir, args, cwd, env,
                           os.path.join(workdir, "DIR", "A.TXT"))


# 一 has no look-alike in 1252: the start-up hands the program `?` in its
# place, which as a wildcard would match X, A.TXT and sub\B.TXT.
@pytest.mark.parametrize("arg", [NO_BEST_FIT, NO_BEST_FIT + ".TXT",
                                 "sub\\" + NO_BEST_FIT + ".TXT"],
                         ids=["alone", "with-an-extension", "in-a-directory"])
def test_argument_the_code_page_cannot_carry_is_not_searched(
        kestrin, workdir, wine_only, arg):
    tree.make(workdir, [("file", b"X"), ("file", b"A.TXT"), ("dir", b"sub"),
                        ("file", b"sub/B.TXT")])
    before = tree.snapshot(workdir)
    env = code_page_env(kestrin, "C.UTF-8")

    status, out, err = kestrin.run([arg.encode()], cwd=workdir, env=env)

    assert (status, out, err) == (SEARCH_NOT_BEGUN, b"", b"")
    assert tree.snapshot(workdir) == before
