#!/usr/bin/python3
"""Writes src/platform/posix/exfat_upcase_table.cc: the table of capitals
that an exFAT volume carries (the up-case table of its root directory), as
mkfs.exfat writes it, in runs of letters whose capital lies at one
distance, one or two apart.

    /usr/bin/python3 scripts/make_exfat_upcase_table.py OUT.cc

makes a 64 MiB image with mkfs.exfat (exfatprogs) in a temporary directory
and reads the table out of it: no mount, no root."""
import os
import struct
import subprocess
import sys
import tempfile


def upcase_table(image):
    """The 65,536 capitals of the image's up-case table, unpacked."""
    data = open(image, "rb").read()
    sector = 1 << data[108]
    cluster = sector << data[109]
    heap = struct.unpack_from("<I", data, 88)[0] * sector
    root = heap + (struct.unpack_from("<I", data, 96)[0] - 2) * cluster
    for at in range(root, root + cluster, 32):
        if data[at] == 0x82:  # the up-case table's directory entry
            first, length = struct.unpack_from("<IQ", data, at + 20)
            start = heap + (first - 2) * cluster
            units = struct.unpack_from("<%dH" % (length // 2), data, start)
            break
    else:
        raise SystemExit("no up-case table in " + image)
    table, i = [], 0
    while i < len(units):
        if units[i] == 0xFFFF and i + 1 < len(units):  # a run of identities
            table += range(len(table), len(table) + units[i + 1])
            i += 2
        else:
            table.append(units[i])
            i += 1
    table += range(len(table), 0x10000)
    return table[:0x10000]


def runs(table):
    letters = [(c, table[c] - c) for c in range(0x10000) if table[c] != c]
    out, i = [], 0
    while i < len(letters):
        first, delta = letters[i]
        last, stride, j = first, 1, i + 1
        if j < len(letters) and letters[j][1] == delta and \
                letters[j][0] - first <= 2:
            stride = letters[j][0] - first
            while j < len(letters) and letters[j][1] == delta and \
                    letters[j][0] == last + stride:
                last = letters[j][0]
                j += 1
        out.append((first, last, delta, stride))
        i = j
    return out


def main(out):
    with tempfile.TemporaryDirectory() as work:
        image = os.path.join(work, "exfat.img")
        with open(image, "wb") as f:
            f.truncate(64 * 1024 * 1024)
        subprocess.run(["mkfs.exfat", image], check=True,
                       stdout=subprocess.DEVNULL)
        ranges = runs(upcase_table(image))
    lines = ["// Written by scripts/make_exfat_upcase_table.py; do not edit.",
             '#include "platform/posix/exfat_upcase_table.h"', "",
             "namespace platform::exfat_upcase_table {", "",
             "const letter_fold_tables::UpperRange kUpperRanges[] = {"]
    # Letter and upper case are both units of the plane, so the distance is
    # kept modulo 2^16, in the table's 16 bits.
    lines += ["    {0x%04X, 0x%04X, 0x%04X, %d}," % (first, last, delta & 0xFFFF,
                                                  stride)
              for first, last, delta, stride in ranges]
    lines += ["};", "const std::size_t kUpperRangeCount = %d;" % len(ranges),
              "", "}  // namespace platform::exfat_upcase_table", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
