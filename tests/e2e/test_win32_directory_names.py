"""The directory named in the argument in another case than it has on disk,
under Wine, where each file goes through a temporary name: Win32 resolves
the path ignoring case, and every file in it must get its new name. Under
code page 932 the directory's name is a double-byte character whose second
byte is itself a lead byte: ＝ is 81 81, and ＝dir names ＝Dir.
"""
import os
import subprocess

import pytest

import tree
from conftest import require


@pytest.fixture
def wine_only(kestrin):
    if not kestrin.is_wine:
        pytest.skip("the POSIX stand-in resolves directories as they are")


def japanese_env():
    locales = subprocess.run(["locale", "-a"], capture_output=True,
                             text=True).stdout.split()
    require("ja_JP.utf8" in locales,
            "Wine needs the ja_JP.UTF-8 locale: locale-gen ja_JP.UTF-8")
    return dict(os.environ, KESTRIN_WINE_LANG="ja_JP.UTF-8")


@pytest.mark.parametrize("on_disk, typed, env", [
    ("Sub", "SUB", None),
    ("\uff1dDir", "\uff1ddir", "932"),
], ids=["other-case", "code-page-932-lead-byte-twice"])
def test_directory_named_in_another_case(kestrin, workdir, wine_only, on_disk,
                                         typed, env):
    directory = on_disk.encode()
    files = [directory + b"/" + n for n in (b"FILE.TXT", b"A.TXT", b"B.TXT")]
    tree.make(workdir, [("dir", directory)] + [("file", f) for f in files])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run([typed.encode() + b"\\*.TXT"], cwd=workdir,
                                   env=japanese_env() if env else None)

    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(workdir) == tree.after_renames(before, files)
