"""Names under locales whose character set no Windows code page holds byte
for byte (EUC-KR, EUC-JP), under ISO 8859-1 and -15, which Windows' pages
28591 and 28605 hold, and under one whose name says no set (zh_TW, Big5 in
the C library's own table). The native build asks the C library for the
set; under EUC only A to Z of a name are letters, and no byte of a
double-byte character is one; under ISO 8859 a letter matches its upper
case where the set holds both. scripts/test-all generates the locales.

Under Wine the ANSI code page is Wine's; for zh_TW it is 950, and Wine's
Unix names are Big5, not UTF-8, so a name beyond ASCII that holds A to Z
keeps its name with its line (docs/win32.md).
"""
import os
import subprocess

import pytest

import lines
from conftest import require
from cases import SEARCH_NOT_BEGUN


def generated(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True).stdout
    return name.encode() in listed.split()


def run_under(kestrin, workdir, lang, listed, names, arg):
    require(generated(listed), lang + " is not generated: scripts/test-all "
            "makes it")
    env = dict(os.environ, LANG=lang, KESTRIN_WINE_LANG=lang)
    for variable in ("LC_ALL", "LC_CTYPE"):
        env.pop(variable, None)
    directory = os.fsencode(workdir)
    for name in names:
        with open(os.path.join(directory, name), "wb") as file:
            file.write(name)
    status, out, err = kestrin.run([arg], cwd=workdir, env=env)
    assert out == b""
    return status, err, set(os.listdir(directory))


# (id, LANG, as locale -a lists it, names, argument, status, names after)
NATIVE_ROWS = [
    # 걋 (B0 C0) is no case form of 겯 (B0 E0): under the Western page the
    # two second bytes were À and à.
    ("euc-kr-other-syllable", "ko_KR.EUC-KR", "ko_KR.euckr",
     [b"\xb0\xe0REPORT.TXT"], b"\xb0\xc0REPORT.TXT", SEARCH_NOT_BEGUN,
     {b"\xb0\xe0REPORT.TXT"}),
    ("euc-kr-same-syllable", "ko_KR.EUC-KR", "ko_KR.euckr",
     [b"\xb0\xe0REPORT.TXT", b"\xb0\xc0NOTE.TXT"], b"\xb0\xe0*", 0,
     {b"\xb0\xe0report.txt", b"\xb0\xc0NOTE.TXT"}),
    # 粟 (B0 C0) finds no 萎 (B0 E0).
    ("euc-jp-other-character", "ja_JP.EUC-JP", "ja_JP.eucjp",
     [b"\xb0\xe0A.TXT", b"\xb0\xc0B.TXT"], b"\xb0\xc0*", 0,
     {b"\xb0\xe0A.TXT", b"\xb0\xc0b.txt"}),
    # ÿ (FF) finds no C1 control 0x9F, which the Western page reads as Ÿ.
    ("iso-8859-1-no-control", "de_DE.ISO-8859-1", None,
     [b"\x9fA.TXT", b"\xffB.TXT"], b"\xff*", 0, {b"\x9fA.TXT", b"\xffb.txt"}),
    ("iso-8859-15-no-control", "de_DE@euro", "de_DE@euro",
     [b"\x9fA.TXT", b"\xffB.TXT"], b"\xff*", 0, {b"\x9fA.TXT", b"\xffb.txt"}),
    # Windows' pages of ISO 8859-1 and -15 fold their own letters: à finds
    # À in both, š finds Š and ÿ finds Ÿ in -15 alone.
    ("iso-8859-1-latin-letter", "de_DE.ISO-8859-1", None,
     [b"\xc0A.TXT", b"\xe0B.TXT", b"\xc1C.TXT"], b"\xe0*", 0,
     {b"\xc0a.txt", b"\xe0b.txt", b"\xc1C.TXT"}),
    ("iso-8859-15-latin-letter", "de_DE@euro", "de_DE@euro",
     [b"\xc0A.TXT", b"\xc1C.TXT"], b"\xe0*", 0,
     {b"\xc0a.txt", b"\xc1C.TXT"}),
    ("iso-8859-15-caron", "de_DE@euro", "de_DE@euro",
     [b"\xa6A.TXT", b"\xa8B.TXT", b"\xa4C.TXT"], b"\xa8*", 0,
     {b"\xa6a.txt", b"\xa8b.txt", b"\xa4C.TXT"}),
    ("iso-8859-15-y-diaeresis", "de_DE@euro", "de_DE@euro",
     [b"\xbeA.TXT", b"\x9fB.TXT"], b"\xff*", 0,
     {b"\xbea.txt", b"\x9fB.TXT"}),
    ("iso-8859-1-caron-bytes-are-no-letters", "de_DE.ISO-8859-1", None,
     [b"\xa6A.TXT"], b"\xa8*", SEARCH_NOT_BEGUN, {b"\xa6A.TXT"}),
    # 乙 is A4 41: its second byte stays, or it would be 兀 (A4 61).
    ("big5-without-a-set-in-its-name", "zh_TW", "zh_TW", [b"\xa4\x41.TXT"],
     b"*", 0, {b"\xa4\x41.txt"}),
]


@pytest.mark.parametrize("row", NATIVE_ROWS, ids=[r[0] for r in NATIVE_ROWS])
def test_letters_are_those_of_the_set(kestrin, workdir, row):
    _, lang, listed, names, arg, status, after = row
    if kestrin.is_wine:
        pytest.skip("the stand-in's reading of the locale")
    if listed is None:  # not generated: its name tells the set
        require(not generated(lang.replace("ISO-8859-1", "iso88591")),
                "the row is for a locale that the library does not have")
        listed = "C"
    assert run_under(kestrin, workdir, lang, listed, names, arg) == (
        status, b"", after)


def test_big5_trail_byte_under_wine(kestrin, workdir):
    if not kestrin.is_wine:
        pytest.skip("the native build's row is above")
    status, err, after = run_under(kestrin, workdir, "zh_TW", "zh_TW",
                                   [b"\xa4\x41.TXT"], b"*")
    assert (status, after) == (1, {b"\xa4\x41.TXT"})
    assert kestrin.lines_of(err) == [lines.not_renamed(b"\xa4\x41.TXT") +
                                     kestrin.line_end]
