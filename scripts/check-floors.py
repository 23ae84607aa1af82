#!/usr/bin/env python3
"""The tree's floors run one way: a file of platform/, src/ or host/ includes only headers of its
own floor and of the floors below it. Lists every include that reaches up, and fails when there
is one.

    python3 scripts/check-floors.py [TOP]
"""
import os
import re
import sys

# Lowest first. A file belongs to the floor of the longest prefix that holds it.
FLOORS = [
    "include/halvexa",
    "platform",
    "src/common/log",
    "src/common",
    "src/db",
    "src/core",
    "src/services",
    "src/entry",
    "host",
]
# Where a quoted include is looked for after the including file's own folder, as the build does.
SEARCH = ["include", "src", "platform/win", "platform/tickvane"]
WALKED = ["platform", "src", "host"]
SOURCES = (".h", ".hpp", ".c", ".cpp", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(rel):
    best = None
    for level, prefix in enumerate(FLOORS):
        if rel == prefix or rel.startswith(prefix + "/"):
            if best is None or len(prefix) > len(FLOORS[best]):
                best = level
    return best


def resolve(top, rel, name):
    for base in [os.path.dirname(rel)] + SEARCH:
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None  # generated in the build folder, or a system header


def upward_includes(top):
    for root in WALKED:
        for folder, _, names in os.walk(os.path.join(top, root)):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                rel = os.path.relpath(os.path.join(folder, name), top)
                own = floor_of(rel)
                with open(os.path.join(top, rel), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        target = m and resolve(top, rel, m.group(1))
                        if not target:
                            continue
                        theirs = floor_of(target)
                        if own is not None and theirs is not None and theirs > own:
                            yield f"{rel}:{number}: includes {target}, a floor above ({FLOORS[theirs]} over {FLOORS[own]})"


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(upward_includes(os.path.abspath(top)))
    for line in found:
        print(line)
    if found:
        print(f"check-floors: {len(found)} include(s) reach a higher floor", file=sys.stderr)
        return 1
    print("check-floors: every include of platform/, src/ and host/ stays on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
