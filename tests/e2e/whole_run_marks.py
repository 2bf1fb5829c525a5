"""Where the two builds may differ, and the faults that are known and being
mended: each a predicate over one example.

MARKS: the differences that the README states between the native build and
kestrin.exe under Wine. Each says for which entry it holds and what the
Win32 build does there, so that a mark that no longer holds fails too.

KNOWN_FAULTS: faults of today's program, each being mended on its own
branch. A run that breaks a promise is let pass only where one of these
predicates holds for its example; remove a name from the list once its
mend is in, and the test shows whether the promise now holds.
"""
import os
from dataclasses import dataclass

import reference_rules as rules
import tree
from whole_run_examples import FLOORS


def _names(example, floor):
    return [name for _, name in example.made.get(floor, [])]


def _searched(ctx):
    search = ctx.search
    return search.floor if search and search.kind in ("pattern",
                                                      "exact") else None


def _kind(example, floor, name):
    return next((k for k, n in example.made[floor] if n == name), "dir")


def _every_name(example):
    return [n for f in FLOORS for n in _names(example, f)] + \
        [example.names["C"], example.names["S"]]


def _carried(codec, text):
    try:
        text.decode("utf-8").encode(codec)
        return True
    except (UnicodeDecodeError, UnicodeEncodeError):
        return False


@dataclass
class Mark:
    name: str
    readme: str  # the README's words for it
    applies: object  # (ctx, (floor, name), native outcome) -> bool
    wine: object = None  # native outcome -> Wine's outcomes; None: any


def _ends_in_dot_or_blank(ctx, key, native):
    return key[1][-1:] in (b".", b" ") and native == ("lowered", False)


def _cannot_carry(ctx, key, native):
    return (not _carried(ctx.codec, key[1]) and native[0] == "lowered"
            or not _carried(ctx.codec, ctx.example.argument)
            or not _carried(ctx.codec, ctx.example.names["C"]))


def _beside_twin(ctx, key, native):
    floor, name = key
    new = tree.lower_ascii(name)
    return native == ("lowered", False) and ctx.example.file_system != "exfat" \
        and any(other not in (name, new) and tree.lower_ascii(other) == new
                for other in _names(ctx.example, floor))


def _link_to_file(ctx, key, native):
    return _kind(ctx.example, *key) == "link-file" and native[0] == "lowered"


def _wine_wildcards(ctx, key, native):
    """Read from the argument's last component, so that it holds where the
    model leaves the search open too."""
    last = ctx.example.argument.replace(b"\\", b"/").rpartition(b"/")[2]
    return (b"?" in last or b"*" in last) and (
        b"?" in last or b".." in last or last.rstrip(b" ").endswith(b"."))


def _short_name(ctx, key, native):
    search = ctx.search
    return (search is not None and search.kind == "pattern" and
            key[0] == search.floor and native == ("kept", False))


def _directory_in_another_case(ctx, key, native):
    components = ctx.example.arg[0]
    return "sub-case" in components


def _two_bytes_longer(ctx, key, native):
    path = len(ctx.paths[key[0]]) + 1 + len(key[1])
    return path > 259 - 2 - 1 or (ctx.search is not None and
                                  ctx.search.may_not_begin)


MARKS = [
    Mark("ends-in-a-dot-or-a-blank",
         "an entry whose name ends in a dot or a blank ... the Win32 build "
         "reports it and renames nothing. The POSIX build renames it.",
         _ends_in_dot_or_blank, lambda native: {("kept", True)}),
    Mark("code-page-cannot-carry",
         "Each character that the code page cannot carry shows as `?` ... "
         "such a file is not renamed ... and gets its line; an argument, or "
         "a current directory, that the code page cannot carry is not "
         "searched", _cannot_carry, None),
    Mark("beside-a-twin-under-wine",
         "Under Wine ... a file beside a twin ... keeps its name and gets "
         "its line", _beside_twin, lambda native: {("kept", True)}),
    Mark("link-to-a-file-under-wine",
         "Under Wine a rename of a symbolic link to a file moves the file "
         "that it leads to ... such a link is reported, not renamed",
         # Its line, unless the file that it leads to was renamed first:
         # then the link dangles, and Wine lists no dangling link.
         _link_to_file, lambda native: {("kept", True), ("kept", False)}),
    Mark("wine-wildcards",
         "Wine 8 differs from Windows ...: its `*..*` and `*.` match every "
         "name, and its `?` takes exactly one character, a dot too",
         _wine_wildcards, None),
    Mark("short-names",
         "the Win32 build matches patterns against 8.3 short names too",
         _short_name, None),
    Mark("directory-in-another-case",
         "A directory named in another case ... is not found [natively]; "
         "on a file system that ignores case, both go as on Windows",
         _directory_in_another_case, None),
    Mark("win32-paths-two-bytes-longer",
         "A path holds 259 bytes at most ... (Win32 paths begin with the "
         "drive, Z:)", _two_bytes_longer, None),
]


# Known faults. Each: a name, the fault in one line, and the predicate of
# the examples in which it can show.
@dataclass
class KnownFault:
    name: str
    fault: str
    applies: object  # ctx -> bool
    wine: bool = None  # the build in which it shows; None: both


def _lead_byte_before_no_second_byte(ctx):
    page = ctx.page
    if page not in rules.PAGES:
        return False
    floor = _searched(ctx)
    names = _names(ctx.example, floor) if floor else _every_name(ctx.example)
    for text in names + [ctx.example.names["C"], ctx.example.names["S"],
                         ctx.example.argument]:
        for i, byte in enumerate(text):
            if rules.is_lead(page, byte) and (
                    i + 1 == len(text) or
                    not rules._within(text[i + 1], rules.PAGES[page][1])):
                return True
    return False


def _pairs_in_case(ctx, test):
    floor = _searched(ctx)
    return any(a != b and test(a, b)
               for f in ([floor] if floor else FLOORS)
               for a in _names(ctx.example, f) for b in _names(ctx.example, f))


def _twin_a_to_z(ctx):
    return _pairs_in_case(
        ctx, lambda a, b: tree.lower_ascii(a) == tree.lower_ascii(b))


def _twin_beyond_a_to_z(ctx):
    def beyond(a, b):
        try:
            return (a.decode().casefold() == b.decode().casefold() and
                    tree.lower_ascii(a) != tree.lower_ascii(b))
        except UnicodeDecodeError:
            return False
    return _pairs_in_case(ctx, beyond)


def _wildcard_twin(ctx):
    return _pairs_in_case(
        ctx, lambda a, b: tree.lower_ascii(a) == tree.lower_ascii(b) and (
            b"?" in a or b"*" in a))


def _three_dots_near_the_bound(ctx):
    last = ctx.example.argument.replace(b"\\", b"/").rpartition(b"/")[2]
    return (set(last.rstrip(b" ")) == {ord(".")} and len(last) >= 2 and
            any(len(p) >= 240 for p in ctx.paths.values()))


def _kinds_in_searched(ctx, kinds):
    floor = _searched(ctx)
    floors = [floor] if floor else FLOORS  # a search left open: any
    return any(k in kinds for f in floors
               for k, _ in ctx.example.made.get(f, []))


def _control_bytes(ctx):
    return any(b < 0x20 or b == 0x7F for n in _every_name(ctx.example)
               for b in n) or any(
        b"\xc2" + bytes([c]) in n for n in _every_name(ctx.example)
        for c in range(0x80, 0xA0))


def _backslash(ctx):
    return any(b"\\" in n for n in _every_name(ctx.example))


def _lost_link_reply(ctx):
    return "lost" in ctx.example.fault and "refuse" in ctx.example.fault


def _directory_dots(ctx):
    return "sub-dots" in ctx.example.arg[0] or any(
        part.endswith(b"..") for part in
        ctx.example.argument.replace(b"\\", b"/").split(b"/")[:-1])


def _lossy_locale(ctx):
    return ctx.example.locale not in ("C.UTF-8", "ja_JP.UTF-8") and not all(
        n.isascii() for n in _every_name(ctx.example) +
        [ctx.example.argument])


def _link_at_new_name(ctx):
    floor = _searched(ctx)
    if not floor:
        return False
    made = ctx.example.made[floor]
    links = [n for k, n in made if k in ("dangling", "self-link")]
    return any(tree.lower_ascii(link) == tree.lower_ascii(n) or
               _twin_beyond_a_to_z(ctx) for link in links for _, n in made
               if n != link)


def _question_marks_alone(ctx):
    search = ctx.search
    return search is not None and search.kind == "pattern" and \
        set(search.pattern) <= set(b"?.")


def _letters_beyond_a_to_z_in_a_pattern(ctx):
    search = ctx.search
    return search is not None and not search.pattern.isascii()


def _exfat(ctx):
    return ctx.example.file_system == "exfat"


def _temporary_name_ending_in_a_dot(ctx):
    floors = [_searched(ctx)] if _searched(ctx) else FLOORS
    return any(rules.TEMPORARY.match(n) and n[-1:] in (b".", b" ")
               for f in floors for n in _names(ctx.example, f))


KNOWN_FAULTS = [
    KnownFault("lead-byte-before-no-second-byte",
               "under a double-byte page, a lead byte before a byte that is "
               "no second byte (a directory name ending in a lead byte, "
               "É.TXT under GBK) swallows the `/` or the `.` after it",
               _lead_byte_before_no_second_byte, wine=False),
    KnownFault("twin-listed-first-under-wine",
               "under Wine, a file beside a twin listed first is left under "
               "its temporary name", _twin_a_to_z, wine=True),
    KnownFault("case-ignoring-file-system-under-wine",
               "under Wine on exFAT, nothing is ever lowercased", _exfat,
               wine=True),
    KnownFault("wildcard-twin",
               "natively, a twin whose name holds a wildcard sends every "
               "file of the run through a temporary name", _wildcard_twin,
               wine=False),
    KnownFault("three-dots-near-the-bound",
               "natively, `D/...` holds a path one byte shorter than `D/.`",
               _three_dots_near_the_bound, wine=False),
    KnownFault("fifo-under-wine",
               "a FIFO: passed over natively, reported under Wine (a "
               "difference that the README does not mark)",
               lambda ctx: _kinds_in_searched(ctx, ("fifo",)), wine=True),
    KnownFault("dangling-or-looping-link",
               "a dangling or self-looping link: renamed natively, left in "
               "silence under Wine (a difference that the README does not "
               "mark)", lambda ctx: _kinds_in_searched(
                   ctx, ("dangling", "self-link")), wine=True),
    KnownFault("directory-ending-in-dots",
               "`d../*` exits 255 natively, and under Wine renames the "
               "files in d (a difference that the README does not mark)",
               _directory_dots, wine=True),
    KnownFault("temporary-name-ending-in-a-dot",
               "a file of the temporary-name form whose name ends in a dot "
               "is reported as between two names natively, passed over in "
               "silence under Wine (a difference that the README does not "
               "mark)", _temporary_name_ending_in_a_dot, wine=True),
    KnownFault("control-bytes-in-lines",
               "natively, a name's control bytes reach the terminal",
               _control_bytes, wine=False),
    KnownFault("backslash-in-a-name",
               "natively, a name that holds a backslash is passed over in "
               "silence, with status 0", _backslash, wine=False),
    KnownFault("lost-link-reply",
               "in the link chain, a lost reply from linkat leaves both "
               "names with no line", _lost_link_reply, wine=False),
    KnownFault("twin-beyond-a-to-z-under-wine",
               "under Wine, a twin that differs only in a letter outside A "
               "to Z strands a file under its temporary name",
               _twin_beyond_a_to_z, wine=True),
    KnownFault("link-at-the-new-name-under-wine",
               "under Wine, a dangling or looping link at the new name is "
               "replaced", _link_at_new_name, wine=True),
    KnownFault("lossy-names-under-wine",
               "under Wine with a locale that is not installed (or C), "
               "names beyond ASCII are decoded lossily and renamed to "
               "another name", _lossy_locale, wine=True),
    KnownFault("question-marks-find-dot-entries",
               "`?` alone finds `.` and `..` on Windows and under Wine "
               "(status 0), natively nothing (status 255)",
               _question_marks_alone, wine=True),
    KnownFault("letters-beyond-a-to-z-in-a-pattern",
               "the search folds letters beyond A to Z on Windows and under "
               "Wine, natively only A to Z", _letters_beyond_a_to_z_in_a_pattern,
               wine=True),
]


def active_known_faults():
    """KESTRIN_PROPERTY_KNOWN_FAULTS=off lets none pass; a list of names
    in KESTRIN_PROPERTY_UNMARK lets those no longer pass."""
    if os.environ.get("KESTRIN_PROPERTY_KNOWN_FAULTS", "") == "off":
        return []
    unmarked = set(filter(None, os.environ.get(
        "KESTRIN_PROPERTY_UNMARK", "").split(",")))
    return [k for k in KNOWN_FAULTS if k.name not in unmarked]


def known_faults_for(ctx, wine):
    return [k for k in active_known_faults()
            if (k.wine is None or k.wine == wine) and k.applies(ctx)]
