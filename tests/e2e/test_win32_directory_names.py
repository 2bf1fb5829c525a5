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


# Names of directories that Wine cannot enter: it starts the program in the
# Windows directory instead, and says so on standard error.
UNENTERABLE = ["What?", "Star*", "Ends in a dot.", "Ends in a blank "]


@pytest.fixture
def windows_directory(kestrin, wine_only):
    """The prefix's Windows directory, holding a file that a run there
    would rename."""
    prefix = os.environ.get("WINEPREFIX")
    require(bool(prefix), "needs the test run's WINEPREFIX")
    directory = os.path.join(prefix, "drive_c", "windows")
    planted = os.path.join(directory, "KESTRIN-PLANTED.TXT")
    with open(planted, "wb") as f:
        f.write(b"planted")
    yield directory
    for name in ("KESTRIN-PLANTED.TXT", "kestrin-planted.txt"):
        if os.path.exists(os.path.join(directory, name)):
            os.remove(os.path.join(directory, name))


def said_only_by_wine(err):
    return all(line.startswith(b"wine: ") for line in err.splitlines())


@pytest.mark.parametrize("name", UNENTERABLE)
def test_started_in_the_windows_directory_a_relative_argument_searches_nothing(
        kestrin, workdir, windows_directory, name):
    """Wine starts the program in C:\\windows where it cannot enter the
    current directory: no argument that the current directory or drive
    completes is searched there (status 255), and the Windows directory
    keeps its files: a Unix path such as /tmp/* is one of those, which Wine
    puts on the current drive, C:. An absolute argument still works."""
    start = os.path.join(workdir, name)
    tree.make(workdir, [("dir", name.encode()),
                        ("file", name.encode() + b"/HERE.TXT"),
                        ("file", b"other/FILE.TXT")])
    before = tree.snapshot(workdir)
    windows_before = sorted(os.listdir(windows_directory))

    other = os.path.join(workdir, "other")
    for arg in [b"*", b"", b".", b"*.TXT", b"HERE.TXT", b"sub\\*", b"\\*",
                b"C:*", b"Z:*", os.fsencode(other) + b"/*"]:
        status, out, err = kestrin.run([arg], cwd=start)
        assert (status, out) == (255, b""), arg
        assert said_only_by_wine(err), (arg, err)
    assert sorted(os.listdir(windows_directory)) == windows_before
    assert tree.snapshot(workdir) == before

    arg = "Z:" + other.replace("/", "\\") + "\\*"
    status, out, err = kestrin.run([arg.encode()], cwd=start)
    assert (status, out) == (0, b"")
    assert said_only_by_wine(err), err
    assert os.listdir(other) == ["file.txt"]
