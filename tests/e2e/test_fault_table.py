"""Faults at every rename call of a small run: the n-th call among those
that make or remove a name (renameat2, renameat, rename, linkat, unlinkat)
fails with EIO or ENOSPC, or is made and then reported failed (a lost
reply), or SIGKILL ends the run right before it, and a second run follows.
For every n, on three platforms: a direct case change (tmpfs), the link
chain (tmpfs with the no-replace flag refused and hard links working), and
two renames through a temporary name (FAT). After every run, each file is
under its old name or its new one with its contents, or under a temporary
name that a line names; every line is true; a line names each file that is
not renamed; and the status is 0 exactly when every file bears its new
name. The faults come from a library preloaded for this test alone
(fault_shim.cc), which Wine cannot load."""
import os
import re
import shutil
import subprocess
import tempfile

import pytest

import lines
import tree
from conftest import require

FILES = [b"AAA.TXT", b"BBB.TXT", b"CCC.TXT", b"DDD.TXT"]
FAULTS = ["EIO", "ENOSPC", "lost", "kill"]
TEMPORARY = re.compile(rb"\.kestrin-[0-9]+(-.+|\.[0-9]+)\Z", re.S)
FAT_TRIALS_A_DIRECTORY = 16  # fusefat corrupts larger directories


@pytest.fixture
def shim(kestrin):
    if kestrin.is_wine or kestrin.wrapper:
        pytest.skip("faults are preloaded into the native program alone")
    path = os.environ.get("KESTRIN_FAULT_SHIM", "")
    require(os.path.exists(path), "KESTRIN_FAULT_SHIM names no built shim")
    return path


@pytest.fixture
def tmpfs_workdir():
    require(os.geteuid() == 0, "mounting tmpfs needs root")
    mount = tempfile.mkdtemp(prefix="kestrin-tmpfs-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", mount],
                   check=True)
    try:
        yield mount
    finally:
        subprocess.run(["umount", mount], check=False)
        os.rmdir(mount)


class Trials:
    """Fresh directories of the four files, on one file system."""

    def __init__(self, root, per_group):
        self.root = root
        self.per_group = per_group
        self.made = 0

    def make(self):
        group, index = divmod(self.made, self.per_group)
        self.made += 1
        directory = os.path.join(self.root, f"g{group}", f"t{index:02d}")
        tree.make(directory, [("file", name) for name in FILES])
        return directory


def run(kestrin, shim, directory, env):
    full = dict(os.environ, LD_PRELOAD=shim,
                ASAN_OPTIONS="verify_asan_link_order=0", **env)
    return kestrin.run([b"*"], cwd=directory, env=full)


def lines_allowed(old, names):
    """The lines that may, and those that must, stand for a file found under
    `names`; None where no state of a file is like that."""
    new = tree.lower_ascii(old)
    unable = lines.not_renamed(old)
    if names == [new]:
        return set(), []
    if names == [old]:
        return {unable}, [{unable}]
    if len(names) == 1 and TEMPORARY.match(names[0]):
        temporary = names[0]
        says = {lines.left_under(old, temporary),
                lines.between_names(temporary, new)}
        return says | {unable}, [says]
    if len(names) == 2:
        one, other = names
        both = {lines.under_two_names(old, one, other),
                lines.under_two_names(old, other, one)}
        if set(names) == {old, new}:  # SIGKILL between link and unlink
            both.add(unable)
        return both | {unable}, [both]
    return None


def check(directory, status, err, why):
    found = tree.snapshot(directory)
    lines = [line for line in err.split(b"\n") if line]
    allowed = set()
    every_renamed = True
    for old in FILES:
        contents = ("file", tree.contents_of(old))
        names = sorted(name for name, entry in found.items()
                       if entry == contents)
        for name in names:
            del found[name]
        state = lines_allowed(old, names)
        assert state is not None, (why, old, names, lines)
        may, must = state
        allowed |= may
        for choice in must:
            assert choice & set(lines), (why, old, names, lines)
        every_renamed = every_renamed and names == [tree.lower_ascii(old)]
    assert not found, (why, "entries that are no file's", sorted(found))
    assert set(lines) <= allowed, (why, lines)
    assert status == (0 if every_renamed else 1), (why, status, lines)


def sweep(kestrin, shim, trials, fault, env):
    directory = trials.make()
    with tempfile.NamedTemporaryFile() as count:
        status, _, err = run(kestrin, shim, directory,
                             dict(env, KESTRIN_FAULT_COUNT_FILE=count.name))
        calls = int(open(count.name, "rb").read())
    check(directory, status, err, "no fault")
    assert calls >= len(FILES)
    for at in range(1, calls + 1):
        why = f"{fault} at call {at} of {calls}"
        directory = trials.make()
        status, _, err = run(kestrin, shim, directory,
                             dict(env, KESTRIN_FAULT_AT=str(at),
                                  KESTRIN_FAULT=fault))
        if fault == "kill":
            assert status == -9, (why, status, err)
            # What it left, the second run must make good or report.
            status, _, err = run(kestrin, shim, directory, env)
            why += ", then a second run"
        check(directory, status, err, why)


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("way", ["direct", "link-chain"])
def test_tmpfs(kestrin, shim, tmpfs_workdir, way, fault):
    env = {"KESTRIN_FAULT_REFUSE_FLAG": "1"} if way == "link-chain" else {}
    sweep(kestrin, shim, Trials(tmpfs_workdir, 1000), fault, env)


@pytest.mark.parametrize("fault", FAULTS)
def test_fat_through_temporary_names(kestrin, shim, fat_workdir, fault):
    sweep(kestrin, shim, Trials(fat_workdir, FAT_TRIALS_A_DIRECTORY), fault,
          {})


def test_a_twin_that_holds_a_wildcard_leaves_one_rename_a_file(
        kestrin, shim, tmpfs_workdir):
    """`A?` beside `a?`, listed first: its rename is refused, and a search
    of its new name lists it too, by the pattern, which says nothing of the
    file system. B and C then take one rename each, not two."""
    names = [b"A?", b"a?", b"B", b"C"]
    tree.make(tmpfs_workdir, [("file", n) for n in reversed(names)])
    before = tree.snapshot(tmpfs_workdir)
    with tempfile.NamedTemporaryFile() as count:
        status, _, err = run(kestrin, shim, tmpfs_workdir,
                             {"KESTRIN_FAULT_COUNT_FILE": count.name})
        calls = int(open(count.name, "rb").read())
    assert (status, err) == (1, lines.not_renamed(b"A?") + b"\n")
    assert tree.snapshot(tmpfs_workdir) == tree.after_renames(before,
                                                              [b"B", b"C"])
    assert calls == 3  # the one refused, then one each
