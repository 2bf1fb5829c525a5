"""Faults at every rename call of a small run: the n-th call among those
that make or remove a name (renameat2, renameat, rename, linkat, unlinkat)
fails with EIO or ENOSPC, or is made and then reported failed (a lost
reply), or SIGKILL ends the run right before it, and a second run follows;
or a signal that ends a process by default (a request, a limit, a timer,
a broken pipe, a real-time one) comes right before it, which must wait
until no file is between two names. Over the first calls, lost replies and failures
of ten kinds, once or twice in a row. On four platforms: a direct case
change (tmpfs), the link chain (tmpfs with the no-replace flag refused and
hard links working), the link chain where the flag call itself is refused
with EPERM (a container's seccomp profile), and two renames through a
temporary name (FAT). After every run, each file is under its old name or
its new one with its contents, or under a temporary name that a line names;
under two names only where a line says so (or SIGKILL came between a link
and the removal of the old name); every line is true; a line names each
file that is not renamed; and the status is 0 exactly when every file bears
its new name. The faults come from a library preloaded for this test alone
(fault_shim.cc), which Wine cannot load."""
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile

import pytest

import lines
import tree
from conftest import require

FILES = [b"AAA.TXT", b"BBB.TXT", b"CCC.TXT", b"DDD.TXT"]
FAULTS = ["EIO", "ENOSPC", "lost", "kill"]
# Every signal whose default ends the process and that a process can hold:
# requests of a user or a terminal, limits, timers, a broken pipe, and the
# real-time range at its two ends.
SIGNALS = ["SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2",
           "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ", "SIGPIPE",
           "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGRTMIN", "SIGRTMIN+1",
           "SIGRTMAX",
           # the two real-time signals below SIGRTMIN that glibc keeps for
           # itself, and a fault's signals, sent by another process
           "SIGRTMIN-2", "SIGRTMIN-1", "SIGSEGV", "SIGBUS", "SIGFPE",
           "SIGILL", "SIGABRT", "SIGTRAP", "SIGSYS"]


def signal_named(name):
    """The number of a signal of SIGNALS, SIGRTMIN+n and -n included."""
    base, sign, offset = re.match(r"(\w+?)(?:([+-])(\d+))?\Z", name).groups()
    step = int(offset) if sign == "+" else -int(offset) if sign else 0
    return getattr(signal, base) + step
# What a call may answer, made or not: a device, the disk, a name found
# taken (NFS's answer to a retransmitted call), refusals that read as a
# platform's, and a server's.
ERRORS = ["EIO", "ENOSPC", "EEXIST", "EPERM", "ENOSYS", "EACCES", "ENOENT",
          "EINVAL", "EBUSY", "ESTALE"]
FIRST_CALLS = 10
PLATFORMS = {"direct": {}, "link-chain": {"KESTRIN_FAULT_REFUSE_FLAG": "1"},
             "flag-call-refused": {"KESTRIN_FAULT_REFUSE_FLAG": "EPERM"}}
TEMPORARY = re.compile(rb"\.kestrin-[0-9]+(-.+|\.[0-9]+)\Z", re.S)
# Where the link chain moves an old name to be checked before it goes: a
# directory of the run's own, and the old name in it.
ASIDE = re.compile(rb"\.kestrin-[0-9]+\.0/.+\Z", re.S)
BETWEEN_NAMES_LINE = lines.between_names
ASIDE_DIRECTORY = re.compile(rb"\.kestrin-[0-9]+\.0\Z")
# What the run's own file, linked to learn whether links are made, leaves.
ASIDE_PROBES = re.compile(rb"\.kestrin-[0-9]+\.0/(probe|link)\Z")
QUIET_RUN = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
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


def as_a_user_runs_it():
    """Every signal of the table takes its default course (a shell that
    starts the tests in the background ignores SIGINT and SIGQUIT for them,
    and Python ignores SIGPIPE), and
    SIGQUIT leaves no core file in the directory under test."""
    for name in SIGNALS:
        try:
            signal.signal(signal_named(name), signal.SIG_DFL)
        except OSError:
            pass  # glibc's own two, which no one has set
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


# The sanitizers' build would answer a fault's signal, sent, with a report
# of its own; here it takes its default course, as in a user's build.
ASAN_OPTIONS = ("verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:"
                "handle_sigfpe=0:handle_sigill=0:handle_abort=0")


def run(kestrin, shim, directory, env):
    full = dict(os.environ, LD_PRELOAD=shim, ASAN_OPTIONS=ASAN_OPTIONS,
                **env)
    return kestrin.run([b"*"], cwd=directory, env=full,
                       preexec_fn=as_a_user_runs_it)


def lines_allowed(old, names, killed):
    """The lines that may, and those that must, stand for a file found under
    `names`; None where no state of a file is like that. Where SIGKILL
    `killed` a run, it may have come between a link and the removal of the
    old name: docs/rules.md names that case."""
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
        if killed and set(names) == {old, new}:
            return both | {unable}, [both | {unable}]
        aside = [name for name in names if ASIDE.match(name)]
        if killed and aside and new in names:
            # Killed while the old name waited aside to be checked: a later
            # run reports the aside name, which the file bears beside its
            # new one.
            return {lines.between_names(aside[0])}, [{lines.between_names(
                aside[0])}]
        return both | {unable}, [both]
    return None


def check(directory, status, err, why, killed=False):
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
        state = lines_allowed(old, names, killed)
        assert state is not None, (why, old, names, lines)
        may, must = state
        allowed |= may
        for choice in must:
            assert choice & set(lines), (why, old, names, lines)
        every_renamed = every_renamed and names == [tree.lower_ascii(old)]
    if killed:
        # SIGKILL may leave the run's own directory, empty, or holding the
        # empty file that asks whether links are made, which a later run
        # tells of.
        for name, entry in sorted(found.items()):
            if ASIDE_DIRECTORY.match(name) and entry == ("dir", None):
                del found[name]
            elif ASIDE_PROBES.match(name) and entry == ("file", b""):
                del found[name]
                allowed.add(BETWEEN_NAMES_LINE(name))
                every_renamed = False
    assert not found, (why, "entries that are no file's", sorted(found))
    assert set(lines) <= allowed, (why, lines)
    assert status == (0 if every_renamed else 1), (why, status, lines)


def calls_of_a_run(kestrin, shim, trials, env):
    """How many calls a run without faults makes, which renames each file."""
    directory = trials.make()
    with tempfile.NamedTemporaryFile() as count:
        status, _, err = run(kestrin, shim, directory,
                             dict(env, KESTRIN_FAULT_COUNT_FILE=count.name))
        calls = int(open(count.name, "rb").read())
    check(directory, status, err, "no fault")
    assert status == 0 and calls >= len(FILES), (status, err, calls)
    return calls


def each_under_one_name(directory, why):
    """Every file under its old name or its new one alone, nothing else."""
    found = tree.snapshot(directory)
    for old in FILES:
        names = [name for name in (old, tree.lower_ascii(old)) if name in found]
        assert len(names) == 1, (why, old, sorted(found))
        assert found.pop(names[0]) == ("file", tree.contents_of(old)), why
    assert not found, (why, "entries that are no file's", sorted(found))


def sweep(kestrin, shim, trials, fault, env):
    calls = calls_of_a_run(kestrin, shim, trials, env)
    for at in range(1, calls + 1):
        why = f"{fault} at call {at} of {calls}"
        directory = trials.make()
        status, _, err = run(kestrin, shim, directory,
                             dict(env, KESTRIN_FAULT_AT=str(at),
                                  KESTRIN_FAULT=fault))
        if fault == "kill":
            assert status == -9, (why, status, err)
        elif fault in SIGNALS:
            # It waited while a file was between two names, then ended the
            # run with nothing to say.
            assert (status, err) == (-signal_named(fault), b""), \
                (why, status, err)
            each_under_one_name(directory, why)
        if status < 0:
            # What it left, the second run must make good or report.
            status, _, err = run(kestrin, shim, directory, env)
            why += ", then a second run"
            assert status == 0 or fault == "kill", (why, status, err)
        check(directory, status, err, why, killed=fault == "kill")


def reply_sweep(kestrin, shim, trials, env):
    """Each of the first calls fails, or is made and reported failed, with
    each error, once or twice in a row."""
    calls = calls_of_a_run(kestrin, shim, trials, env)
    for at in range(1, min(calls, FIRST_CALLS) + 1):
        for error in ERRORS:
            for fault in (error, "lost-" + error):
                for times in (1, 2):
                    why = f"{fault} at call {at} of {calls}, {times} in a row"
                    directory = trials.make()
                    status, _, err = run(
                        kestrin, shim, directory,
                        dict(env, KESTRIN_FAULT_AT=str(at),
                             KESTRIN_FAULT=fault,
                             KESTRIN_FAULT_TIMES=str(times)))
                    check(directory, status, err, why)
                    shutil.rmtree(directory)  # tmpfs holds a few MiB


@pytest.mark.parametrize("fault", FAULTS + SIGNALS)
@pytest.mark.parametrize("way", sorted(PLATFORMS))
def test_tmpfs(kestrin, shim, tmpfs_workdir, way, fault):
    sweep(kestrin, shim, Trials(tmpfs_workdir, 1000), fault, PLATFORMS[way])


@pytest.mark.parametrize("way", sorted(PLATFORMS))
def test_tmpfs_replies(kestrin, shim, tmpfs_workdir, way):
    reply_sweep(kestrin, shim, Trials(tmpfs_workdir, 1000), PLATFORMS[way])


@pytest.mark.parametrize("fault", FAULTS + SIGNALS)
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


@pytest.mark.parametrize("lang", ["C.UTF-8", "xx_XX.UNKNOWN"])
def test_a_name_typed_in_another_case_is_not_taken_for_the_stored_one(
        kestrin, shim, exfat_workdir, lang):
    """On exFAT `Aé` finds the file `aé`. The search delivers the name that
    the entry bears, which needs nothing, whether or not the locale's page
    folds the bytes as the file system does: no rename is made."""
    tree.make(exfat_workdir, [("file", "aé".encode())])
    before = tree.snapshot(exfat_workdir)
    env = dict(os.environ, LD_PRELOAD=shim, LANG=lang,
               ASAN_OPTIONS="verify_asan_link_order=0")
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    with tempfile.NamedTemporaryFile() as count:
        env["KESTRIN_FAULT_COUNT_FILE"] = count.name
        status, out, err = kestrin.run(["Aé".encode()], cwd=exfat_workdir,
                                       env=env)
        calls = int(open(count.name, "rb").read() or b"0")
    assert (status, out, err) == (0, b"", b"")
    assert tree.snapshot(exfat_workdir) == before
    assert calls == 0


@pytest.mark.parametrize("way", ["link-chain", "flag-call-refused"])
def test_a_file_moved_onto_the_old_name_after_the_link_keeps_it(
        kestrin, shim, tmpfs_workdir, way):
    """Right after a link gives each file in turn its new name, another
    process moves a file of its own onto the old name, as a real rename
    would have let it do a moment later. The removal of the old name must
    not take that file's only name: it keeps the old name, the file that
    was renamed keeps its new one, and a line is true of what bears the old
    name."""
    trials = Trials(tmpfs_workdir, 1000)
    for link in range(1, len(FILES) + 1):
        why = f"a file moved onto the old name after link {link}"
        directory = trials.make()
        status, _, err = run(kestrin, shim, directory,
                             dict(PLATFORMS[way],
                                  KESTRIN_INTRUDE_AFTER_LINK=str(link)))
        found = tree.snapshot(directory)
        intruder = [name for name, entry in found.items()
                    if entry == ("file", b"intruder")]
        assert len(intruder) == 1 and intruder[0] in FILES, \
            (why, sorted(found))
        del found[intruder[0]]
        assert found == {tree.lower_ascii(old): ("file", tree.contents_of(old))
                         for old in FILES}, (why, sorted(found))
        said = [line for line in err.split(b"\n") if line]
        assert set(said) <= {lines.not_renamed(intruder[0])}, (why, said)
        assert status == (1 if said else 0), (why, status, said)


@pytest.mark.parametrize("way", sorted(PLATFORMS))
def test_a_directory_that_appears_under_the_typed_name_changes_nothing(
        kestrin, shim, tmpfs_workdir, way):
    """`d../*` reads as `d.` and then as `d`, once, when the search begins.
    A directory `d.` made by another process during the run draws no
    rename into it and makes no line false: each rename of an entry goes
    through the directory that the search holds open."""
    for at in range(1, 4):
        root = os.path.join(tmpfs_workdir, f"{way}-{at}")
        tree.make(os.path.join(root, "d"), [("file", name) for name in FILES])
        env = dict(PLATFORMS[way], KESTRIN_FAULT_AT=str(at),
                   KESTRIN_FAULT="mkdir",
                   KESTRIN_FAULT_PATH=os.path.join(root, "d."))
        full = dict(os.environ, LD_PRELOAD=shim,
                    ASAN_OPTIONS="verify_asan_link_order=0", **env)
        status, out, err = kestrin.run([b"d../*"], cwd=root, env=full)
        why = f"d. made at call {at}"
        assert (status, out, err) == (0, b"", b""), why
        assert os.listdir(os.path.join(root, "d.")) == [], why
        check(os.path.join(root, "d"), status, err, why)


def with_descriptors(limit):
    def preexec():
        as_a_user_runs_it()
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    return preexec


@pytest.mark.parametrize("way", sorted(PLATFORMS))
def test_few_descriptors_leave_every_line_true(kestrin, shim, tmpfs_workdir,
                                               way):
    """With four descriptors the scan holds the fourth, and no lookup of an
    entry needs one of its own (the link chain holds a fifth, the directory
    of its own); an openat that fails, wherever it comes,
    leaves every line true."""
    trials = Trials(tmpfs_workdir, 1000)
    directory = trials.make()
    full = dict(os.environ, LD_PRELOAD=shim,
                ASAN_OPTIONS="verify_asan_link_order=0", **PLATFORMS[way])
    # The link chain holds one more: the directory of its own where an old
    # name waits to be checked.
    status, _, err = kestrin.run([b"*"], cwd=directory, env=full,
                                 preexec_fn=with_descriptors(
                                     4 if way == "direct" else 5))
    check(directory, status, err, "four descriptors")
    assert (status, err) == (0, b""), "four descriptors"
    for at in range(1, 5):
        directory = trials.make()
        status, _, err = run(kestrin, shim, directory,
                             dict(PLATFORMS[way], KESTRIN_FAULT_CALLS="openat",
                                  KESTRIN_FAULT_AT=str(at),
                                  KESTRIN_FAULT="EIO"))
        check(directory, status, err, f"EIO at openat {at}")


def test_few_descriptors_on_fat(kestrin, shim, fat_workdir):
    trials = Trials(fat_workdir, FAT_TRIALS_A_DIRECTORY)
    for at in range(1, 5):
        directory = trials.make()
        status, _, err = run(kestrin, shim, directory,
                             dict(KESTRIN_FAULT_CALLS="openat",
                                  KESTRIN_FAULT_AT=str(at),
                                  KESTRIN_FAULT="EIO"))
        check(directory, status, err, f"EIO at openat {at}")


def test_a_temporary_name_is_told_where_no_lookup_can_be_made(
        kestrin, exfat_workdir):
    """With four descriptors the scan holds the fourth. On exFAT a lookup
    of an exact name reads the directory (for the name as it is held),
    which needs a fifth: a file under a temporary name that no lookup could
    show gone is told all the same, beside the file that could not be
    renamed."""
    if kestrin.is_wine or kestrin.wrapper:
        pytest.skip("Wine and valgrind need descriptors of their own")
    tree.make(exfat_workdir, [("file", b"A"), ("file", b".kestrin-1-a")])
    before = tree.snapshot(exfat_workdir)
    status, out, err = kestrin.run([b"*"], cwd=exfat_workdir,
                                   preexec_fn=with_descriptors(4))
    assert (status, out) == (1, b"")
    assert sorted(err.splitlines()) == sorted(
        [lines.between_names(b".kestrin-1-a", b"a"), lines.not_renamed(b"A")])
    assert tree.snapshot(exfat_workdir) == before


def test_a_read_that_breaks_off_before_the_first_match_is_told(
        kestrin, shim, tmpfs_workdir):
    """Wherever the directory read fails, before `Z.TXT` is read or after,
    the search is told as broken off, with status 1: 255 would say that
    nothing matches."""
    names = [b"A.TXT", b"B.TXT", b"Z.TXT"]
    for at in range(1, len(names) + 4):
        directory = os.path.join(tmpfs_workdir, f"read-{at}")
        tree.make(directory, [("file", name) for name in names])
        before = tree.snapshot(directory)
        status, out, err = kestrin.run([b"Z*"], cwd=directory, env=dict(
            os.environ, LD_PRELOAD=shim,
            ASAN_OPTIONS="verify_asan_link_order=0",
            KESTRIN_FAULT_CALLS="readdir", KESTRIN_FAULT_AT=str(at),
            KESTRIN_FAULT="EIO"))
        why = f"EIO at readdir {at}"
        broke_off = (1, b"", lines.scan_broke_off(os.fsencode(directory) +
                                                  b"/") + b"\n")
        after = tree.snapshot(directory)
        if after == before:
            assert (status, out, err) == broke_off, why
        else:
            # Z.TXT was read and renamed; the read that failed may be a
            # lookup's, which tells nothing of the scan.
            assert after == tree.after_renames(before, [b"Z.TXT"]), why
            assert (status, out, err) in (broke_off, (0, b"", b"")), why


def race_log_names(log):
    if not os.path.exists(log):
        return []
    with open(log, "rb") as made:
        return [name for name in made.read().split(b"\0") if name]


# How Linux comes to refuse one file's link with EPERM, as a file system
# without links refuses every one: the file is another user's, whom
# fs.protected_hardlinks keeps from linking it (the shim, as root is spared
# it), or it is the user's own, immutable or append-only.
LINK_REFUSALS = {"protected": {"KESTRIN_FAULT_PROTECTED_LINKS": "1"},
                 "immutable": {}, "append-only": {}}


def refuse_links_to(path, cause):
    if cause == "protected":
        os.chown(path, 65534, 65534)
    else:
        flag = "+i" if cause == "immutable" else "+a"
        made = subprocess.run(["chattr", flag, path], **QUIET_RUN)
        require(made.returncode == 0, f"chattr {flag} is refused here")


def unrefuse_links_to(path, cause):
    if cause != "protected":
        subprocess.run(["chattr", "-i", "-a", path], **QUIET_RUN)


@pytest.mark.parametrize("cause", sorted(LINK_REFUSALS))
@pytest.mark.parametrize("way", ["link-chain", "flag-call-refused"])
def test_a_link_refused_for_one_file_leaves_the_next_unreplaceable(
        kestrin, shim, tmpfs_workdir, way, cause):
    """Where the no-replace flag is refused, a rename is a link and a
    removal. Linux refuses the link of the file listed first, whoever owns
    it; another process makes a file at each new name right before any
    rename that could replace it. That file alone keeps its name, with its
    line; every other goes by a link, and no file of the other process is
    lost."""
    directory = Trials(tmpfs_workdir, 1000).make()
    first = os.listdir(os.fsencode(directory))[0]
    first_path = os.path.join(os.fsencode(directory), first)
    refuse_links_to(first_path, cause)
    log = directory + ".race"
    try:
        status, _, err = run(kestrin, shim, directory,
                             dict(PLATFORMS[way], **LINK_REFUSALS[cause],
                                  KESTRIN_FAULT_RACE=log))
    finally:
        unrefuse_links_to(first_path, cause)
    for name in race_log_names(log):
        path = os.path.join(os.fsencode(directory), name)
        with open(path, "rb") as made:
            assert made.read() == b"made by another process", \
                ("replaced", name, err)
        os.unlink(path)
    check(directory, status, err, "one file's link refused")
    assert (status, err) == (1, lines.not_renamed(first) + b"\n")


@pytest.mark.parametrize("flag", ["flag-call-missing", "flag-unsupported"])
def test_without_the_flag_or_links_a_taken_name_stays(kestrin, shim,
                                                      tmpfs_workdir, flag):
    """Kinds of tests/fault_kinds.h, which the POSIX tests' injector puts in
    too: a kernel or file system without the no-replace flag and a volume
    without links. The new name is checked before the rename, so a taken
    one keeps its file, and the file that wanted it keeps its name."""
    tree.make(tmpfs_workdir, [("file", b"README.TXT"), ("file", b"readme.txt"),
                              ("file", b"A.TXT")])
    before = tree.snapshot(tmpfs_workdir)
    with tempfile.NamedTemporaryFile() as count:
        status, _, err = run(kestrin, shim, tmpfs_workdir,
                             {"KESTRIN_FAULT_KINDS": flag + ",links-refused",
                              "KESTRIN_FAULT_COUNT_FILE": count.name})
        calls = int(open(count.name, "rb").read())
    assert (status, err) == (1, lines.not_renamed(b"README.TXT") + b"\n")
    assert tree.snapshot(tmpfs_workdir) == tree.after_renames(before,
                                                              [b"A.TXT"])
    # The kinds were put in: the no-replace flag takes one call a file.
    assert calls > 2, calls
