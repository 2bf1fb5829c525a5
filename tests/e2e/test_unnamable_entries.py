"""Entries that no path of the program names: the name holds a separator,
is too long for the record, or did not reach the program exactly (Wine
reads Unix names in the locale's character set, and where that cannot carry
a name it hands over another). Each one that needs a new name keeps its
name and gets its line, with status 1, in both builds; only A to Z ever
change on disk, and nothing outside the directory is touched.
"""
import os
import subprocess

import pytest

import lines
import tree
from conftest import require
from test_best_fit import trace_names

AH = "\u3042"  # あ: three bytes in UTF-8, two in code page 932


def installed_locales():
    return subprocess.run(["locale", "-a"], capture_output=True,
                          text=True).stdout.split()


def test_separator_in_a_name_is_never_a_path(kestrin, workdir):
    """As a path, d\\Q\\..\\..\\OUT.TXT would open OUT.TXT above d. The
    table's row checks the line and the tree; Wine makes a case-only rename
    a no-op, so only a trace shows that no call reaches OUT.TXT."""
    if not kestrin.is_wine:
        pytest.skip("the table's row shows it: the rename would be made")
    tree.make(workdir, [("dir", b"d"), ("file", b"d/Q\\..\\..\\OUT.TXT"),
                        ("file", b"OUT.TXT")])
    env = dict(os.environ, KESTRIN_WINE_LANG="C.UTF-8")
    assert not trace_names(kestrin, workdir, [b"d/*"], workdir, env,
                           os.path.join(workdir, "OUT.TXT"))


# (id, Wine's locale, the Unix names, what the lines show). Under LANG=C,
# and under a locale that is not installed, Wine drops the top bit of each
# byte: Bé.TXT comes as BC).TXT, which names no file. The line shows the
# name that the file bears on disk, which reads back to it, as the native
# build's line does; but Ä.TXT comes as C and 0x04, which no Win32 path
# can hold, so Wine tells no Unix name for it, and the line shows what
# Wine listed.
LOSSY_ROWS = [
    ("c-locale", "C",
     ["B\u00e9.TXT".encode(), b"B\xe9X.TXT", "\u00c4.TXT".encode()],
     ["B\u00e9.TXT".encode(), b"B\xe9X.TXT", b"C\\004.TXT"]),
    ("locale-not-installed", "zh_TW.UTF-8", ["\u8a31A.TXT".encode()],
     ["\u8a31A.TXT".encode()]),
]


@pytest.mark.parametrize("row", LOSSY_ROWS, ids=[r[0] for r in LOSSY_ROWS])
def test_name_decoded_lossily_keeps_its_name(kestrin, workdir, row):
    _, lang, names, shown = row
    if not kestrin.is_wine:
        pytest.skip("POSIX names are bytes: nothing decodes them")
    require(lang == "C" or lang.replace("UTF-8", "utf8")
            not in installed_locales(), lang + " must not be installed")
    tree.make(workdir, [("file", n) for n in names] + [("file", b"A.TXT")])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run(
        [b"*"], cwd=workdir, env=dict(os.environ, KESTRIN_WINE_LANG=lang))

    assert (status, out) == (1, b"")
    assert kestrin.lines_of(err) == sorted(
        lines.not_renamed(s) + kestrin.line_end for s in shown)
    assert tree.snapshot(workdir) == tree.after_renames(before, [b"A.TXT"])


def test_name_too_long_for_the_record_is_reported(kestrin, exfat_workdir):
    """200 × あ and .TXT: 604 bytes in UTF-8, 404 in code page 932, past
    the record's 259. The record holds the name cut, yet the line shows it
    whole, as the directory holds it (under Wine its Unix name's UTF-8), so
    that it reads back to its file: the part kept of the first holds no A
    to Z, but the name does; the second keeps its A, and its cut text is
    never a path."""
    names = [AH * 200 + ".TXT", "A" + AH * 200 + ".TXT"]
    tree.make(exfat_workdir, [("file", n.encode()) for n in names])
    before = tree.snapshot(exfat_workdir)
    env = dict(os.environ)
    if kestrin.is_wine:
        require("ja_JP.utf8" in installed_locales(),
                "Wine needs the ja_JP.UTF-8 locale: locale-gen ja_JP.UTF-8")
        env["KESTRIN_WINE_LANG"] = "ja_JP.UTF-8"
    else:
        env.update(LANG="C.UTF-8", LC_ALL="")
    shown = [n.encode() for n in names]

    for pattern in (b"*.TXT", b"*"):
        status, out, err = kestrin.run([pattern], cwd=exfat_workdir, env=env)
        assert (status, out) == (1, b""), pattern
        assert kestrin.lines_of(err) == sorted(
            lines.not_renamed(s) + kestrin.line_end for s in shown)
    assert tree.snapshot(exfat_workdir) == before


def test_temporary_name_that_no_path_names_is_told(kestrin, workdir):
    """A file of the temporary-name form whose name holds a backslash: no
    run made it, as no path can look it up, so it is no name of a rename
    in flight. It is left as it is, and told, in both builds."""
    temporary = b".kestrin-4242-\\"
    tree.make(workdir, [("file", temporary), ("file", b"FILE")])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([b"*"], cwd=workdir)

    assert kestrin.lines_of(err) == [
        lines.between_names(temporary, b"\\") + kestrin.line_end]
    assert out == b""
    assert tree.snapshot(workdir) == tree.after_renames(before, {b"FILE"})
    assert status == 1


@pytest.mark.parametrize("current", [b"?", b"A*"])
def test_current_directory_that_reads_as_a_pattern_is_not_searched(
        kestrin, workdir, current):
    """An empty argument searches the current directory by its full path.
    A name that holds a wildcard would make that path a pattern over the
    directory above: its files would be renamed. Nothing is searched."""
    if kestrin.is_wine:
        pytest.skip("Wine does not enter such a directory: it starts the "
                    "program in its Windows directory, and says so")
    tree.make(workdir, [("file", b"A"), ("file", b"AB"), ("dir", current)])
    before = tree.snapshot(workdir)

    inside = os.path.join(os.fsencode(workdir), current)
    status, out, err = kestrin.run([b""], cwd=inside)

    assert (status, out, err) == (255, b"", b"")
    assert tree.snapshot(workdir) == before
