"""The lines kestrin writes on standard error, without their line end, as
the end-to-end tests expect them: each written out here alone, and read back
by LINE_FORMS."""
import re

NOT_RENAMED = b"Unable to lowercase "
NOW_NAMED = b" is now named "
BETWEEN_NAMES = b" is a file between two names"
BELONGS_UNDER = b"; it belongs under "
BROKE_OFF = b"Unable to read all of the directory "
NOT_YET_READ = b": files not yet read were not renamed"


def not_renamed(name):
    return NOT_RENAMED + name + b"."


def left_under(name, where):
    return name + NOW_NAMED + where + b"."


def under_two_names(name, one, other):
    return name + NOW_NAMED + one + b" and " + other + b"."


def between_names(name, carried=None):
    """`carried` is None for a temporary name that carries no other."""
    if carried is None:
        return name + BETWEEN_NAMES + b"."
    return name + BETWEEN_NAMES + BELONGS_UNDER + carried + b"."


def scan_broke_off(directory):
    """`directory` ends in its separator."""
    return BROKE_OFF + directory + NOT_YET_READ + b"."


def _form(*pieces):
    """A line read back: each None a name or path it holds, each bytes the
    line's own words."""
    return re.compile(b"".join(rb"(.+)" if piece is None else re.escape(piece)
                               for piece in pieces) + rb"\.\Z", re.S)


# Each kind of line, the first that matches a line telling its kind, and
# the names and paths it holds.
LINE_FORMS = [
    ("both", _form(None, NOW_NAMED, None, b" and ", None)),
    ("moved", _form(None, NOW_NAMED, None)),
    ("between", _form(None, BETWEEN_NAMES + BELONGS_UNDER, None)),
    ("between", _form(None, BETWEEN_NAMES)),
    ("broke off", _form(BROKE_OFF, None, NOT_YET_READ)),
    ("unable", _form(NOT_RENAMED, None)),
]
