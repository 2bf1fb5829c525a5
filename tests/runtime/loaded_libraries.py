#!/usr/bin/env python3
"""Fails unless the native program loads nothing but the C library at start:
no libstdc++, libm or libgcc_s to find and relocate.

    loaded_libraries.py PROGRAM
"""
import os
import re
import subprocess
import sys

ALLOWED = re.compile(r"^(linux-vdso|linux-gate|libc\.so|ld-linux)")


def loaded_libraries(program):
    """The shared objects that the dynamic loader maps for `program`."""
    listing = subprocess.run([program], env=dict(os.environ,
                                                 LD_TRACE_LOADED_OBJECTS="1"),
                             capture_output=True, text=True, check=True)
    return [line.split()[0].rsplit("/", 1)[-1]
            for line in listing.stdout.splitlines() if line.strip()]


def main():
    libraries = loaded_libraries(sys.argv[1])
    unexpected = [name for name in libraries if not ALLOWED.match(name)]
    print("loaded:", " ".join(libraries))
    if not any(name.startswith("libc.so") for name in libraries):
        print("the listing names no C library: the check saw nothing")
        return 1
    if unexpected:
        print("loaded besides the C library:", " ".join(unexpected))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
