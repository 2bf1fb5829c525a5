"""What the volume is, asked of the volume alone. A FUSE driver names the
source of its mount as it likes: fusefat writes the word "fusefat", which
read as a path from the current directory is a file of the user's. Such a
file, made to look like an exFAT boot sector, is never opened."""
import os
import shutil
import subprocess
import tempfile

import pytest

import tree
from conftest import require


def test_a_file_named_as_the_mount_s_source_is_never_read(kestrin,
                                                          fat_workdir):
    if kestrin.is_wine:
        pytest.skip("the stand-in's reading of the volume")
    require(shutil.which("strace"), "needs strace")
    # Twins are looked for from the second file on.
    tree.make(fat_workdir, [("file", b"A.TXT"), ("file", b"B.TXT"),
                            ("file", b"C.TXT")])
    with open(os.path.join(fat_workdir, "fusefat"), "wb") as source:
        source.write(b"\xeb\x76\x90EXFAT   " + bytes(500))
    with tempfile.NamedTemporaryFile() as trace:
        completed = subprocess.run(
            ["strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o",
             trace.name, kestrin.program, "*.TXT"],
            cwd=fat_workdir, capture_output=True, timeout=120,
            # LeakSanitizer cannot run under a tracer.
            env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        opened = open(trace.name, "rb").read()
    assert (completed.returncode, completed.stdout, completed.stderr) == (
        0, b"", b"")
    assert sorted(os.listdir(fat_workdir)) == ["a.txt", "b.txt", "c.txt",
                                               "fusefat"]
    assert b'"fusefat"' not in opened, opened.decode(errors="replace")
