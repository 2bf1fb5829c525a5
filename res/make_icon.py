#!/usr/bin/env python3
"""Makes kestrin.ico from the pixel maps in icon/, or checks that it matches.

Each map is one line per pixel row, top row first, one character a pixel:
a hex digit 0 to F is that colour of the standard 16-colour palette, and a
dot is transparent. The icon holds the 32x32 image first, then the 16x16
one, each 4 bits per pixel with a transparency mask.

    make_icon.py OUT.ico          write the icon
    make_icon.py --check ICO      exit 1 unless ICO is what the maps make
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = [os.path.join(HERE, "icon", "kestrin-32.txt"),
        os.path.join(HERE, "icon", "kestrin-16.txt")]

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00),
    (0x80, 0x80, 0x00), (0x00, 0x00, 0x80), (0x80, 0x00, 0x80),
    (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80),
    (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF),
    (0xFF, 0xFF, 0xFF),
]


def read_map(path):
    with open(path) as f:
        rows = [line.rstrip("\n") for line in f if line.strip()]
    size = len(rows)
    for number, row in enumerate(rows, 1):
        if len(row) != size or any(c not in "0123456789ABCDEF." for c in row):
            sys.exit(f"{path}:{number}: want {size} pixels of 0-9, A-F or .")
    return rows


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def image(rows):
    """A DIB as icons hold it: header, palette, colour rows, mask rows,
    each bottom row first."""
    size = len(rows)
    colours = b""
    mask = b""
    for row in reversed(rows):
        indices = [0 if c == "." else int(c, 16) for c in row]
        colours += padded(bytes((indices[i] << 4) | indices[i + 1]
                                for i in range(0, size, 2)))
        bits = "".join("1" if c == "." else "0" for c in row)
        mask += padded(int(bits, 2).to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return header + palette + colours + mask


def icon():
    maps = [read_map(path) for path in MAPS]
    images = [image(rows) for rows in maps]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for rows, data in zip(maps, images):
        directory += struct.pack("<BBBBHHII", len(rows), len(rows), 16, 0, 1,
                                 4, len(data), offset)
        offset += len(data)
    return directory + b"".join(images)


def main(args):
    if len(args) == 2 and args[0] == "--check":
        with open(args[1], "rb") as f:
            if f.read() != icon():
                sys.exit(f"{args[1]} differs from the pixel maps: "
                         "run make_icon.py to remake it")
        return
    if len(args) != 1:
        sys.exit(__doc__)
    with open(args[0], "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main(sys.argv[1:])
