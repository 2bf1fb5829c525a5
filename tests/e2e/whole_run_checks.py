"""The promises that every whole run keeps, checked against the tree as it
was, the tree as it is, the lines and the status."""
import os
import re
import stat

from lines import LINE_FORMS
import reference_rules as rules
import tree
from whole_run_examples import FLOORS

PLAIN_KINDS = ("file", "link-file", "dangling", "self-link")


class Broken(AssertionError):
    """A promise that a run did not keep."""


def expect(condition, *why):
    if not condition:
        raise Broken(" ".join(str(w) for w in why))


def identity(path):
    """What an entry is, whatever its name: a file's contents, a link's
    target, a FIFO's inode, a directory's inode."""
    mode = os.lstat(path)
    if stat.S_ISLNK(mode.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISREG(mode.st_mode):
        with open(path, "rb") as f:
            return ("file", f.read())
    kind = "dir" if stat.S_ISDIR(mode.st_mode) else "other"
    return (kind, mode.st_ino)


def snapshot(paths):
    """floor: {name: identity} for the three floors, and the whole tree."""
    floors = {}
    for floor in FLOORS:
        directory = paths[floor]
        floors[floor] = {name: identity(os.path.join(directory, name))
                         for name in os.listdir(directory)}
    return floors, tree.snapshot(paths["R"])


def parse_lines(err, line_end):
    out = []
    for line in err.split(line_end):
        if not line:
            continue
        for form, regex in LINE_FORMS:
            found = regex.match(line)
            if found:
                out.append((form, found.groups(), line))
                break
        else:
            raise Broken("a line of no known form:", line)
    expect(err == b"" or err.endswith(line_end), "stderr ends mid-line:", err)
    return out


def controls(line, utf8, c1_bytes=False):
    """The controls that a line holds: below 0x20 and 0x7F; under UTF-8
    U+0080 to U+009F; natively under a single-byte page each byte 0x80 to
    0x9F."""
    bad = [b for b in line if b < 0x20 or b == 0x7F or (
        c1_bytes and 0x80 <= b <= 0x9F)]
    if utf8:
        bad += re.findall(rb"\xc2[\x80-\x9f]", line)
    return bad


_LETTER_OF = {code: bytes([letter])
              for letter, code in zip(b"abtnvfr", range(7, 14))}


class Names:
    """How a line may write an entry's name: as it is; natively with its
    control bytes escaped; under Wine in the ANSI code page, `?` for a
    character that the page cannot carry in a name cut for the record, and
    a name that the page cannot carry as its UTF-8 bytes, shown as the
    page's lines show bytes."""

    def __init__(self, wine_codec=None, page=None, wine_page=None):
        self.codec, self.page, self.wine_page = wine_codec, page, wine_page

    def names(self, written, name):
        if self.codec and (written == name or rules.read_back(
                self.wine_page, written) == name):
            return True
        if self.codec:
            try:
                text = written.decode(self.codec)
                wanted = name.decode("utf-8")
            except UnicodeDecodeError:
                return False
            if text == wanted:
                return True
            if len(text) != len(wanted):
                return False
            return all(a == b or a == "?" for a, b in zip(text, wanted))
        # Natively a line reads back to one name: the one that it shows.
        read = rules.read_back(self.page, written) if self.page else None
        if read is not None:
            return read == name
        if written == name:
            return True
        # A name with no control, no backslash and no lead byte that might
        # stand alone is shown as it is.
        if (not controls(name, True) and b"\\" not in name and
                not any(rules.is_lead(self.page, b) for b in name)):
            return False
        regex = b""
        for b in name:
            one = bytes([b])
            if b < 0x20 or b == 0x7F or b >= 0x80:
                # The byte itself, or an escape that reads back to it alone.
                shown = [re.escape(one), re.escape(b"\\%03o" % b)]
                if b in _LETTER_OF:
                    shown.append(re.escape(b"\\" + _LETTER_OF[b]))
                regex += b"(?:" + b"|".join(shown) + b")"
            elif one == b"\\":
                regex += rb"\\\\?"
            else:
                regex += re.escape(one)
        return re.fullmatch(regex, written, re.S) is not None


def states(before, after):
    """Each entry of a directory before: the names that bear it now."""
    where = {}
    for name, ident in before.items():
        where[name] = sorted(n for n, i in after.items() if i == ident)
    return where


def state_of(name, names_now, new_names):
    if names_now == [name]:
        return "kept"
    if len(names_now) == 1 and names_now[0] in new_names:
        return "lowered"
    if len(names_now) == 1 and rules.TEMPORARY.match(names_now[0]):
        return "temporary"
    if len(names_now) == 2:
        return "both"
    return "lost" if not names_now else "moved"


def check_run(run):
    """`run` holds example, search, matched, page, before, after, status,
    err, line_end, names, calls. Returns entry: (state, lined) per floor."""
    ex, search = run.example, run.search
    before_floors, before_all = run.before
    after_floors, after_all = run.after
    status = run.status
    expect(status in (0, 1, 255), "status", status)
    lines = _shown_lines(run, run.err)
    expect(run.out == b"", "standard output:", run.out)
    # Another process's file, made at a new name, is never replaced.
    expect(not getattr(run, "racers_lost", []),
           "a file that another process made was replaced:", run.racers_lost)
    changed_floor = search.floor if search and search.kind in (
        "pattern", "exact") else None
    if search is None:
        # The directory is not known: at most one floor changes.
        changed = [f for f in FLOORS if before_floors[f] != after_floors[f]]
        expect(len(changed) <= 1, "more than one directory changed:", changed)
        changed_floor = changed[0] if changed else None
    # Nothing outside the named directory changed.
    for floor in FLOORS:
        if floor != changed_floor:
            expect(before_floors[floor] == after_floors[floor],
                   "a directory not named changed:", floor,
                   sorted(set(before_floors[floor].items()) ^
                          set(after_floors[floor].items())))
    inside = (lambda rel: os.path.dirname(rel) == run.relative[changed_floor]
              ) if changed_floor else (lambda rel: False)
    for rel, entry in before_all.items():
        if not inside(rel):
            expect(after_all.get(rel) == entry, "changed outside:", rel)
    for rel in after_all:
        expect(rel in before_all or inside(rel) or _left_aside_within(
            run, changed_floor, rel), "made outside:", rel)

    outcome = _outcome(run, before_floors, after_floors)
    if changed_floor:
        before_d, after_d = before_floors[changed_floor], after_floors[changed_floor]
        borne = {n for names in states(before_d, after_d).values() for n in names}
        expect(set(after_d) - _left_aside(run, changed_floor) <= borne,
               "names of no entry before:", sorted(set(after_d) - borne))
    for (floor, name), (state, _, now, _) in outcome.items():
        kind = before_floors[floor][name][0]
        expect(state in ("kept", "lowered", "temporary", "both"),
               "an entry lost or under another name:", name, now)
        if state != "kept":
            expect(kind in ("file", "link"), "a", kind, "renamed:", name, now)

    matched = run.matched
    broken_off = _check_lines(run, lines, outcome,
                              changed_floor if changed_floor or search
                              else None)
    for (floor, name), (state, lined, now, forms) in outcome.items():
        # Under both names, or under a temporary one: a line says where.
        # A run that a signal ended may have said so before it ended.
        told = (floor, name) in getattr(run, "told_before", set())
        if state == "both":
            expect("both" in forms or told, "no line says where the file is:",
                   name, now)
        if state == "temporary":
            expect(forms & {"moved", "between"} or told,
                   "no line says where the file is:", name, now)
        kind = _kind(ex, floor, name)
        wanted = (floor == changed_floor and matched.get(name) is True and
                  kind in PLAIN_KINDS and run.needs(name)
                  and not name.startswith(b"."))
        not_begun = status == 255 and search is not None and \
            search.may_not_begin
        if wanted and state != "lowered" and not not_begun:
            expect(lined or broken_off or told,
                   "a file not renamed, with no line:", name, state)
        if status == 0 and wanted:
            # A run ended by a signal may have said where it left the file,
            # which the run after it, searching anew, need not meet.
            expect(state == "lowered" or told, "status 0, but not renamed:",
                   name)
        if (floor == changed_floor and matched.get(name) is False and
                kind != "dir"):
            expect(state == "kept", "a file that does not match changed:",
                   name, now)
        if (floor == changed_floor and matched.get(name) is True and
                kind == "file" and rules.carried_name(name) is not None
                and rules.TEMPORARY.match(name) and not (
                    ex.wine and name[-1:] in (b".", b" ")) and
                len(run.paths[floor]) + 1 + len(name) <= 259):
            # A read that broke off before it is told by the search's line.
            expect(lined or broken_off,
                   "a file between two names, with no line:", name)
    expect((status == 1) == bool(lines), "status", status, "with lines",
           [line for _, _, line in lines])
    _told_a_read_that_failed(run, broken_off)
    if status == 255:
        expect(before_all == after_all, "status 255, but the tree changed")
        found = [n for n, m in matched.items() if m is True]
        expect(search is None or search.kind == "none" or search.may_not_begin
               or not found, "status 255, but the search finds", found)
    if search and search.kind == "none":
        expect(status == 255 and before_all == after_all,
               "a search that cannot begin gave", status)
    if search and search.kind == "itself":
        # Where its listing was read and the read failed, the one line
        # that says so.
        told = getattr(run, "reads_failed", False) and broken_off and \
            len(lines) == 1
        expect(before_all == after_all and (not lines or told),
               "an argument that names a directory itself changed the tree")
    if run.calls is not None and changed_floor:
        renames = [n for k, n in ex.made[changed_floor]
                   if matched.get(n) is not False and k in PLAIN_KINDS and
                   tree.lower_ascii(n) != n]
        expect(run.calls <= len(renames), "renames made:", run.calls,
               "where one each for", len(renames), "files")
    return {key: (value[0], value[1]) for key, value in outcome.items()}


ASIDE_DIRECTORY = re.compile(rb"\.kestrin-[0-9]+\.0\Z")


def _left_aside(run, floor):
    """The link chain's directory of its own, left where every call after a
    fault failed, each removal and the way back too: empty, or holding a
    second name of a file that bears its new name (docs/rules.md)."""
    if "failing" not in run.example.fault:
        return set()
    return {name for name, ident in run.after[0][floor].items()
            if ident[0] == "dir" and ASIDE_DIRECTORY.match(name)}


def _names_left_aside(run, written):
    """Whether a line's name is of what stays in such a directory."""
    directory, slash, _ = written.partition(b"/")
    return bool(slash) and any(directory in _left_aside(run, floor)
                               for floor in FLOORS)


def _left_aside_within(run, floor, rel):
    """Whether `rel` is, or lies in, such a directory of the floor."""
    if floor is None:
        return False
    inner = os.path.relpath(rel, run.relative[floor])
    return inner.split(b"/")[0] in _left_aside(run, floor)


def _told_a_read_that_failed(run, broken_off):
    """A directory read that failed (the shim's EIO at the k-th readdir)
    is told wherever it broke off: 255 would say that nothing matches, and
    0 with nothing renamed that all went well. Where a rename came before
    it, the read may have been a lookup's, which a line or the rename's
    own success tells."""
    if not getattr(run, "reads_failed", False):
        return
    expect(run.status != 255, "a directory read that failed gave 255")
    if run.status == 0:
        expect(run.before[1] != run.after[1], "a directory read that "
               "failed gave status 0, with nothing renamed")
    if broken_off and run.search is not None and run.search.kind in (
            "pattern", "exact") and run.search.pattern:
        # The directory as the run resolved it, ended by its separator:
        # its last name is that of a directory of the run.
        written = run.broke_off_line
        separator = b"\\" if run.example.wine else b"/"
        last = written[:-1].rpartition(separator)[2]
        expect(written[-1:] == separator and any(
            run.names.names(last, os.fsencode(os.path.basename(path)))
            for path in run.paths.values()),
               "the line of a read that broke off names no directory of the "
               "run:", written)


def _kind(example, floor, name):
    for kind, made in example.made[floor]:
        if made == name:
            return kind
    return "dir"


def _outcome(run, before_floors, after_floors):
    """(floor, name): [state, lined, names now, forms of its lines]."""
    outcome = {}
    for floor in FLOORS:
        where = states(before_floors[floor], after_floors[floor])
        for name, now in where.items():
            outcome[(floor, name)] = [state_of(name, now, run.lower(name)),
                                      False, now, set()]
    return outcome


def _shown_lines(run, err):
    """The lines of `err`, each free of controls and of lone lead bytes."""
    ex = run.example
    lines = parse_lines(err, run.line_end)
    utf8 = ex.locale.upper().replace("-", "").endswith("UTF8")
    for _, _, line in lines:
        expect(not controls(line, utf8 and not ex.wine,
                            run.page in rules.C1_CONTROL_PAGES and
                            not ex.wine),
               "a control byte in a line:", line)
        if not ex.wine:
            expect(not rules.lone_lead_bytes(run.page, line),
                   "a lead byte that begins no character in a line:", line)
    return lines


def _check_lines(run, lines, outcome, floor_hint):
    """Each line names one entry and is true of where the entry is now;
    `outcome` records which entries a line told of. Returns whether a line
    tells of a scan that broke off."""
    broken_off = False
    for form, groups, line in lines:
        floor, entry = _named(run, floor_hint, groups[0])
        if form == "broke off":
            broken_off = True  # the line of a scan that broke off
            run.broke_off_line = groups[0]
            continue
        if entry is None and form == "between" and _names_left_aside(
                run, groups[0]):
            continue  # told of what stays in the link chain's directory
        if entry is None and form == "between":
            # After a run that a signal ended, the run that finishes the
            # work tells of the file that it left under a temporary name.
            floor, entry = _now_under(run, outcome, floor_hint, groups[0])
            if entry is not None:
                record = outcome[(floor, entry)]
                record[1] = True
                record[3].add(form)
                carried = rules.carried_name(record[2][0])
                expect(record[0] == "temporary" and (len(groups) == 1 or (
                    carried in run.lower(entry) and
                    run.names.names(groups[1], carried))),
                    "the line is not true:", line)
                continue
        expect(entry is not None, "a line names no entry:", line)
        record = outcome[(floor, entry)]
        record[1] = True
        record[3].add(form)
        state, now = record[0], record[2]
        if form == "unable":
            expect(state != "lowered", "a line for a file renamed:", line)
        elif form == "moved":
            expect(len(now) == 1 and run.names.names(groups[1], now[0])
                   and state != "kept", "the line is not true:", line, now)
        elif form == "both":
            expect(len(now) == 2 and sorted(
                any(run.names.names(g, n) for n in now) for g in groups[1:])
                == [True, True], "the line is not true:", line, now)
        else:
            carried = rules.carried_name(entry)
            expect(state == "kept" and (len(groups) == 1 or (
                carried is not None and run.names.names(groups[1], carried))),
                "the line is not true:", line)
    return broken_off


def check_ended_run(run, err, ended_after):
    """A run that a signal ended may have told, before the signal came, of
    a file that it could not rename or of one that it found between two
    names: each line it wrote is true of the tree that it left. The signal
    waited while a file was between names and until its lines were out, so
    a file that it left under a temporary name or under two has its line."""
    lines = _shown_lines(run, err)
    outcome = _outcome(run, run.before[0], ended_after)
    search = run.search
    floor = search.floor if search and search.kind in (
        "pattern", "exact") else None
    _check_lines(run, lines, outcome, floor)
    run.told_before = {key for key, (_, _, _, forms) in outcome.items()
                       if forms & {"both", "moved", "between"}}
    for (_, name), (state, _, now, forms) in outcome.items():
        if state == "both":
            expect("both" in forms, "a signal left a file under two names, "
                   "with no line:", name, now)
        if state == "temporary":
            expect(forms & {"moved", "between"}, "a signal left a file "
                   "under its temporary name, with no line:", name, now)
        expect(state != "moved" and state != "lost", "a signal left a file "
               "under no name of its own:", name, now)


def _now_under(run, outcome, floor, written):
    """The floor and the entry that now bears, alone, the name that a line
    names, where that is a temporary name."""
    for (where, name), (_, _, now, _) in outcome.items():
        if (floor in (None, where) and len(now) == 1 and
                rules.TEMPORARY.match(now[0]) and
                run.names.names(written, now[0])):
            return where, name
    return None, None


def _named(run, floor, written):
    """The floor and the entry that a line names: in the directory that
    changed, or where that is not known, in any. No two entries of one
    directory give one line."""
    for where in ([floor] if floor else ["C", "S", "P"]):
        named = [name for name in run.before[0][where]
                 if run.names.names(written, name)]
        if named:
            expect(len(named) == 1 or run.names.codec, "two entries give "
                   "one line:", written, named)
            return where, named[0]
    return None, None
