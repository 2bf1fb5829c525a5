"""The examples of the property test of whole runs: a directory tree of
three floors, `top`, the current directory in it, a subdirectory in that,
each holding generated entries; one argument; a locale, a file system and,
natively, a fault. Drawn by Hypothesis, made on disk by `materialize`.
"""
import functools
import os
import re
import signal
import stat
from dataclasses import dataclass, field

from hypothesis import strategies as st

from reference_rules import NATIVE_LOCALES

FLOORS = ("P", "C", "S")  # top, the current directory, its subdirectory
TOP = b"top"

# Pieces of names. Pairs are a lead byte of some double-byte page and a
# byte after it: a second byte `\`, `|`, A to Z, or one that is a second
# byte of no page (a lone lead byte).
LEADS = [0x81, 0x83, 0x87, 0x95, 0x9F, 0xA4, 0xC9, 0xE0, 0xE6, 0xFC, 0xFE]
SECONDS = [0x5C, 0x7C, 0x41, 0x5A, 0x61, 0x40, 0xA1, 0x87, 0x2E, 0x20, 0x2D]
UNICODE = ["é", "É", "ä", "Ä", "文", "表", "ア", "Σ", "σ", "Ａ", "ａ", "ß",
           "許", "¥"]
CASE_PAIRS = {"é": "É", "ä": "Ä", "Σ": "σ", "Ａ": "ａ"}
ASCII = [bytes([c]) for c in b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
         b"abcdefghijklmnopqrstuvwxyz0123456789"] + [b".", b" ", b"-", b"_"]
# Natively also controls, C1 bytes (the one-byte CSI 0x9B, NEL 0x85),
# and backslashes beside what an escape is made of.
NATIVE_ONLY = [b"?", b"*", b"\\", b"\x01", b"\t", b"\n", b"\x1b", b"\x7f",
               b"\xff", b"\x80", b"\xc3", b"\xc9", b"\xe9", b"\x85",
               b"\x9b", b"\xc2\x9b", b"\\n", b"\\0", b"\\\\", b"\\\n",
               b"\\\x01", b"\\\x9b"]

KINDS = ["file"] * 6 + ["dir", "link-file", "link-dir", "dangling",
                        "self-link", "fifo"]
NATIVE_FILE_SYSTEMS = ["tmp", "tmp", "tmpfs", "exfat"]
WINE_LOCALES = ["C.UTF-8", "C.UTF-8", "ja_JP.UTF-8", "zh_TW.UTF-8", "C"]


@dataclass
class Entry:
    kind: str
    name: bytes
    pad_to: int = 0  # a path of this length, filled up with `filler`
    filler: bytes = b"L"
    target: int = 0  # which entry a link leads to


@dataclass
class Example:
    locale: str
    file_system: str
    fault: tuple
    names: dict  # floor: its own name (P is TOP)
    pads: dict   # floor: the length of its path, where it is filled up
    entries: dict  # floor: [Entry]
    arg: tuple   # (components, final, suffix, separators)
    wine: bool = False
    made: dict = field(default_factory=dict)  # filled by materialize
    # Under the fault "protected": bit i set gives the i-th plain file made
    # in a floor to another user, whose link Linux refuses.
    foreign: int = 0


FOREIGN_USER = 65534  # nobody
# What the fault shim's other process writes in each file that it makes.
RACER_CONTENTS = b"made by another process"



@functools.lru_cache(maxsize=None)
def piece(wine):
    pair = st.builds(lambda lead, second: bytes([lead, second]),
                     st.sampled_from(LEADS), st.sampled_from(SECONDS))
    letter = st.sampled_from(UNICODE).map(lambda c: c.encode())
    choices = [st.sampled_from(ASCII), st.sampled_from(ASCII), letter]
    if not wine:
        choices += [pair, pair, st.sampled_from(NATIVE_ONLY),
                    st.sampled_from(LEADS).map(lambda b: bytes([b]))]
    return st.one_of(choices)


@functools.lru_cache(maxsize=None)
def names(wine):
    short = st.lists(piece(wine), min_size=1, max_size=6).map(b"".join)
    near_255 = st.builds(lambda stem, n: (stem * 255)[:n], short,
                         st.integers(250, 255))
    every = st.one_of(short, short, short, near_255)
    if wine:  # Wine's names are UTF-8 on disk
        every = every.map(lambda n: n.decode("utf-8", "ignore").encode())
    return every.filter(
        lambda n: n not in (b".", b"..") and b"/" not in n and b"\0" not in n
        and 0 < len(n) <= 255)


@functools.lru_cache(maxsize=None)
def short_names(wine):
    return names(wine).filter(lambda n: len(n) < 60)


def twin_of(name, rng_bits):
    """A name that differs from `name` only in case: in A to Z where it
    holds any, else in a letter beyond it."""
    out = bytearray(name)
    flipped = False
    for i, b in enumerate(out):
        if (0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A) and (rng_bits >> (i % 16)) & 1:
            out[i] ^= 0x20
            flipped = True
    if not flipped:
        text = name.decode("utf-8", "replace")
        for one, other in CASE_PAIRS.items():
            for a, b in ((one, other), (other, one)):
                if a in text:
                    return text.replace(a, b, 1).encode()
        for i, b in enumerate(out):
            if 0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A:
                out[i] ^= 0x20
                break
    return bytes(out)


# What may end a name that holds a wildcard: Windows' rules for typed text
# would drop it, so that a lookup that read the name as a pattern would
# not find the entry itself.
WILD_ENDINGS = [b" ", b".", b"..", b". ", b"  "]


def _with_wildcard(draw, base):
    at = draw(st.integers(0, len(base)))
    wild = base[:at] + draw(st.sampled_from([b"?", b"*"])) + base[at:]
    ending = draw(st.sampled_from([b""] + WILD_ENDINGS))
    return (wild[:255 - len(ending)] + ending)


def _temporary_form(draw, other):
    """A name of the temporary form that carries `other`: lowered, as a
    run makes it, or as it is, and now and then with what no path can
    hold (a backslash) or what a pattern would read (a wildcard)."""
    carried = draw(st.sampled_from([other.lower(), other]))
    spoil = draw(st.sampled_from([None, None, b"\\", b"?", b"*"]))
    if spoil is not None:
        at = draw(st.integers(0, len(carried)))
        ending = draw(st.sampled_from(WILD_ENDINGS)) if spoil != b"\\" \
            else b""
        carried = carried[:at] + spoil + carried[at:] + ending
    pid = draw(st.integers(1, 99999))
    return (b".kestrin-%d-" % pid + carried)[:255]


def _beside(draw, directory):
    """A name that the directory's own name would match, read as a
    pattern over the directory that holds it: `ab.` as `ab.*` finds `AB`,
    `AB.TXT` and `Ab.Q`."""
    stem = directory.rstrip(b". ") or directory
    stem = stem.upper() if draw(st.booleans()) else _swap_case(
        stem, draw(st.integers(0, 0xFFFF)) | 1)
    return (stem + draw(st.sampled_from([b"", b".TXT", b".Q", b".x"])))[:255]


@st.composite
def floor_entries(draw, wine, pool, beside=None):
    entries = []
    count = draw(st.integers(0, 7))
    for _ in range(count):
        how = draw(st.sampled_from(["new", "new", "pool", "twin", "lower",
                                    "temporary", "temporary", "long", "wild",
                                    "wild"] +
                                   (["beside"] * 2 + ["dotted"] * 6
                                    if beside else [])))
        base = draw(names(wine))
        if how == "wild" and not wine:  # a name that holds a wildcard
            base = _with_wildcard(draw, base)
        elif how == "wild":
            how = "new"
        if how == "beside":
            base = _beside(draw, beside)
        if how == "dotted":
            # A directory of a name that an argument's dots and blanks
            # would read as the directory's own.
            base = draw(st.sampled_from([beside + end for end in DOTTED] +
                                        [b"..."]))[-255:]
        if how == "pool" and pool:
            base = draw(st.sampled_from(pool))
        if how in ("twin", "lower", "temporary") and (pool or entries):
            other = draw(st.sampled_from(pool + [e.name for e in entries]))
            if how == "twin":
                base = twin_of(other, draw(st.integers(0, 0xFFFF)))
            elif how == "lower":
                base = other.lower() if other.isascii() else twin_of(other, 0xFFFF)
            elif wine:
                pid = draw(st.integers(1, 99999))
                base = (b".kestrin-%d-" % pid + other.lower())[:255]
            else:
                base = _temporary_form(draw, other)
        kind = "dir" if how == "dotted" else draw(st.sampled_from(KINDS))
        if wine and kind in ("fifo",) and draw(st.booleans()):
            kind = "file"
        entry = Entry(kind, base, target=draw(st.integers(0, 50)))
        if how == "long":
            entry.pad_to = 259 + draw(st.integers(-4, 3))
            entry.filler = draw(st.sampled_from(
                [b"L", b"l", b"\x83\x41"] if not wine else [b"L", b"l"]))
        if all(e.name != entry.name for e in entries):
            entries.append(entry)
        pool.append(base)
    return entries


COMPONENTS = ["dot", "dotdot", "sub", "sub", "sub-case", "sub-dot",
              "sub-dots", "missing", "sub-blank", "sub-dot-blank",
              "sub-blank-dot", "sub-three-dots", "three-dots", "sub-dot",
              "sub-dots", "sub-blank", "sub-blank", "sub-dot-blank"]
# The ends of a directory's name that a reading of the path may drop.
DOTTED = [b".", b".", b"..", b"..", b" ", b". ", b" ."]
FINALS = ["star", "star-dot-star", "question", "from-entry", "from-entry",
          "from-entry", "exact", "exact", "exact-case", "missing", "dot",
          "dot", "three-dots", "empty", "extension", "star-dot", "dot-dot",
          "dot", "dot-dot"]
SUFFIXES = [b""] * 6 + [b".", b" ", b". ", b"..", b" ."]


@st.composite
def arguments(draw):
    components = draw(st.lists(st.sampled_from(COMPONENTS), max_size=2))
    final = draw(st.sampled_from(FINALS))
    detail = (draw(st.integers(0, 1000)), draw(st.integers(0, 0xFFFF)))
    suffix = draw(st.sampled_from(SUFFIXES))
    separators = draw(st.lists(st.sampled_from([b"/", b"\\", b"//", b"/\\"]),
                               min_size=3, max_size=3))
    return components, (final, detail), suffix, separators


FAULTS = ([()] * 14 + [("refuse",), ("lost",), ("lost", "refuse"),
                       ("EIO",), ("EIO", "refuse"), ("signal",),
                       ("signal", "refuse"), ("signal",),
                       ("signal", "refuse"), ("signal", "refuse"),
                       ("signal", "refuse"), ("signal", "refuse"),
                       # A signal, and every step after it refused with
                       # EIO: the lines that say where a file ended are
                       # out before the signal takes its course.
                       ("signal", "failing"), ("signal", "failing"),
                       ("signal", "failing", "refuse"),
                       # Another run lowercases the file that a call is
                       # about to rename.
                       ("lowercase",), ("lowercase",), ("lowercase",),
                       ("lowercase", "refuse"),
                       # Links of others' files refused, as Linux's
                       # fs.protected_hardlinks refuses them, while another
                       # process makes a file at each new name right before
                       # any rename that could replace it.
                       ] + [("protected", "refuse")] * 4 +
          # A descriptor limit (RLIMIT_NOFILE of 4 or 5); a directory read
          # that fails with EIO at its k-th call, before the first match or
          # after it.
          [("descriptors",), ("readdir",)])


def _signal_name(number):
    if number >= signal.SIGRTMIN:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    try:
        return signal.Signals(number).name
    except ValueError:  # the two that glibc keeps for itself
        return f"SIGRTMIN-{signal.SIGRTMIN - number}"


# Every signal that a process can block and whose default ends it, by its
# number: a user's, a terminal's, a timer's, a limit's, a broken pipe's, a
# fault's sent by another process, the real-time range and the two below
# it that glibc keeps. One comes right before a call that makes or removes
# a name; a second run follows.
NOT_ENDING = {signal.SIGKILL, signal.SIGSTOP, signal.SIGCHLD, signal.SIGCONT,
              signal.SIGURG, signal.SIGWINCH, signal.SIGTSTP, signal.SIGTTIN,
              signal.SIGTTOU}
SIGNALS = [_signal_name(n) for n in range(1, signal.SIGRTMAX + 1)
           if n not in NOT_ENDING]
# Drawn a kind first, then a number of it, so that each kind comes as
# often as another, however many numbers it has.
FAULT_SIGNALS = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT",
                 "SIGTRAP", "SIGSYS"}
SIGNAL_KINDS = [
    [n for n in SIGNALS if n in FAULT_SIGNALS],
    [n for n in SIGNALS if n.startswith("SIGRTMIN-")],
    [n for n in SIGNALS if n.startswith("SIGRTMIN+")],
    [n for n in SIGNALS if n not in FAULT_SIGNALS and
     not n.startswith("SIGRTMIN")]]


@st.composite
def examples(draw, wine):
    pool = []
    # Wine cannot enter a current directory whose name ends in a dot or a
    # blank: it starts the program in the Windows directory instead.
    # A locale that Wine does not know maps names lossily: there its current
    # directory is ASCII, so that Wine finds it.
    locale = draw(st.sampled_from(
        WINE_LOCALES if wine else sorted(NATIVE_LOCALES)))
    cwd = short_names(wine)
    if wine:
        cwd = cwd.filter(lambda n: n[-1:] not in (b".", b" ") and (
            n.isascii() or locale in ("C.UTF-8", "ja_JP.UTF-8")))
    current = draw(cwd)
    if not wine and draw(st.integers(0, 3)) == 0:
        # A name that ends in a dot, which a pattern rule would read.
        current = (current + b".")[-60:]
    floor_names = {"P": TOP, "C": current,
                   "S": draw(short_names(wine))}
    pads = {}
    if draw(st.integers(0, 9)) == 0:  # a directory part near its bound
        pads["S"] = 254 + draw(st.integers(-2, 2))
    # The floor above a directory holds, now and then, names that the
    # directory's own name matches as a pattern.
    beside = {"P": floor_names["C"], "C": floor_names["S"]}
    entries = {floor: draw(floor_entries(wine, pool, beside.get(floor)))
               for floor in FLOORS}
    fault = () if wine else draw(st.sampled_from(FAULTS))
    if fault and fault[0] == "signal":
        kind = draw(st.sampled_from(SIGNAL_KINDS))
        fault = (draw(st.sampled_from(kind)),) + fault[1:]
    if fault and fault[0] in ["lost", "EIO", "lowercase"]:
        fault = fault + (draw(st.integers(1, 4)),)
    if fault and fault[0] in SIGNALS:
        # Two renames through a temporary name, after the calls that learn
        # the platform, come later than a first few calls.
        fault = fault + (draw(st.integers(1, 6)),)
    if fault == ("descriptors",):
        fault = fault + (draw(st.integers(4, 5)),)
    if fault == ("readdir",):
        fault = fault + (draw(st.integers(1, 6)),)
    file_system = draw(st.sampled_from(
        ["tmp", "tmp", "tmpfs", "exfat"] if wine else NATIVE_FILE_SYSTEMS))
    if fault and fault[0] in ["lowercase"] + SIGNALS and \
            "refuse" not in fault and draw(st.booleans()):
        # Two renames through a temporary name, each file between its
        # names for a while.
        file_system = "exfat"
    foreign = 0
    if "protected" in fault:
        if file_system == "exfat" or os.geteuid() != 0:
            # exFAT has no links and no owners; only root gives files away.
            fault = ("refuse",)
        else:
            foreign = draw(st.one_of(st.just(0xFF), st.integers(1, 0xFE)))
    argument = draw(arguments())
    if current.endswith(b".") and draw(st.booleans()):
        # The current directory through a dot that the argument ends in:
        # its own name must not be read as a pattern over the floor above.
        argument = draw(st.sampled_from(THROUGH_THE_CURRENT_DIRECTORY)) + \
            argument[3:]
    return Example(locale, file_system, fault, floor_names, pads, entries,
                   argument, wine, foreign=foreign)


# Arguments that name the current directory and end in a dot, as
# (components, final, suffix): `.`, `./.`, `sub/..`, `...`.
THROUGH_THE_CURRENT_DIRECTORY = [
    ([], ("dot", (0, 0)), b""), (["dot"], ("dot", (0, 0)), b""),
    (["sub"], ("dot-dot", (0, 0)), b""), ([], ("three-dots", (0, 0)), b"")]


def _filled(directory, entry_name, pad_to, filler):
    room = pad_to - len(directory) - 1
    name = entry_name
    while len(name) < room:
        name += filler
    name = name[:max(1, min(room, 255))]
    return name


def _make_entry(path, entry, number, siblings):
    kind = entry.kind
    if kind == "dir":
        os.mkdir(path)
    elif kind == "fifo":
        os.mkfifo(path)
        if not stat.S_ISFIFO(os.lstat(path).st_mode):
            os.unlink(path)  # a file system without FIFOs made a file
            return False
    elif kind.startswith("link") or kind in ("dangling", "self-link"):
        name = os.path.basename(path)
        if kind == "self-link":
            target = name
        elif kind == "dangling":
            target = b"nowhere-" + str(number).encode()
        else:
            wanted = "dir" if kind == "link-dir" else "file"
            targets = [s for s in siblings if s[0] == wanted]
            if not targets:
                return False
            # A distinct spelling of the target for each link.
            target = b"./" * (number + 1) + \
                targets[entry.target % len(targets)][1]
        os.symlink(target, path)
    else:
        # O_EXCL: on a file system that ignores case a twin is not made.
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.write(fd, b"contents of " + path)
        os.close(fd)
    return True


def materialize(example, root):
    """Makes the tree below `root`; returns floor: path, and fills
    example.made with floor: [(kind, name)] as made (some names cannot be
    made on some file systems)."""
    root = os.fsencode(root)
    paths = {"R": root, "P": os.path.join(root, TOP)}
    os.mkdir(paths["P"])
    for floor, parent in (("C", "P"), ("S", "C")):
        name = example.names[floor]
        if floor in example.pads:
            name = _filled(paths[parent], name, example.pads[floor], b"D")
        for candidate in (name, b"floor-" + floor.encode()):
            path = os.path.join(paths[parent], candidate)
            try:
                os.mkdir(path)
            except OSError:
                continue
            example.names[floor] = candidate
            paths[floor] = path
            break
    made = {"P": [("dir", example.names["C"])], "C": [("dir", example.names["S"])],
            "S": []}
    for floor in FLOORS:
        directory = paths[floor]
        # Links last, so that what they lead to is there.
        for number, entry in enumerate(sorted(
                example.entries[floor],
                key=lambda e: e.kind.startswith("link") or "link" in e.kind)):
            name = entry.name
            if entry.pad_to:
                name = _filled(directory, name, entry.pad_to, entry.filler)
            if any(name == m[1] for m in made[floor]) or (
                    entry.kind == "fifo" and example.file_system == "exfat"):
                continue  # exFAT holds no FIFO (exfat-fuse fakes one)
            try:
                ok = _make_entry(os.path.join(directory, name), entry,
                                 number, made[floor])
            except (OSError, ValueError):
                ok = False
            if ok:
                made[floor].append((entry.kind, name))
    example.made = made
    _give_away(example, paths)
    return paths


def _give_away(example, paths):
    """The plain files that the example gives to another user."""
    if not example.foreign:
        return
    for floor in FLOORS:
        plain = [name for kind, name in example.made[floor] if kind == "file"]
        for number, name in enumerate(plain):
            if (example.foreign >> (number % 8)) & 1:
                os.chown(os.path.join(paths[floor], name), FOREIGN_USER,
                         FOREIGN_USER)


def take_racers(paths, log):
    """Removes the files that the shim's other process made, each named
    in `log`; returns the names of those no longer there as it made them
    (replaced by a rename)."""
    if not os.path.exists(log):
        return []
    with open(log, "rb") as made:
        logged = [name for name in made.read().split(b"\0") if name]
    lost = []
    for name in logged:
        for floor in FLOORS:
            path = os.path.join(paths[floor], name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    if f.read() == RACER_CONTENTS:
                        os.unlink(path)
                        break
        else:
            lost.append(name)
    return lost


def argument_bytes(example):
    """The argument, its symbols read against the tree as made."""
    components, (final, (index, bits)), suffix, separators = example.arg
    sub = example.names["S"]
    parts = []
    for c in components:
        parts.append({"dot": b".", "dotdot": b"..", "sub": sub,
                      "sub-case": _swap_case(sub, bits | 1),
                      "sub-dot": sub + b".", "sub-dots": sub + b"..",
                      "missing": b"nowhere", "sub-blank": sub + b" ",
                      "sub-dot-blank": sub + b". ",
                      "sub-blank-dot": sub + b" .",
                      "sub-three-dots": sub + b"...",
                      "three-dots": b"..."}[c])
    every = [name for floor in FLOORS for kind, name in example.made[floor]]
    chosen = every[index % len(every)] if every else b"NONE.TXT"
    last = {
        "star": b"*", "star-dot-star": b"*.*", "question": b"?" * (index % 3 + 1),
        "from-entry": _pattern_from(chosen, bits),
        "exact": chosen, "exact-case": _swap_case(chosen, bits | 1),
        "missing": b"MISSING.TXT", "dot": b".", "three-dots": b"...",
        "empty": b"", "extension": b"." + chosen.rpartition(b".")[2],
        "star-dot": b"*.", "dot-dot": b"..",
    }[final]
    arg = b""
    for i, part in enumerate(parts):
        arg += part + separators[i % len(separators)]
    return arg + last + suffix


def _swap_case(name, bits):
    out = bytearray(name)
    for i, b in enumerate(out):
        if (0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A) and (bits >> (i % 16)) & 1:
            out[i] ^= 0x20
    return bytes(out)


def _pattern_from(name, bits):
    """A pattern made of a name: some of its ASCII bytes put as `?` or a
    run as `*`, its case changed here and there."""
    out = bytearray(_swap_case(name, bits >> 3))
    if not out:
        return b"*"
    at = bits % len(out)
    if out[at] < 0x80:
        out[at] = ord("?") if bits & 4 else ord("*")
    if bits & 8 and len(out) > 2:
        return bytes(out[:len(out) // 2]) + b"*"
    return bytes(out)


def signal_number(name):
    """The number of a signal of SIGNALS, SIGRTMIN+n and -n included."""
    base, sign, offset = re.match(r"(\w+?)(?:([+-])(\d+))?\Z", name).groups()
    return getattr(signal, base) + (int(offset) * (1 if sign == "+" else -1)
                                    if sign else 0)


def descriptor_limit(example):
    """The limit of open descriptors that the example's fault sets, or
    None."""
    if not example.fault or example.fault[0] != "descriptors":
        return None
    return example.fault[-1]


def signal_of(example):
    """The number of the signal that the example's fault sends, or None."""
    if not example.fault or example.fault[0] not in SIGNALS:
        return None
    return signal_number(example.fault[0])
