#!/usr/bin/env python3
"""The includes of src/ run one way, from the front end down to the character
model: a room includes its own files and those of the rooms it stands on,
never one above it, and no two rooms include each other. Within a room too
they run one way: no module (a header and its source, `x.h` and `x.cc`)
includes, through any others, a module that includes it.

Usage: includes.py [SRC]   (prints each include that runs the wrong way, and
each loop of modules)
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


def module_of(relative):
    """The module of a file, by its path from src/: the path without its
    suffix, so that `x.h`, `x.cc` and `x.h.in` are one."""
    return relative.split(".", 1)[0]


def modules_used(src):
    """Each module under `src` and the other modules that its files
    include."""
    src = pathlib.Path(src)
    uses = {}
    for pattern in SOURCES:
        for path in src.rglob(pattern):
            module = module_of(path.relative_to(src).as_posix())
            used = uses.setdefault(module, set())
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if module_of(included) != module:
                    used.add(module_of(included))
    return uses


def loops(src):
    """Each loop of modules under `src`, as the sorted modules that include
    one another round it, at any scale (two modules of one folder, or of
    several); none when the includes run one way. Tarjan's strongly
    connected components: a component of more than one module is a loop."""
    uses = modules_used(src)
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for used in sorted(uses.get(module, ())):
            if used not in uses:
                continue  # a header of the system or of the build
            if used not in index:
                visit(used)
                low[module] = min(low[module], low[used])
            elif used in on_stack:
                low[module] = min(low[module], index[used])
        if low[module] == index[module]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == module:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for module in sorted(uses):
        if module not in index:
            visit(module)
    return sorted(found)


def main(argv):
    src = argv[1] if len(argv) > 1 else pathlib.Path(__file__).parents[2] / "src"
    found = wrong_way(src) + [
        "a loop of includes: " + ", ".join(loop) for loop in loops(src)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
