"""A run reads its directory once where the file system keeps case, as the
floor does: the first rename tells how case is taken, and no lookup of a
name that no entry bears reads the directory again. Counted natively by
the fault table's preloaded library (fault_shim.cc), which counts the
calls of readdir."""
import tempfile

import pytest

import tree
from test_fault_table import PLATFORMS, run, shim, tmpfs_workdir  # noqa: F401

NAMES = [b"AAA.TXT", b"Bb.Txt", b"ccc.txt", b".Hidden.TXT", b"NOTE 1"]


@pytest.mark.parametrize("way", sorted(PLATFORMS))
def test_a_run_reads_its_directory_once_where_case_is_kept(
        kestrin, shim, tmpfs_workdir, way):
    tree.make(tmpfs_workdir, [("file", name) for name in NAMES])
    before = tree.snapshot(tmpfs_workdir)
    with tempfile.NamedTemporaryFile() as count:
        status, out, err = run(kestrin, shim, tmpfs_workdir, dict(
            PLATFORMS[way], KESTRIN_FAULT_CALLS="readdir",
            KESTRIN_FAULT_COUNT_FILE=count.name))
        reads = int(open(count.name, "rb").read())
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(tmpfs_workdir) == tree.after_renames(
        before, [b"AAA.TXT", b"Bb.Txt", b"NOTE 1"])
    # Each entry, "." and ".." among them, and the end: one pass.
    assert reads == len(NAMES) + 3
