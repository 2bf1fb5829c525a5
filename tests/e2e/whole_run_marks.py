"""Where the two builds may differ, and the faults that are known and being
mended: each a predicate over one example.

MARKS: the differences that docs/win32.md states between the native build and
kestrin.exe under Wine. Each says for which entry it holds and what the
Win32 build does there, so that a mark that no longer holds fails too.

KNOWN_FAULTS: what the program is known not to promise, each a predicate
over the example: the limits that the docs state in words of their own
(not a per-entry difference between the builds), and the faults still
open. A run that breaks a promise is let pass only where one of these
predicates holds for its example; once a fault is mended, its name goes
from the list, and the test shows whether the promise now holds.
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
    readme: str  # the docs' words for it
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


def _kinds_in_searched(ctx, kinds):
    floor = _searched(ctx)
    floors = [floor] if floor else FLOORS  # a search left open: any
    return any(k in kinds for f in floors
               for k, _ in ctx.example.made.get(f, []))


def _lossy_locale(ctx):
    return ctx.example.locale not in ("C.UTF-8", "ja_JP.UTF-8") and not all(
        n.isascii() for n in _every_name(ctx.example) +
        [ctx.example.argument])


def _one_letter_name_on_exfat(ctx):
    def one_capital(name):
        letters = [c for c in name if chr(c).isascii() and chr(c).isalpha()]
        return len(letters) == 1 and chr(letters[0]).isupper()
    floors = [_searched(ctx)] if _searched(ctx) else FLOORS
    return ctx.example.file_system == "exfat" and any(
        one_capital(n) for f in floors for n in _names(ctx.example, f))


def _temporary_name_ending_in_a_dot(ctx):
    floors = [_searched(ctx)] if _searched(ctx) else FLOORS
    return any(rules.TEMPORARY.match(n) and n[-1:] in (b".", b" ")
               for f in floors for n in _names(ctx.example, f))


KNOWN_FAULTS = [
    # Limits that the docs state, each in the words they use there.
    KnownFault("one-letter-name-under-wine-ignoring-case",
               "under Wine on a file system that ignores case, a name whose "
               "one letter is a capital A to Z has no third case form to "
               "tell the file system by, and its case change is not made",
               _one_letter_name_on_exfat, wine=True),
    KnownFault("fifo-under-wine",
               "a FIFO: passed over natively, reported under Wine (the "
               "table of differences of docs/win32.md)",
               lambda ctx: _kinds_in_searched(ctx, ("fifo",)), wine=True),
    KnownFault("dangling-or-looping-link",
               "a dangling or self-looping link: renamed natively, left in "
               "silence under Wine (the table of differences of "
               "docs/win32.md)",
               lambda ctx: _kinds_in_searched(
                   ctx, ("dangling", "self-link")), wine=True),
    KnownFault("lossy-names-under-wine",
               "under Wine with a locale that is not installed (or C), "
               "names beyond ASCII come lossily decoded: such a file keeps "
               "its name, and its line shows the name as Wine gave it",
               _lossy_locale, wine=True),
    # Open.
    KnownFault("temporary-name-ending-in-a-dot",
               "a file of the temporary-name form whose name ends in a dot "
               "is reported as between two names natively, passed over in "
               "silence under Wine", _temporary_name_ending_in_a_dot,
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
