#!/usr/bin/env python3
"""The includes of src/ run one way, from the front end down to the character
model: a room includes its own files and those of the rooms it stands on,
never one above it, and no two rooms include each other.

Usage: includes.py [SRC]   (prints each include that runs the wrong way)
"""
import pathlib
import re
import sys

# Each room of src/, by its folder, and the rooms it may use. docs/design.md
# draws the same map.
ROOMS = {
    ".": ("rename", "platform", "text"),
    "rename": ("platform", "text"),
    "platform/posix": ("platform", "text"),
    "platform/win32": ("platform", "text"),
    "platform": ("text",),
    "text": (),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ("*.h", "*.cc", "*.h.in")


def floors_of(rooms):
    """Each room's floor, counted from the ground; a room may use only rooms
    on lower floors. None where the map itself runs in a circle."""
    floors = {}
    while len(floors) < len(rooms):
        placed = {room: 1 + max((floors[u] for u in uses), default=0)
                  for room, uses in rooms.items()
                  if room not in floors and all(u in floors for u in uses)}
        if not placed:
            return None
        floors.update(placed)
    return floors


def room_of(relative):
    """The room of a file, by its path from src/: the folder that holds it."""
    return pathlib.PurePosixPath(relative).parent.as_posix()


def wrong_way(src):
    """Every include under `src` that the map does not allow, as lines of
    text; none when the includes run one way."""
    src = pathlib.Path(src)
    if floors_of(ROOMS) is None:
        return ["the map of rooms runs in a circle"]
    found = []
    files = sorted(p for pattern in SOURCES for p in src.rglob(pattern))
    for path in files:
        relative = path.relative_to(src).as_posix()
        room = room_of(relative)
        if room not in ROOMS:
            found.append(f"{relative}: its folder is no room of the map")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = room_of(included)
            if target != room and target not in ROOMS[room]:
                found.append(f"{relative}: includes {included}, "
                             f"which {room} may not use")
    return found


def main(argv):
    src = argv[1] if len(argv) > 1 else pathlib.Path(__file__).parents[2] / "src"
    found = wrong_way(src)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
