"""A property test of whole runs: Hypothesis makes a directory tree, a
locale, a file system and (natively) now and then a fault, and runs the
program once on one argument drawn from the grammar of docs/rules.md.
Every run is checked against the promises (whole_run_checks.py), not a
stored answer. Under Wine the same kind of example runs natively too, on a
copy of the tree, and each difference between the two outcomes must fall
under a mark of docs/win32.md (whole_run_marks.py).

The budget: KESTRIN_PROPERTY_EXAMPLES examples (a default for each build),
or fewer where KESTRIN_PROPERTY_SECONDS runs out first; the seed is
Hypothesis' own --hypothesis-seed. A failing example prints shrunk, with
the blob that replays it. Known faults of today's program pass, each by
its predicate (KNOWN_FAULTS); KESTRIN_PROPERTY_KNOWN_FAULTS=off lets none,
KESTRIN_PROPERTY_UNMARK=name,... lets those named no longer pass, and
KESTRIN_PROPERTY_SHRINK=off reports a failing example unshrunk.
KESTRIN_PROPERTY_CENSUS=path fails no example: each broken promise is
written to `path`, a line each, after the number of the example that broke
it and before the example, so that a run over a faulty build tells how soon
each fault is found.
"""
import collections
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import replace
from types import SimpleNamespace

import pytest
from hypothesis import HealthCheck, Phase, given, settings

import reference_rules as rules
import tree
import whole_run_checks as checks
import whole_run_examples as examples
import whole_run_marks as marks
import whole_run_model as model
from conftest import require

DEFAULT_EXAMPLES = {False: 2000, True: 300}
WINE_CODECS = {"ja_JP.UTF-8": ("cp932", 932)}
TOLERATED = collections.Counter()
SKIPPED = collections.Counter()


def budget(wine):
    return int(os.environ.get("KESTRIN_PROPERTY_EXAMPLES",
                              DEFAULT_EXAMPLES[wine]))


DEADLINE = time.monotonic() + float(os.environ.get(
    "KESTRIN_PROPERTY_SECONDS", "1e9"))


def _quiet(*command):
    return subprocess.run(list(command), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


@pytest.fixture(scope="module")
def file_systems():
    """The test's own temporary directory; tmpfs and exFAT on a loop
    device where this machine allows (as root), each mounted once."""
    bases = {"tmp": tempfile.mkdtemp(prefix="kestrin-runs-")}
    undo = [lambda: shutil.rmtree(bases["tmp"], ignore_errors=True)]
    why = {}
    if os.geteuid() != 0:
        why["tmpfs"] = why["exfat"] = "mounting needs root"
    else:
        mount = tempfile.mkdtemp(prefix="kestrin-runs-tmpfs-")
        if _quiet("mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs",
                  mount).returncode == 0:
            bases["tmpfs"] = mount
            undo.append(lambda: (_quiet("umount", mount), os.rmdir(mount)))
        else:
            why["tmpfs"] = "tmpfs cannot be mounted here"
        exfat, reason = _mount_exfat(undo)
        if exfat:
            bases["exfat"] = exfat
        else:
            why["exfat"] = reason
    yield bases, why
    for step in reversed(undo):
        step()


def _mount_exfat(undo):
    tools = [shutil.which(t) or "/usr/sbin/" + t
             for t in ("mkfs.exfat", "mount.exfat-fuse", "losetup")]
    if not all(os.path.exists(t) for t in tools) or not os.path.exists(
            "/dev/fuse"):
        return None, "needs exfatprogs, exfat-fuse, losetup and /dev/fuse"
    base = tempfile.mkdtemp(prefix="kestrin-runs-exfat-")
    undo.append(lambda: shutil.rmtree(base, ignore_errors=True))
    image, mount = os.path.join(base, "exfat.img"), os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(64 * 1024 * 1024)
    if _quiet(tools[0], image).returncode != 0:
        return None, "mkfs.exfat failed"
    loop = subprocess.run([tools[2], "-f", "--show", image],
                          capture_output=True, text=True)
    if loop.returncode != 0:
        return None, "no loop device: " + loop.stderr.strip()
    device = loop.stdout.strip()
    undo.append(lambda: _quiet(tools[2], "-d", device))
    if _quiet(tools[1], device, mount).returncode != 0:
        return None, "mount.exfat-fuse failed"
    unmount = shutil.which("fusermount") or shutil.which("fusermount3")
    undo.append(lambda: _quiet(unmount, "-u", mount))
    return mount, None


def test_file_systems_of_the_examples(file_systems):
    """Says which file systems the examples could not use, and why."""
    _, why = file_systems
    for name, reason in why.items():
        require(False, f"examples on {name} ran on the temporary "
                       f"directory instead: {reason}")


@pytest.mark.parametrize("written, name, other", [
    # Johab reads 0x95 0x87 in two ways; the lone 0xA8 before a digit and
    # the lone 0x83 at the end are shown as octal all the same.
    (b"\x81m\xe8\xa1\\2500\x95\x87\\203", b"\x81m\xe8\xa1\xa80\x95\x87\x83",
     b"\x81m\xe8\xa1\xa80\x95\x87\x84"),
    (b"\xc3Yx\xc91\\201", b"\xc3Yx\xc91\x81", b"\xc3Yx\xc91\x82"),
    (b"a\\n\x95\x87", b"a\n\x95\x87", b"a\r\x95\x87"),
])
def test_a_line_reads_back_to_its_one_name(written, name, other):
    """Where the page reads a name in two ways, an escape still stands for
    its own byte alone."""
    names = checks.Names(None, 1361)
    assert names.names(written, name)
    assert not names.names(written, other)


class AnyCaseOf:
    """The new names of a name that the page reads in more than one way:
    any that differs from it only in the case of A to Z."""

    def __init__(self, name):
        self.name = name

    def __contains__(self, other):
        return other != self.name and \
            tree.lower_ascii(other) == tree.lower_ascii(self.name)


class Program:
    """One build, with what its runs need: the environment for a locale,
    how its lines write names, and the code page that names reach."""

    def __init__(self, kestrin, wine, shim=None):
        self.kestrin, self.wine, self.shim = kestrin, wine, shim

    def environment(self, example, count_file):
        env = {k: v for k, v in os.environ.items()
               if k not in ("LC_ALL", "LC_CTYPE", "LANG")}
        if self.wine:
            env["KESTRIN_WINE_LANG"] = example.locale
            return env
        if example.locale:
            env["LANG"] = example.locale
        if self.shim:
            # A fault's signal, sent, takes its default course in the
            # sanitizers' build too, as in a user's.
            env.update(LD_PRELOAD=self.shim,
                       ASAN_OPTIONS="verify_asan_link_order=0:handle_segv=0:"
                       "handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                       "handle_abort=0",
                       KESTRIN_FAULT_COUNT_FILE=count_file)
            if "refuse" in example.fault:
                env["KESTRIN_FAULT_REFUSE_FLAG"] = "1"
                if example.file_system != "exfat" and \
                        example.fault[0] not in ["lowercase"] + \
                        examples.SIGNALS:
                    # Another process that makes a file where the link
                    # chain's aside name was, and moves one onto it right
                    # before its removal. exFAT has no links, and a
                    # checked rename there can replace (docs/rules.md);
                    # a signal or a racer of its own is another example's.
                    env["KESTRIN_FAULT_RACE"] = count_file + ".race"
            if "failing" in example.fault:
                env["KESTRIN_FAULT_THEN"] = "EIO"
            if "protected" in example.fault:
                env.update(KESTRIN_FAULT_PROTECTED_LINKS="1",
                           KESTRIN_FAULT_RACE=count_file + ".race")
            if example.fault[:1] == ("readdir",):
                env.update(KESTRIN_FAULT="EIO", KESTRIN_FAULT_CALLS="readdir",
                           KESTRIN_FAULT_AT=str(example.fault[-1]))
            if example.fault and example.fault[0] in [
                    "lost", "EIO", "lowercase"] + examples.SIGNALS:
                env.update(KESTRIN_FAULT=example.fault[0],
                           KESTRIN_FAULT_AT=str(example.fault[-1]))
                if example.fault[0] == "lowercase":
                    # Each file, from there on, right before its first
                    # rename.
                    env["KESTRIN_FAULT_TIMES"] = "1000"
        return env

    def page(self, example):
        if self.wine:
            return 65001  # the model reads the UTF-8 names on disk
        return rules.NATIVE_LOCALES.get(example.locale, 65001 if "UTF"
                                        in example.locale.upper() else 1252)

    def codec(self, example):
        return WINE_CODECS.get(example.locale, ("cp1252", 1252))

    def lower(self, example):
        if not self.wine:
            page = self.page(example)

            def native(name):
                folded = rules.fold(page, name)
                return {folded} if folded is not None else AnyCaseOf(name)
            return native
        codec, page = self.codec(example)

        def wine(name):
            try:
                ansi = name.decode("utf-8").encode(codec)
                return {rules.fold(page, ansi).decode(codec).encode()}
            except (UnicodeError, AttributeError):
                return set()
        return wine

    def needs(self, example):
        if not self.wine:
            page = self.page(example)
            return lambda name: rules.fold(page, name) not in (None, name)
        codec, page = self.codec(example)

        def wine(name):
            ansi = name.decode("utf-8", "replace").encode(codec, "replace")
            return rules.fold(page, ansi) not in (None, ansi)
        return wine


def signals_by_default():
    """The signals that a fault may send take their default course (Python
    ignores SIGPIPE, and a shell that starts the tests in the background
    may ignore others); no core file is left."""
    for name in examples.SIGNALS:
        try:
            signal.signal(examples.signal_number(name), signal.SIG_DFL)
        except OSError:
            pass  # glibc's own two, which no one has set
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def with_descriptors(limit):
    """A run that may hold `limit` descriptors open at once, the three
    standard streams among them."""
    def preexec():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    return preexec


def setup_of(example):
    """What the run's process sets up before the program starts."""
    if examples.signal_of(example):
        return signals_by_default
    limit = examples.descriptor_limit(example)
    return with_descriptors(limit) if limit else None


def run_once(program, example, base):
    """Makes the example's tree in a fresh directory below `base`, runs
    the program once and checks the run. Returns the run's outcome."""
    root = tempfile.mkdtemp(prefix="kp-", dir=base)
    try:
        paths = examples.materialize(example, root)
        example.argument = examples.argument_bytes(example)
        page = program.page(example)
        codec = program.codec(example)[0] if program.wine else None
        search = model.named_search(example, page, paths, program.wine,
                                    codec)
        matched = {}
        if search is not None and search.kind in ("pattern", "exact"):
            matched = model.match_entries(example, search, page, program.wine)
        count_file = root + ".calls"
        before = checks.snapshot(paths)
        signal_number = examples.signal_of(example)
        status, out, err = program.kestrin.run(
            [example.argument], cwd=paths["C"],
            env=program.environment(example, count_file),
            preexec_fn=setup_of(example))
        ended = signal_number is not None and status == -signal_number
        if ended:
            # It waited while a file was between two names; a run without
            # the fault then finishes the work, and the two are checked as
            # one. What it wrote before the signal came is checked against
            # the tree that it left.
            left = (out, err)
            ended_after = checks.snapshot(paths)[0]
            status, out, err = program.kestrin.run(
                [example.argument], cwd=paths["C"],
                env=program.environment(replace(example, fault=()),
                                        count_file))
        racers_lost = examples.take_racers(paths, count_file + ".race")
        after = checks.snapshot(paths)
        calls = None
        if (program.shim and not example.fault and example.file_system
                != "exfat" and os.path.exists(count_file)):
            calls = int(open(count_file, "rb").read())
        reads_failed = False
        if program.shim and example.fault[:1] == ("readdir",) and \
                os.path.exists(count_file):
            # The shim counts the directory reads: the fault was given
            # where the run made at least that many.
            reads_failed = int(open(count_file, "rb").read()) >= \
                example.fault[-1]
        relative = {f: os.path.relpath(paths[f], paths["R"])
                    for f in examples.FLOORS}
        run = SimpleNamespace(
            example=example, search=search, matched=matched, page=page,
            before=before, after=after, status=status, out=out, err=err,
            line_end=program.kestrin.line_end,
            names=checks.Names(codec, None if program.wine else page,
                               program.codec(example)[1] if program.wine
                               else None),
            calls=calls, reads_failed=reads_failed, relative=relative,
            paths=paths, codec=codec, racers_lost=racers_lost,
            lower=program.lower(example), needs=program.needs(example))
        error = None
        try:
            if ended:
                checks.expect(left[0] == b"", "a run ended by",
                              example.fault[0], "wrote on standard output:",
                              left[0])
                checks.check_ended_run(run, left[1], ended_after)
            outcome = checks.check_run(run)
        except checks.Broken as broken:
            error, outcome = broken, None
        return run, outcome, error
    finally:
        for parent, dirs, _ in os.walk(root):
            for d in dirs:
                os.chmod(os.path.join(parent, d), 0o755)
        shutil.rmtree(root, ignore_errors=True)
        for left in (root + ".calls", root + ".calls.race"):
            if os.path.exists(left):
                os.unlink(left)


def compare(wine_run, wine_outcome, native_run, native_outcome):
    """Every difference falls under a mark, and each mark holds."""
    ctx = wine_run
    explained = False
    for key in sorted(set(native_outcome) | set(wine_outcome)):
        native = native_outcome.get(key)
        wine = wine_outcome.get(key)
        applying = [m for m in marks.MARKS if native and m.applies(ctx, key,
                                                                   native)]
        for mark in applying:
            if mark.wine is not None:
                checks.expect(wine in mark.wine(native), "the mark",
                              mark.name, "no longer holds for", key, native,
                              wine)
        if native != wine:
            checks.expect(applying, "a difference that no mark explains:",
                          key, "native", native, "Wine", wine)
            explained = True
    if native_run.status != wine_run.status:
        whole = [m for m in marks.MARKS if m.applies(ctx, ("C", b"."),
                                                     ("kept", False))
                 and m.name in ("code-page-cannot-carry", "wine-wildcards",
                                "directory-in-another-case",
                                "win32-paths-two-bytes-longer")]
        checks.expect(explained or whole, "status", native_run.status,
                      "natively,", wine_run.status, "under Wine")


def settle(error, ctx, wine, what):
    """Raises `error` unless a known fault explains its example."""
    if error is None:
        return
    known = marks.known_faults_for(ctx, wine)
    if not known:
        listed = [k.name for k in marks.KNOWN_FAULTS
                  if k.wine in (None, wine) and k.applies(ctx)]
        raise AssertionError(f"{what}: {error}" + (
            f" (known faults whose predicate holds here: {', '.join(listed)})"
            if listed else ""))
    for fault in known:
        TOLERATED[fault.name] += 1


@pytest.fixture(scope="module")
def report():
    yield
    where = os.environ.get("KESTRIN_PROPERTY_REPORT")
    if where:
        with open(where, "a") as out:
            out.write("broken promises let pass as known faults:\n")
            for name, count in sorted(TOLERATED.items()):
                out.write(f"  {name}: {count} examples\n")


def property_settings(wine):
    # KESTRIN_PROPERTY_SHRINK=off reports the first failing example as it
    # was drawn: to measure how soon a fault is found.
    phases = [p for p in Phase if p != Phase.shrink or os.environ.get(
        "KESTRIN_PROPERTY_SHRINK", "") != "off"]
    return settings(max_examples=budget(wine), deadline=None, database=None,
                    print_blob=True, phases=phases,
                    suppress_health_check=list(HealthCheck))


@pytest.fixture(scope="module")
def programs(kestrin):
    if kestrin.wrapper:
        pytest.skip("whole runs are many; valgrind runs the table instead")
    shim = os.environ.get("KESTRIN_FAULT_SHIM", "")
    native = Program(kestrin, False, shim if os.path.exists(shim) else None)
    if not kestrin.is_wine:
        return native, None
    from conftest import Kestrin
    other = os.environ.get("KESTRIN_NATIVE_PROGRAM", "")
    twin = Program(Kestrin(other, "") if os.path.exists(other) else None,
                   False)
    return Program(kestrin, True), twin


def _base(file_systems, example):
    bases, _ = file_systems
    name = example.file_system if example.file_system in bases else "tmp"
    return bases[name]


def test_whole_runs(kestrin, programs, file_systems, report):
    wine = kestrin.is_wine
    first, native_twin = programs

    census = os.environ.get("KESTRIN_PROPERTY_CENSUS")
    drawn = [0]

    @property_settings(wine)
    @given(examples.examples(wine))
    def whole_run(example):
        if time.monotonic() > DEADLINE:
            return
        drawn[0] += 1
        if not census:
            check_example(example)
            return
        try:
            check_example(example)
        except AssertionError as broken:
            with open(census, "a") as out:
                out.write(f"{drawn[0]}\t{' '.join(str(broken).split())}"
                          f"\t{example!r}\n")

    def check_example(example):
        base = _base(file_systems, example)
        run, outcome, error = run_once(first, example, base)
        settle(error, run, wine, "Wine" if wine else "native")
        if not wine or native_twin.kestrin is None or error:
            return
        again = examples.Example(example.locale, example.file_system, (),
                                 dict(example.names), dict(example.pads),
                                 example.entries, example.arg, False)
        again.names = dict(run.example.names)
        native_run, native_outcome, native_error = run_once(
            native_twin, again, base)
        settle(native_error, run, True, "native, beside Wine")
        if native_error is None:
            try:
                compare(run, outcome, native_run, native_outcome)
            except checks.Broken as broken:
                settle(broken, run, True, "Wine against native")

    whole_run()
    if wine and native_twin.kestrin is None:
        require(False, "KESTRIN_NATIVE_PROGRAM names no native build: the "
                       "Wine runs were not compared")
