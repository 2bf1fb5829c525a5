"""Small directory trees: made from a list of entries, read back whole."""
import os
import socket
import stat

UPPER = bytes(range(ord("A"), ord("Z") + 1))
LOWER = bytes(range(ord("a"), ord("z") + 1))
ASCII_LOWER = bytes.maketrans(UPPER, LOWER)


def lower_ascii(name):
    """The name kestrin gives: A to Z lowered, every other byte kept."""
    return name.translate(ASCII_LOWER)


def lowered_path(path):
    """Only the last component of a path changes."""
    head, _, tail = path.rpartition(b"/")
    return (head + b"/" if head else b"") + lower_ascii(tail)


def contents_of(path):
    return b"contents of " + path


def make(root, entries):
    """Entries are (kind, relative path): file, readonly, dir, fifo, socket, or
    twin (a file whose contents differ from what its name would give); or
    ("link", relative path, target)."""
    root = os.fsencode(root)
    for kind, path, *target in entries:
        full = os.path.join(root, path)
        parent = os.path.dirname(full)
        os.makedirs(parent, exist_ok=True)
        if kind == "link":
            os.symlink(target[0], full)
        elif kind == "dir":
            os.mkdir(full)
        elif kind == "fifo":
            os.mkfifo(full)
        elif kind == "socket":
            with socket.socket(socket.AF_UNIX) as bound:
                bound.bind(full)
        else:
            with open(full, "wb") as f:
                f.write(b"twin " + path if kind == "twin" else contents_of(path))
            if kind == "readonly":
                os.chmod(full, 0o444)


def snapshot(root):
    """Every entry below root: its relative path, its kind and contents."""
    root = os.fsencode(root)
    found = {}
    for parent, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(parent, name)
            relative = os.path.relpath(full, root)
            mode = os.lstat(full).st_mode
            if stat.S_ISLNK(mode):
                found[relative] = ("link", os.readlink(full))
            elif stat.S_ISDIR(mode):
                found[relative] = ("dir", None)
            elif stat.S_ISREG(mode):
                with open(full, "rb") as f:
                    found[relative] = ("file", f.read())
            else:
                found[relative] = ("other", None)
    return found


def after_renames(before, renamed):
    """What `before` becomes when each path in `renamed` is lowercased."""
    after = dict(before)
    for path in renamed:
        after[lowered_path(path)] = after.pop(path)
    return after
