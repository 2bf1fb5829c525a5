"""Under UTF-8 the C1 controls (U+0080 to U+009F, C2 80 to C2 9F) drive a
terminal as the bytes below 0x20 do: a line shows them escaped. Under a
single-byte locale, or none, each byte 0x80 to 0x9F is a C1 control: the
native build shows it escaped, and the C2 before it as it is."""
import os

import pytest

import lines
import tree

CSI = b"X\xc2\x9b2JY.TXT"  # U+009B, the control sequence introducer

ROWS = [("utf-8", "C.UTF-8", b"X\\302\\2332JY.TXT"),
        ("single-byte", "C", b"X\xc2\\2332JY.TXT")]


@pytest.mark.parametrize("row", ROWS, ids=[r[0] for r in ROWS])
def test_c1_controls_are_escaped_under_utf8(kestrin, workdir, row):
    _, lang, shown = row
    if kestrin.is_wine:
        pytest.skip("Wine's code page 1252 cannot carry U+009B: it shows ?")
    tree.make(workdir, [("file", CSI), ("twin", tree.lower_ascii(CSI))])
    before = tree.snapshot(workdir)
    env = dict(os.environ, LANG=lang, LC_ALL="", LC_CTYPE="")

    status, out, err = kestrin.run([b"*.TXT"], cwd=workdir, env=env)

    assert (status, out, err) == (1, b"", lines.not_renamed(shown) + b"\n")
    assert tree.snapshot(workdir) == before
