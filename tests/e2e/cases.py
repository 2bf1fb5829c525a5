"""The directories and arguments that both builds are run on.

Each case names the files kestrin must rename (`renamed`) and those it must
report (`failed`), and its exit status when run as it stands. Platform
differences are marked where they arise:
  wine_failed  entries that Wine reports and POSIX passes over
  wine_unlisted  entries that Wine does not list at all
  wine_renamed  entries that Wine 8 renames besides, matching a pattern
               that on Windows they do not match
  twin_found   a pattern without wildcards finds one entry, the one of
               exactly that name where there is one: beside its lowercase
               twin the file itself is not found (both builds, as on Win32)
  fat          whether the case can be made on FAT, which ignores case
  exfat        whether a case that cannot be made on FAT can be made on
               exFAT, and is run there too
  wine         whether Wine can show the name to a Win32 program as it is:
               it maps characters that Win32 names cannot hold to others
  shown        how a line shows a name that holds control bytes, where it
               is not the name itself
  windows_attributes  the Windows attribute bits that an entry bears where
               the file system keeps them (ntfs-3g, as the extended
               attribute system.ntfs_attrib_be); hidden (0x2) and system
               (0x4) files are then passed over, natively as on Windows
  lang         the locale (LANG) that the case is run in, where its names
               need one, and "" for none at all (LANG, LC_ALL and LC_CTYPE
               unset: C); under Wine the ANSI code page is 1252 whatever it
               names
"""
import os
from dataclasses import dataclass, field

SEARCH_NOT_BEGUN = 255  # -1 as an exit status


@dataclass
class Case:
    id: str
    entries: list
    arg: bytes
    renamed: set = field(default_factory=set)
    failed: set = field(default_factory=set)
    status: int = 0
    wine_failed: set = field(default_factory=set)
    wine_unlisted: set = field(default_factory=set)
    wine_renamed: set = field(default_factory=set)
    twin_found: bool = False
    exfat: bool = False
    wine: bool = True
    fat: bool = True
    shown: dict = field(default_factory=dict)
    windows_attributes: dict = field(default_factory=dict)
    lang: str = None


# The usual directory: a plain file, a hidden one, a directory, a name that
# is lowercase already. POSIX marks names that begin with a dot hidden; so
# does Wine, for the same Linux names.
USUAL = [("file", b"README.TXT"), ("file", b".NOTES.TXT"), ("dir", b"OLD.TXT"),
         ("file", b"OLD.TXT/INNER.TXT"), ("file", b"data.txt")]

CASES = [
    Case("usual-road", USUAL, b"*.TXT", renamed={b"README.TXT"}),
    Case("every-name", USUAL + [("file", b"ReadMe.Md"), ("file", b"NOEXT")],
         b"*", renamed={b"README.TXT", b"ReadMe.Md", b"NOEXT"}),
    Case("dot-means-everything", USUAL, b".", renamed={b"README.TXT"}),
    Case("extension-alone", USUAL + [("file", b"X.MD")], b".txt",
         renamed={b"README.TXT"}),
    Case("one-file-by-name", USUAL + [("file", b"OTHER.TXT")], b"readme.txt",
         renamed={b"README.TXT"}, twin_found=True),
    Case("subdirectory-with-backslash",
         [("dir", b"Sub"), ("file", b"Sub/A.TXT"), ("file", b"TOP.TXT")],
         b"Sub\\*.TXT", renamed={b"Sub/A.TXT"}),
    Case("subdirectory-trailing-dot",
         [("dir", b"Sub"), ("file", b"Sub/A.TXT"), ("file", b"TOP.TXT")],
         b"Sub/.", renamed={b"Sub/A.TXT"}),
    Case("directory-itself", [("dir", b"Sub"), ("file", b"Sub/A.TXT")],
         b"Sub"),
    Case("directory-trailing-separator",
         [("dir", b"Sub"), ("file", b"Sub/A.TXT")], b"Sub/",
         status=SEARCH_NOT_BEGUN),
    Case("empty-argument-names-the-directory", USUAL, b""),
    Case("option-like-argument", [("file", b"-HELP.TXT"), ("file", b"X.TXT")],
         b"-H*", renamed={b"-HELP.TXT"}),
    Case("nothing-matches", USUAL, b"*.NONE", status=SEARCH_NOT_BEGUN),
    Case("missing-directory", USUAL, b"nowhere/*", status=SEARCH_NOT_BEGUN),
    # A wildcard in the directory part cannot be searched on Win32, and a
    # directory of that very name is no exception.
    Case("directory-named-with-a-wildcard",
         [("dir", b"S*B"), ("file", b"S*B/A.TXT"), ("file", b"TOP.TXT")],
         b"S*B/*", status=SEARCH_NOT_BEGUN, fat=False),
    Case("read-only-file", [("readonly", b"LOCKED.TXT")], b"*",
         renamed={b"LOCKED.TXT"}, fat=False),
    Case("case-collision", [("file", b"README.TXT"), ("file", b"readme.txt")],
         b"*.TXT", failed={b"README.TXT"}, status=1, fat=False),
    Case("accented-capitals-stay",
         [("file", "ÉTÉ.TXT".encode()), ("file", "ÉÉ.txt".encode())], b"*",
         renamed={"ÉTÉ.TXT".encode()},
         fat=False),  # fusefat refuses names outside ASCII
    Case("fifo-is-a-system-file", [("fifo", b"PIPE"), ("file", b"FILE")], b"*",
         renamed={b"FILE"}, fat=False,
         # Wine lists a FIFO as a plain file, then cannot rename it.
         wine_failed={b"PIPE"}),
    # Windows drops the dots and blanks that end the argument's full path;
    # an argument that ends in a dot then names every entry of what is left.
    # Windows reads the path of each call once more as it reads a full
    # path: the full path makes d. of d.., and the search, d.
    Case("directory-name-ending-in-two-dots",
         [("dir", b"Sub"), ("file", b"Sub/A.TXT"), ("file", b"TOP.TXT")],
         b"Sub../*", renamed={b"Sub/A.TXT"}),
    # The path is read by its text alone: an entry of the name as typed,
    # or of the name that one reading leaves, changes nothing.
    Case("two-dots-beside-the-name-with-one",
         [("dir", b"d"), ("file", b"d/A.TXT"), ("dir", b"d."),
          ("file", b"d./B.TXT")], b"d../*", renamed={b"d/A.TXT"}, fat=False),
    Case("one-dot-beside-the-name-with-it",
         [("dir", b"d"), ("file", b"d/A.TXT"), ("dir", b"d."),
          ("file", b"d./B.TXT")], b"d./*", renamed={b"d/A.TXT"}, fat=False),
    Case("two-dots-with-only-the-name-with-one",
         [("dir", b"d."), ("file", b"d./B.TXT")], b"d../*",
         status=SEARCH_NOT_BEGUN, fat=False),
    Case("two-dots-beside-a-file-with-one",
         [("dir", b"d"), ("file", b"d/A.TXT"), ("file", b"d.")], b"d../*",
         renamed={b"d/A.TXT"}, fat=False),
    Case("two-dots-beside-a-dangling-link-with-one",
         [("dir", b"d"), ("file", b"d/A.TXT"), ("link", b"d.", b"nowhere")],
         b"d../*", renamed={b"d/A.TXT"}, fat=False),
    # Each of the two readings, the full path's and the search's, takes one
    # dot off a directory's name.
    Case("three-dots-after-a-name",
         [("dir", b"d"), ("file", b"d/A.TXT"), ("dir", b"d."),
          ("file", b"d./B.TXT"), ("dir", b"d.."), ("file", b"d../C.TXT")],
         b"d.../*", renamed={b"d./B.TXT"}, fat=False),
    # "." and ".." are read first; then the last component that they leave
    # loses the dots and blanks that end it.
    *[Case("dots-and-blanks-that-a-dot-leaves-last-" + name,
           [("dir", b"e"), ("file", b"e/C.TXT"), ("dir", b"e "),
            ("file", b"e /D.TXT"), ("dir", b"e. "), ("file", b"e. /F.TXT")],
           arg, renamed={b"e/C.TXT"}, fat=False)
      for name, arg in [("dot", b"e /."), ("climb", b"e /x/.."),
                        ("dot-and-blank", b"e. /."), ("blank-and-dot", b"e ./."),
                        ("climb-out-of-a-wildcard", b"e /*//..")]],
    # Windows' ANSI calls take no path of 260 bytes or more as typed,
    # however short its full form.
    Case("argument-of-259-bytes", [("file", b"A.TXT")], b"./" * 127 + b"A.TXT",
         renamed={b"A.TXT"}),
    Case("argument-of-260-bytes", [("file", b"A.TXT")],
         b"./" * 127 + b"/A.TXT", status=SEARCH_NOT_BEGUN),
    Case("directory-dot",
         [("dir", b"Sub"), ("file", b"Sub/A.TXT"), ("file", b"Sub.TXT")],
         b"Sub.", renamed={b"Sub/A.TXT"}),
    Case("pattern-ending-in-a-blank", USUAL, b"*.TXT ",
         renamed={b"README.TXT"}),
    Case("three-dots-name-the-current-directory", USUAL, b"...",
         renamed={b"README.TXT"}),
    Case("star-dot-names-a-directory-with-a-wildcard", USUAL, b"*.",
         status=SEARCH_NOT_BEGUN),
    Case("file-dot-is-no-directory", USUAL, b"README.",
         status=SEARCH_NOT_BEGUN),
    # The rule is the argument's: an entry whose own name ends in a dot or a
    # blank is renamed by its exact path natively. No Win32 path names it.
    Case("entries-ending-in-a-dot-or-a-blank",
         [("file", b"TRAIL."), ("file", b"BLANK "), ("file", b"TRAIL")],
         b"*", renamed={b"TRAIL.", b"BLANK ", b"TRAIL"}, fat=False,
         wine_failed={b"TRAIL.", b"BLANK "}),
    # "?" finds "." (and on Windows ".."), a directory, passed over: the
    # search found something, though no name has one character. fusefat
    # lists no "." or "..", as a drive's root lists none on Windows.
    Case("question-mark-finds-the-dot-entries", USUAL, b"?", fat=False),
    # The search ignores the case of every letter, as Windows does; the
    # rename changes A to Z alone.
    Case("letters-beyond-a-to-z-match-their-case",
         [("file", "ÄPFEL.TXT".encode()), ("file", "ÖL.TXT".encode())],
         "ä*".encode(), renamed={"ÄPFEL.TXT".encode()}, fat=False,
         lang="C.UTF-8"),
    Case("a-name-found-in-another-case-beyond-a-to-z",
         [("file", "ÉCOLE.TXT".encode()), ("file", b"OTHER.TXT")],
         "école.txt".encode(), renamed={"ÉCOLE.TXT".encode()}, fat=False,
         lang="C.UTF-8"),
    # exFAT's table of capitals keeps ı apart from I, and ſ from S: there
    # neither is a twin of the new name, and the files are renamed. (The
    # fold of a file system that is not known takes them for twins.)
    Case("letters-that-exfat-keeps-apart",
         [("file", b"I.TXT"), ("file", "ı.txt".encode()), ("file", b"S"),
          ("file", "ſ".encode())], b"*",
         renamed={b"I.TXT", b"S"}, fat=False, exfat=True,
         lang="C.UTF-8"),
    # On a Windows partition (ntfs-3g) BOOTMGR is hidden and system: it is
    # passed over, as a hidden file is, and so is one marked system alone;
    # a read-only one is renamed. Where the file system keeps no such
    # attribute, all of them are renamed.
    Case("hidden-and-system-files-on-ntfs",
         [("file", b"BOOTMGR"), ("file", b"SECRET.TXT"), ("file", b"RO.TXT"),
          ("file", b"SYSTEM.TXT"), ("file", b"PLAIN.TXT")], b"*",
         renamed={b"BOOTMGR", b"SECRET.TXT", b"RO.TXT", b"SYSTEM.TXT",
                  b"PLAIN.TXT"},
         windows_attributes={b"BOOTMGR": 0x26, b"SECRET.TXT": 0x22,
                             b"RO.TXT": 0x21, b"SYSTEM.TXT": 0x24}),
    Case("hidden-file-named-exactly-on-ntfs",
         [("file", b"SECRET.TXT"), ("file", b"OTHER.TXT")], b"secret.txt",
         renamed={b"SECRET.TXT"}, twin_found=True,
         windows_attributes={b"SECRET.TXT": 0x02}),
    # Only names that hold "..": Wine 8 matches every name.
    Case("star-dot-dot-star",
         [("file", b"A..B"), ("file", b"C.D"), ("file", b"NODOT")], b"*..*",
         renamed={b"A..B"}, wine_renamed={b"C.D", b"NODOT"}),
]


# Names that a lowercase tool must not trip over. Whatever is not renamed or
# reported must stay as it was, byte for byte.
LONGEST = b"L" * 255  # its path is over 259 bytes in any test directory
HOSTILE = [
    Case("newline-and-tab", [("file", b"NEW\nLINE.TXT"), ("file", b"TAB\tX")],
         b"*", renamed={b"NEW\nLINE.TXT", b"TAB\tX"}, fat=False, wine=False,
         shown={b"NEW\nLINE.TXT": b"NEW\\nLINE.TXT", b"TAB\tX": b"TAB\\tX"}),
    # No control byte of a name reaches the terminal: a line feed would
    # forge a line, an escape sequence set the title or clear the screen.
    # Each is shown as `ls -b` shows it, and then each backslash doubled.
    Case("control-bytes-in-lines",
         [("file", b"B\nUnable to lowercase FAKE.TXT"),
          ("twin", b"b\nunable to lowercase fake.txt"),
          ("file", b"C\x1b]0;T\x07X.TXT"), ("twin", b"c\x1b]0;t\x07x.txt"),
          ("file", b"\x1b[2J\x7fD"), ("twin", b"\x1b[2j\x7fd"),
          ("file", b"E\\\x01F")], b"*",
         failed={b"B\nUnable to lowercase FAKE.TXT", b"C\x1b]0;T\x07X.TXT",
                 b"\x1b[2J\x7fD", b"E\\\x01F"}, status=1, fat=False,
         wine=False,
         shown={b"B\nUnable to lowercase FAKE.TXT":
                b"B\\nUnable to lowercase FAKE.TXT",
                b"C\x1b]0;T\x07X.TXT": b"C\\033]0;T\\aX.TXT",
                b"\x1b[2J\x7fD": b"\\033[2J\\177D",
                b"E\\\x01F": b"E\\\\\\001F"}),
    # Each line reads back to one name under the locale's page. A lead
    # byte that begins no whole character is shown escaped: shown as it
    # is, it would take the backslash of the escape after it along, and
    # give the line of the name that holds that very character.
    Case("lone-lead-bytes-under-shift-jis",
         [("file", b"\x81\nA"), ("twin", b"\x81\na"),
          ("file", b"\x81\\nB"), ("twin", b"\x81\\nb"),
          ("file", b"\x81\x7fC"), ("twin", b"\x81\x7fc"),
          ("file", b"\x81\\177D"), ("twin", b"\x81\\177d"),
          ("file", b"E\xe9"), ("twin", b"e\xe9")], b"*",
         failed={b"\x81\nA", b"\x81\\nB", b"\x81\x7fC", b"\x81\\177D",
                 b"E\xe9"}, status=1, fat=False, wine=False,
         lang="ja_JP.SJIS",
         shown={b"\x81\nA": b"\\201\\nA", b"\x81\x7fC": b"\\201\\177C",
                b"E\xe9": b"E\\351"}),
    Case("lone-lead-bytes-under-gbk",
         [("file", b"\x81\nA"), ("twin", b"\x81\na"),
          ("file", b"\x81\\nB"), ("twin", b"\x81\\nb")], b"*",
         failed={b"\x81\nA", b"\x81\\nB"}, status=1, fat=False,
         wine=False, lang="zh_CN.GBK", shown={b"\x81\nA": b"\\201\\nA"}),
    # A backslash of a name's own that would read as an escape is doubled,
    # and the line feed escaped: the two names give two lines.
    Case("backslash-before-an-escape-under-utf-8",
         [("file", b"A\\nB"), ("twin", b"a\\nb"),
          ("file", b"A\nB"), ("twin", b"a\nb"),
          ("file", b"C\\D"), ("twin", b"c\\d")], b"*",
         failed={b"A\\nB", b"A\nB", b"C\\D"}, status=1, fat=False,
         wine=False, lang="C.UTF-8",
         shown={b"A\\nB": b"A\\\\nB", b"A\nB": b"A\\nB"}),
    # With no locale, or a single-byte one, a byte 0x80 to 0x9F is a C1
    # control (0x9B the one-byte CSI): natively it is shown escaped.
    Case("c1-bytes-under-no-locale",
         [("file", b"X\x9b2J"), ("twin", b"x\x9b2j"),
          ("file", b"\x85Y\xe9"), ("twin", b"\x85y\xe9")], b"*",
         failed={b"X\x9b2J", b"\x85Y\xe9"}, status=1, fat=False,
         wine=False, lang="",
         shown={b"X\x9b2J": b"X\\2332J", b"\x85Y\xe9": b"\\205Y\xe9"}),
    Case("c1-bytes-under-latin-1",
         [("file", b"X\xc2\x9b2J"), ("twin", b"x\xc2\x9b2j")], b"*",
         failed={b"X\xc2\x9b2J"}, status=1, fat=False, wine=False,
         lang="en_US.ISO-8859-1", shown={b"X\xc2\x9b2J": b"X\xc2\\2332J"}),
    # The Win32 build's lines are as they were: a name that its code page
    # carries whole is shown byte for byte, its bytes 0x80 to 0x9F letters
    # (U+0160 is 0x8A in 1252).
    Case("letters-of-the-code-page-stay-in-lines",
         [("file", "ŠA".encode()), ("twin", "Ša".encode())], b"*",
         failed={"ŠA".encode()}, status=1, fat=False, lang="C.UTF-8"),
    Case("bytes-beyond-ascii",
         [("file", b"BAD\xff\xfe.TXT"), ("file", b"HI\x80\x9f\xa0")], b"*",
         renamed={b"BAD\xff\xfe.TXT", b"HI\x80\x9f\xa0"}, fat=False,
         wine=False),
    Case("longest-name", [("file", LONGEST)], b"*", failed={LONGEST},
         status=1),
    Case("dots-and-spaces", [("file", b" .. "), ("file", b" . X")], b"*",
         renamed={b" . X"}, fat=False, wine=False),
    Case("leading-hyphen", [("file", b"-RF"), ("file", b"--HELP")], b"-*",
         renamed={b"-RF", b"--HELP"}),
    Case("win32-reserved-characters",
         [("file", n) for n in (b"A*B", b"Q?", b"C:D", b'"Q"', b"<X>", b"P|Q")],
         b"*", renamed={b"A*B", b"Q?", b"C:D", b'"Q"', b"<X>", b"P|Q"},
         fat=False, wine=False),
    # A path of the program cannot name it: the backslash separates. Its
    # line says so where it needs a new name; Wine lists it as it is.
    Case("backslash-in-a-name",
         [("file", b"B\\S"), ("file", b"b\\t"), ("file", b"T")], b"*",
         renamed={b"T"}, failed={b"B\\S"}, status=1, fat=False),
    # As a path it would name OUT.TXT in the directory above.
    Case("backslash-name-that-leads-out",
         [("dir", b"d"), ("file", b"d/Q\\..\\..\\OUT.TXT"),
          ("file", b"OUT.TXT")], b"d/*",
         failed={b"d/Q\\..\\..\\OUT.TXT"}, status=1, fat=False),
    Case("file-named-like-a-directory", [("dir", b"sub"), ("file", b"SUB")],
         b"*", failed={b"SUB"}, status=1, fat=False),
    Case("symbolic-links",
         [("file", b"target"), ("dir", b"dir"), ("link", b"LINK", b"target"),
          ("link", b"DIRLINK", b"dir"), ("link", b"DANGLING", b"nowhere")],
         b"*", renamed={b"LINK", b"DANGLING"}, fat=False,
         wine_unlisted={b"DANGLING"},  # Wine lists no dangling link
         # Wine renames what a link leads to, not the link: the Win32 build
         # refuses to move a file that its path does not open as itself.
         wine_failed={b"LINK"}),
]


def case_id(case):
    return case.id


def shown(case, path):
    """How a line shows the entry at `path`: its name, as the row says."""
    name = path.rpartition(b"/")[2]
    return case.shown.get(name, name)


def environment(case):
    """The environment that the case runs in: the test's own, or with its
    locale where it names one."""
    if case.lang is None:
        return None
    env = {k: v for k, v in os.environ.items()
           if k not in ("LC_ALL", "LC_CTYPE", "LANG")}
    if case.lang:
        env["LANG"] = case.lang
    return env


HIDDEN_OR_SYSTEM = 0x02 | 0x04


def set_windows_attributes(directory, case):
    """Gives each entry of the case its Windows attributes, where the file
    system keeps them; returns the names that are then hidden or system."""
    kept = set()
    for name, bits in case.windows_attributes.items():
        try:
            os.setxattr(os.path.join(os.fsencode(directory), name),
                        "system.ntfs_attrib_be", bits.to_bytes(4, "big"))
        except OSError:
            continue
        if bits & HIDDEN_OR_SYSTEM:
            kept.add(name)
    return kept
