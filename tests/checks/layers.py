#!/usr/bin/env python3
"""The layer check: reads the #include lines of every file under a source
tree and fails on an include that runs against the floors.

    python3 tests/checks/layers.py [SRC]        # SRC defaults to src/

A file may include a header of its own folder, or of a folder on a lower
floor that the table of forbidden uses (NEVER) does not keep it from. It
may not include a header of a higher floor, nor one of another folder on
its own floor: floors are used from above only. The terminal back end
(console/term/) is used by main.cpp alone. Inside a folder, no two
modules (a header and the source file of the same name are one module)
may include each other, directly or round a circle. A quoted include that
names no file of the tree is an error too. Each offending include is
printed as FILE:LINE with what it breaks; the exit status is 1 when there
is one, else 0.
"""

import os
import re
import sys

# The floors, lowest first; the folders of one floor are rooms side by side.
# The folders of src/labrix/ are floors of their own inside the program.
FLOORS = [
    ["platform"],
    ["console"],
    ["toolkit"],
    ["labrix/bureau", "labrix/chain"],
    ["labrix/datafile"],
    ["labrix/entry", "labrix/import", "labrix/output"],
    ["labrix/listing"],
    ["labrix/app"],
    ["main.cpp"],
]

# Uses that are never made, with the reason (most of them the floors
# forbid as well; the reason is what the check prints).
NEVER = {
    ("platform", "console"): "the ground floor uses nothing above it",
    ("platform", "toolkit"): "the ground floor uses nothing above it",
    ("console", "toolkit"): "the screen model knows no widgets",
    ("toolkit", "labrix/app"): "the toolkit knows no program",
    ("toolkit", "labrix/chain"): "the toolkit knows no records",
    ("toolkit", "labrix/bureau"): "the toolkit knows no records",
    ("labrix/chain", "labrix/app"): "the chain knows no program",
    ("labrix/chain", "labrix/import"): "the chain knows no readers",
    ("labrix/chain", "labrix/output"): "the chain knows no outputs",
    ("labrix/chain", "labrix/datafile"): "the chain knows no files",
    ("labrix/chain", "labrix/entry"): "the chain knows no forms",
    ("labrix/bureau", "labrix/app"): "the lookup knows no program",
    ("labrix/bureau", "labrix/import"): "the bureau list reads lines below the readers",
    ("labrix/bureau", "labrix/chain"): "the lookup knows no chain",
    ("labrix/bureau", "labrix/output"): "the lookup knows no outputs",
    ("labrix/datafile", "labrix/app"): "the data file knows no program",
    ("labrix/datafile", "labrix/import"): "the data file knows no readers",
    ("labrix/datafile", "labrix/output"): "the data file knows no outputs",
    ("labrix/import", "labrix/app"): "readers know no program",
    ("labrix/import", "labrix/output"): "readers know no outputs",
    ("labrix/import", "labrix/entry"): "readers share the QSO-line module, not the form",
    ("labrix/output", "labrix/app"): "outputs know no program",
    ("labrix/output", "labrix/import"): "outputs know no readers",
    ("labrix/output", "labrix/entry"): "outputs know no forms",
    ("labrix/entry", "labrix/app"): "the form knows no program",
    ("labrix/entry", "labrix/import"): "the form knows no readers",
    ("labrix/entry", "labrix/output"): "the form knows no outputs",
}

# Folders inside a room that only the rooms named may use besides
# themselves: the terminal back end, the one place that includes curses,
# is installed by the program's main and never used by the core.
KEPT = {
    "console/term/": ("main.cpp",),
}

FLOOR_OF = {room: n for n, rooms in enumerate(FLOORS) for room in rooms}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def room_of(rel):
    """The folder (room) of a path relative to the source tree."""
    parts = rel.split("/")
    if len(parts) == 1:
        return parts[0]
    if parts[0] == "labrix" and len(parts) > 2:
        return "labrix/" + parts[1]
    return parts[0]


def module_of(rel):
    """A header and the source file of the same name are one module."""
    return os.path.splitext(rel)[0]


def sources(top):
    """Every source file of the tree, as paths relative to it, sorted."""
    found = []
    for base, dirs, files in os.walk(top):
        dirs.sort()
        for name in files:
            if name.endswith(SOURCES):
                found.append(os.path.relpath(os.path.join(base, name), top).replace(os.sep, "/"))
    return sorted(found)


def includes(top, rel):
    """The quoted includes of a file: (line number, as written, resolved or None)."""
    out = []
    with open(os.path.join(top, rel), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(top, name)):
                out.append((n, name, os.path.normpath(name).replace(os.sep, "/")))
            elif os.path.isfile(os.path.join(top, beside)):
                out.append((n, name, beside))
            else:
                out.append((n, name, None))
    return out


def use_fault(src, dst):
    """Why room src may not use room dst, or None when it may."""
    if src == dst or src not in FLOOR_OF or dst not in FLOOR_OF:
        return None  # a folder in no floor is reported once, by check
    if (src, dst) in NEVER:
        return "%s may never use %s: %s" % (src, dst, NEVER[(src, dst)])
    if FLOOR_OF[dst] > FLOOR_OF[src]:
        return "%s is on a higher floor than %s" % (dst, src)
    if FLOOR_OF[dst] == FLOOR_OF[src]:
        return "%s and %s are rooms of one floor" % (src, dst)
    return None


def kept_fault(rel, target):
    """Why rel may not use target, a file of a kept folder, or None."""
    for folder, users in KEPT.items():
        if target.startswith(folder) and not rel.startswith(folder) and room_of(rel) not in users:
            return "%s is used by %s alone" % (folder, ", ".join(users))
    return None


def circles(edges):
    """The circles among modules: lists of modules, each a strongly
    connected group of more than one (Tarjan's algorithm)."""
    index, low, stack, onstack, groups = {}, {}, [], set(), []
    nodes = sorted(set(edges) | {d for ds in edges.values() for d in ds})

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        onstack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in onstack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                onstack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in nodes:
        if v not in index:
            visit(v)
    return groups


def check(top):
    """The faults of the tree, one printable line each."""
    faults = []
    edges, where = {}, {}
    for room in sorted({room_of(rel) for rel in sources(top)} - set(FLOOR_OF)):
        faults.append("%s: a folder in no floor: give it one in FLOORS (tests/checks/layers.py)"
                      " and in the table of docs/HACKING.md" % room)
    for rel in sources(top):
        for n, name, target in includes(top, rel):
            at = "%s:%d: #include \"%s\"" % (rel, n, name)
            if target is None:
                faults.append("%s: no such file in the tree" % at)
                continue
            why = use_fault(room_of(rel), room_of(target)) or kept_fault(rel, target)
            if why:
                faults.append("%s: %s" % (at, why))
            # A circle through two folders has an include against the floors
            # on it, reported above; circles inside a folder are found here.
            a, b = module_of(rel), module_of(target)
            if a != b and room_of(rel) == room_of(target):
                edges.setdefault(a, set()).add(b)
                where.setdefault((a, b), at)
    for group in circles(edges):
        members = set(group)
        links = sorted(where[(a, b)] for a in group for b in edges.get(a, ()) if b in members)
        faults.append("modules that include each other: %s\n    %s"
                      % (", ".join(group), "\n    ".join(links)))
    return faults


def main(argv):
    top = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    top = os.path.normpath(top)
    if not os.path.isdir(top):
        print("layers: %s is no directory" % top, file=sys.stderr)
        return 2
    faults = check(top)
    for line in faults:
        print(line)
    if faults:
        print("layers: %d fault%s in %s" % (len(faults), "" if len(faults) == 1 else "s", top))
        return 1
    print("layers: every include of %s keeps to the floors" % top)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
