"""The lines kestrin writes on standard error, without their line end, as
the end-to-end tests expect them: each written out here alone."""

NOT_RENAMED = b"Unable to lowercase "

def not_renamed(name):
    return NOT_RENAMED + name + b"."


def left_under(name, where):
    return name + b" is now named " + where + b"."


def under_two_names(name, one, other):
    return name + b" is now named " + one + b" and " + other + b"."


def between_names(name, carried=None):
    """`carried` is None for a temporary name that carries no other."""
    if carried is None:
        return name + b" is a file between two names."
    return name + b" is a file between two names; it belongs under " \
        + carried + b"."
