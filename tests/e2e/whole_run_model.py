"""What an argument names, read from docs/rules.md over the tree as
made: the directory searched and the entries that the search matches.
Where the rules leave the answer open, the answer is None."""
from dataclasses import dataclass, field

import reference_rules as rules

PARENT = {"S": "C", "C": "P", "P": "R"}
CHILD = {"R": "P", "P": "C", "C": "S"}


@dataclass
class Search:
    kind: str  # "pattern", "exact", "itself" (nothing to rename), "none"
    floor: str = None  # the directory searched: P, C, S, or "empty"
    pattern: bytes = b""
    may_not_begin: bool = False  # a bound of path lengths is near
    matched: dict = field(default_factory=dict)  # name: True, False, None


UNKNOWN = None


def _entries(example, floor):
    if floor == "R":
        return [("dir", b"top")]
    return example.made.get(floor, [])


def _child(example, floor, name):
    """The floor of the directory `name` in `floor`, "empty" for another
    directory (which holds nothing), None for no directory of that name,
    "link" for a link (followed natively). A file system that ignores case
    finds a name in any case."""
    if example.file_system == "exfat" and not _exists(example, floor, name):
        folded = name.decode("utf-8", "replace").casefold()
        variants = [n for _, n in _entries(example, floor)
                    if n.decode("utf-8", "replace").casefold() == folded]
        if len(variants) == 1:
            name = variants[0]
    for kind, entry in _entries(example, floor):
        if entry == name:
            if floor in CHILD and example.names.get(CHILD[floor]) == name:
                return CHILD[floor]
            if kind == "dir":
                return "empty"
            if kind == "link-dir":
                return "link"
            return None
    return None


def _exists(example, floor, name):
    return any(entry == name for _, entry in _entries(example, floor))


def named_search(example, page, paths, wine, codec=None):
    arg = example.argument
    # Win32 searches no path that it cannot carry; a `..` may take the
    # current directory out of the full path, which these rules leave open.
    if codec and not _carried(codec, arg):
        return Search("none")
    # Windows' ANSI calls take no path of 260 bytes or more, however short
    # its full form.
    if len(arg.decode("utf-8").encode(codec) if codec else arg) >= 260:
        return Search("none")
    if codec and not _carried(codec, paths["C"]):
        return UNKNOWN if b".." in arg else Search("none")
    if arg == b"":
        # A current directory whose name reads as a pattern is not searched.
        current = example.names["C"]
        wild = rules.holds_wildcard(page, current)
        return UNKNOWN if wild is None else Search("none" if wild else
                                                   "itself")
    parts = rules.split_components(page, arg)
    if parts is None:
        return UNKNOWN
    if len(parts) > 1 and parts[0] == b"":
        return UNKNOWN  # from the root: outside the tree
    ends_in_separator = len(parts) > 1 and parts[-1] == b""
    # `.` and `..` go first, as Win32 makes a full path: by the text alone.
    path = ["R", "P", "C"]
    for part in parts:
        if part in (b"", b"."):
            continue
        if part == b"..":
            if len(path) == 1:
                return UNKNOWN
            path.pop()
            continue
        path.append(part)
    # Then the last component that they leave loses the dots and blanks
    # that end it, where the path does not end in a separator; what it
    # loses whole leaves the path ending in one.
    last = None
    if not ends_in_separator and path[-1] not in PARENT and path[-1] != "R":
        last = path.pop().rstrip(b". ")
    floor = path[0]
    for part in path[1:]:
        if part in PARENT:  # a floor of the tree
            floor = part
            continue
        if rules.holds_wildcard(page, part):
            return Search("none")
        if set(part) == {ord(".")}:
            # A name to Windows; Wine 8 makes ".." of "...", and no full
            # path that holds one is searched.
            if wine:
                return Search("none")
            stripped = part
        else:
            # Each of two readings, the full path's and the search's,
            # takes one dot off a directory's name.
            stripped = part
            for _ in range(2):
                if stripped.endswith(b"."):
                    stripped = stripped[:-1]
            if stripped.rstrip(b". ") != stripped:
                return UNKNOWN  # a blank that ends a directory's name
        found = _child(example, floor, stripped)
        if found is None:
            return Search("none")
        if found in ("link", "empty"):
            return UNKNOWN if found == "link" else Search("itself")
        floor = found
    if ends_in_separator:
        return Search("none")
    if arg.endswith(b"."):
        # Every entry of what the full path names.
        if not last:
            return _bounded(Search("pattern", floor, b"*.*"), paths, wine,
                            page)
        if rules.holds_wildcard(page, last):
            return Search("none")
        found = _child(example, floor, last)
        if found is None:
            return Search("none")
        if found in ("link", "empty"):
            return UNKNOWN if found == "link" else Search("itself")
        return _bounded(Search("pattern", found, b"*.*"), paths, wine, page)
    if not last:
        return UNKNOWN  # a last component of dots and blanks alone
    typed_last = parts[-1]
    if set(typed_last[len(typed_last.rstrip(b". ")):]) - set(b" "):
        return UNKNOWN  # dots before the last blank
    pattern = last
    if pattern.startswith(b".") and pattern.count(b".") == 1:
        pattern = b"*" + pattern  # an extension alone
    wildcard = rules.holds_wildcard(page, pattern)
    if wildcard is None:
        return UNKNOWN
    kind = "pattern" if wildcard else "exact"
    return _bounded(Search(kind, floor, pattern), paths, wine, page)


def _carried(codec, text):
    try:
        text.decode("utf-8").encode(codec)
        return True
    except UnicodeError:
        return False


def _bounded(search, paths, wine, page):
    for path in (paths["C"], paths[search.floor]):
        if b"\\" in path:
            # Read byte by byte, a backslash in a directory's name: no
            # path may name it, and the rules leave the search open.
            return UNKNOWN
    if search.floor == "R":
        return Search("itself")  # the test's own directory, holding top
    # A wildcard in the directory part, read by the page's characters: a
    # `?` that is the second byte of a double-byte character is none.
    wild = rules.holds_wildcard(0 if wine else page, paths[search.floor])
    if wild is None:
        return UNKNOWN
    if wild:
        return Search("none")
    directory = len(paths[search.floor]) + (2 if wine else 0)
    search.may_not_begin = (directory + 1 > 255 - 2 or
                            directory + 1 + len(search.pattern) > 259 - 3)
    return search


def match_entries(example, search, page, wine):
    """Each entry of the directory searched: True where the search finds
    it, False where it does not, None where the rules leave it open."""
    entries = _entries(example, search.floor)
    if search.kind == "exact":
        exact = [n for _, n in entries if n == search.pattern]
        folded = rules.fold(page, search.pattern)
        variants = [n for _, n in entries
                    if folded is not None and rules.fold(page, n) == folded]
        if exact:
            found = set(exact)
        elif len(variants) == 1:
            found = set(variants)
        else:
            return {n: (None if n in variants else False) for _, n in entries}
        unsure = wine and not search.pattern.isascii()
        return {n: (None if unsure and n not in found else n in found)
                for _, n in entries}
    matched = {}
    for _, name in entries:
        answer = rules.matches(page, search.pattern, name)
        if wine:
            # Wine 8's own `?`, `*..*` and `*.`, and its 8.3 aliases.
            if (b"?" in search.pattern or b".." in search.pattern or
                    search.pattern.endswith(b".")):
                answer = None
            elif answer is False and not is_short_name(name):
                answer = None
        matched[name] = answer
    return matched


def is_short_name(name):
    """A name that is its own 8.3 name: Win32 makes it no alias."""
    if not name.isascii() or name != name.upper() or name.startswith(b"."):
        return False
    base, dot, extension = name.partition(b".")
    return (0 < len(base) <= 8 and len(extension) <= 3 and b"." not in
            extension and all(c not in b' +,;=[]"*?<>|\\/:' for c in name))

