"""The directories and arguments that both builds are run on.

Each case names the files kestrin must rename (`renamed`) and those it must
report (`failed`), and its exit status when run as it stands. Platform
differences are marked where they arise:
  wine_failed  entries that Wine reports and POSIX passes over
  wine_twin_found  Wine delivers one entry only for a pattern without
               wildcards: beside its twin, the file itself is not found
  fat          whether the case can be made on FAT, which ignores case
"""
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
    wine_twin_found: bool = False
    fat: bool = True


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
         renamed={b"README.TXT"}, wine_twin_found=True),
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
]


def case_id(case):
    return case.id
