"""Any argument count but one: the banner and usage text, and no file
touched."""
import subprocess

import pytest

import tree

USAGE_LINES = [
    b"Kestrin32 3.1  Copyright (C) 2026 Kestrin Software",
    b"",
    b"Usage:",
    b"  kestrin <filename>",
    b"",
    b"  Will rename all files specified by <filename> to their lowercase name.",
]
USAGE_SHOWN = 2


@pytest.mark.parametrize("args", [[], [b"*", b"*", b"*"], [b"*", b""]],
                         ids=["no-argument", "three-arguments", "two-arguments"])
def test_usage_text_byte_for_byte(kestrin, workdir, args):
    tree.make(workdir, [("file", b"README.TXT")])
    before = tree.snapshot(workdir)

    status, out, err = kestrin.run(args, cwd=workdir)

    assert out == b"".join(line + kestrin.line_end for line in USAGE_LINES)
    assert err == b""
    assert status == USAGE_SHOWN
    assert tree.snapshot(workdir) == before


def test_usage_text_into_a_file(kestrin, workdir, tmp_path):
    """Redirected, the text is whole and ends with its last line."""
    out_file = tmp_path / "usage.txt"
    with open(out_file, "wb") as out:
        subprocess.run(kestrin.command([]), cwd=workdir, stdout=out,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       timeout=120)
    written = out_file.read_bytes()
    assert written.split(kestrin.line_end)[:-1] == USAGE_LINES
    assert written.endswith(b"lowercase name." + kestrin.line_end)


def test_wildcard_reaches_the_program_unexpanded(kestrin, workdir):
    """Neither the shell nor the C runtime expands *.TXT: expanded into two
    names, it would be two arguments and bring the usage text."""
    tree.make(workdir, [("file", b"A.TXT"), ("file", b"B.TXT")])

    status, out, err = kestrin.run([b"*.TXT"], cwd=workdir)

    assert (status, out, err) == (0, b"", b"")
