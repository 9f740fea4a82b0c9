#!/usr/bin/env python3
"""Build and check LABRIX's bureau list BUREAU.LST from the country file cty.dat.

    mkbureau.py CTY_DAT NO_BUREAU_TXT > BUREAU.LST
    mkbureau.py --check BUREAU.LST [CTY_DAT [CALLS ...]]

Build mode reads cty.dat (the "big" country file, as shipped by Debian's
hamradio-files package) and the list of DXCC entities without an incoming QSL
bureau, condenses cty.dat's prefixes to a small table that the program's
lookup resolves the same way, checks the result and writes it to stdout.

Check mode verifies a BUREAU.LST against the line rules of the program's
reader and, given cty.dat, that every plain prefix of cty.dat resolves to the
same entity as in cty.dat itself and that no call cty.dat lists (nor any call
in the optional CALLS files, one a line, such as MASTER.SCP) resolves worse
than with cty.dat's prefixes alone.

Standard library only; output is deterministic for given inputs.
"""

import re
import sys

# --- limits of the program's reader -----------------------------------------

MAX_LINE = 248          # characters per line, line end included
MAX_ENTRIES = 2499      # table entries, every prefix piece of every line
TARGET_ENTRIES = 2300   # what the shipped list stays below, room for operators
MAX_PIECE = 11          # longer pieces are cut by the reader
MAX_PREFIX = 6          # pieces of 7..11 characters only match whole calls
MAX_DPX_MARKED = 6      # country key is the DPX
MAX_DPX_UNMARKED = 5    # country key is "^" + DPX
FORBIDDEN = set(" :-*&#!@$=|")

# Overrides that cty.dat may attach to an alias: (CQ) [ITU] <lat/long> {cont} ~tz~
OVERRIDES = re.compile(r"\([^)]*\)|\[[^\]]*\]|<[^>]*>|\{[^}]*\}|~[^~]*~")


class Entity:
    def __init__(self, name, primary):
        self.name = name
        self.primary = primary          # as cty.dat writes it, "*" included
        self.wae = primary.startswith("*")
        self.plain = []                 # alias prefixes, file order, no repeats
        self.exact = []                 # exact calls, without "="


def read_cty(path):
    """Parse cty.dat into a list of Entity, and the version it names (or None)."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    entities = []
    cur = None
    pending = ""
    for lineno, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        if not line[0].isspace():
            fields = line.split(":")
            if len(fields) < 9 or cur is not None and pending:
                raise ValueError("%s:%d: not a cty.dat record line" % (path, lineno))
            cur = Entity(fields[0].strip(), fields[7].strip())
            entities.append(cur)
            continue
        if cur is None:
            raise ValueError("%s:%d: alias line before any record" % (path, lineno))
        pending += line.strip()
        if not pending.endswith(";"):
            continue
        for alias in pending[:-1].split(","):
            alias = OVERRIDES.sub("", alias).strip().upper()
            if not alias:
                continue
            if alias.startswith("="):
                if alias[1:] not in cur.exact:
                    cur.exact.append(alias[1:])
            elif alias not in cur.plain:
                cur.plain.append(alias)
        pending = ""
    if pending:
        raise ValueError("%s: alias list not ended by ';'" % path)
    version = None
    for e in entities:
        for call in e.exact:
            m = re.fullmatch(r"VER(\d{8})", call)
            if m:
                version = m.group(1)
    return entities, version


def read_no_bureau(path, entities):
    """Primary prefixes (upper case) of the entities listed as having no bureau."""
    by_primary = {e.primary.upper(): e for e in entities if not e.wae}
    result = set()
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            pfx = parts[0].upper()
            if pfx not in by_primary:
                raise ValueError("%s:%d: %s is no DXCC entity of cty.dat" % (path, lineno, parts[0]))
            name = parts[1].strip() if len(parts) > 1 else ""
            if name and name.upper() != by_primary[pfx].name.upper():
                print("mkbureau: %s:%d: %s is named %r in cty.dat, not %r"
                      % (path, lineno, parts[0], by_primary[pfx].name, name), file=sys.stderr)
            result.add(pfx)
    return result


def longest(table, s, shorter_only=False):
    """Value of the longest key of table that is a leading part of s."""
    n = len(s) - 1 if shorter_only else len(s)
    for i in range(n, 0, -1):
        v = table.get(s[:i])
        if v is not None:
            return v
    return None


def clean_name(name):
    """A country name the reader can hold: no ':' or ';', not read as a mark or comment."""
    out = name.replace(":", " -").replace(";", ",").strip()
    out = out.lstrip("*; ")
    return out or "Unnamed"


def choose_dpx(e, full):
    """The main prefix for entity e, given full: plain prefix -> entity name.

    Returns (dpx, note). The DPX is cty.dat's primary prefix where that is one
    of the entity's prefixes, or a prefix no other entity owns; else one of the
    entity's own plain prefixes, those starting like the primary prefix first,
    then the shortest; else (cty.dat tells the entity apart by exact calls
    only) a key that starts no prefix and next to no call: the primary prefix
    without its "/" and with a "/" added, e.g. "SV/a" -> "SVA/", "VK0H" ->
    "VK0H/". Such a key takes no call away from the entity that owns the
    primary prefix, as "SV/A" would take SV/AA1XX from Greece.
    """
    p = e.primary.upper()
    if "/" not in p and longest(full, p) in (e.name, None):
        return p, None
    if e.plain:
        stem = p.split("/")[0]
        order = {a: i for i, a in enumerate(e.plain)}
        best = min(e.plain, key=lambda a: (not a.startswith(stem), len(a), order[a]))
        return best, "cty.dat prefix %s" % e.primary
    return p.replace("/", "") + "/", "cty.dat prefix %s, found there by exact calls only" % e.primary


def condense(entities):
    """Rows (entity, dpx, prefixes, note) for the DXCC entities.

    A plain prefix is dropped when the longest shorter entry of the table
    (kept prefixes and all DPXs) already belongs to the same entity; going
    from short to long makes one pass enough.
    """
    dxcc = [e for e in entities if not e.wae]
    full = {}
    for e in dxcc:
        for a in e.plain:
            if a in full and full[a] != e.name:
                raise ValueError("prefix %s belongs to %s and %s" % (a, full[a], e.name))
            full[a] = e.name
    dpx = {}
    notes = {}
    owner_of_dpx = {}
    for e in dxcc:
        d, note = choose_dpx(e, full)
        if d in owner_of_dpx or (d in full and full[d] != e.name):
            raise ValueError("main prefix %s of %s is taken" % (d, e.name))
        if len(d) > MAX_DPX_UNMARKED or FORBIDDEN & set(d):
            # kept short enough that an operator may clear or set the mark
            raise ValueError("main prefix %s of %s does not fit a key" % (d, e.name))
        dpx[e.name] = d
        notes[e.name] = note
        owner_of_dpx[d] = e.name
    table = dict(owner_of_dpx)
    kept = {e.name: [] for e in dxcc}
    for a in sorted(full, key=lambda a: (len(a), a)):
        if a in owner_of_dpx:
            continue
        if longest(table, a, shorter_only=True) != full[a]:
            table[a] = full[a]
            kept[full[a]].append(a)
    rows = []
    for e in dxcc:
        rows.append((e, dpx[e.name], sorted(kept[e.name]), notes[e.name]))
    return rows


HEADER = """\
; BUREAU.LST - LABRIX's table of DXCC entities, their prefixes and whether
; each has an incoming QSL bureau.
;
; Line form:   [*]COUNTRY NAME: DPX,PX1,PX2,...,PXn;  comment
;   *      in the first column: the country has an incoming QSL bureau.
;          No "*": the country has none.
;   NAME   any text up to the first colon (no ":" or ";" in it).
;   DPX    the country's main prefix, the first of its prefixes; it is the
;          country's key (at most 6 characters, or 5 on a line without "*").
;   PXn    further prefixes, separated by commas without blanks; a call
;          belongs to the country whose longest prefix starts the call.
;          Pieces of 7 to 11 characters match whole calls only.
;   ;      ends the prefix list; the rest of the line is a comment, and a
;          line starting with ";" is a comment line.
; A country with more prefixes than fit on one line (248 characters with
; the line end) goes on further lines with the same name, mark and DPX.
; At most 2499 prefixes in all, every DPX repeat counted.
;
; Source: cty.dat, the country file by Jim Reisert AD1C, as shipped in
; Debian's hamradio-files package, MIT licence; cty.dat version {version}.
; Its prefixes are condensed (exact calls dropped, a prefix left out where a
; shorter one already gives the same country); DARC WAE-only entities are
; left out, their prefixes fall to the DXCC entity they belong to.
; The "*" marks follow a compiled list of entities without an incoming
; bureau, which goes out of date: check the marks against your own bureau's
; current list and add or remove "*" as needed.
;
; {entities} entities, {marked} with "*", {unmarked} without; {entries} prefix entries.
; Built by tools/mkbureau/mkbureau.py. Operators may add lines and set or
; clear "*" here; a rebuild starts again from cty.dat and the compiled list.
;"""


def render(rows, no_bureau, version):
    name_width = max(len(clean_name(e.name)) for e, _, _, _ in rows) + 2
    out = []
    marked = unmarked = entries = 0
    rows = sorted(rows, key=lambda r: (clean_name(r[0].name).upper(), r[0].name))
    for e, dpx, prefixes, note in rows:
        name = clean_name(e.name)
        has_bureau = e.primary.upper() not in no_bureau
        marked += has_bureau
        unmarked += not has_bureau
        comments = []
        if name != e.name:
            comments.append("DXCC name %s" % e.name)
        if note:
            comments.append(note)
        column = (name + ":").ljust(name_width)
        head = "*" + column if has_bureau else column + " "
        first = True
        rest = [p for p in prefixes if p != dpx]
        while first or rest:
            comment = "  " + "; ".join(comments) if first and comments else ""
            line = head + dpx
            entries += 1
            while rest and len(line) + 1 + len(rest[0]) + 1 + len(comment) + 1 <= MAX_LINE:
                line += "," + rest.pop(0)
                entries += 1
            out.append(line + ";" + comment)
            first = False
    header = HEADER.format(version=version or "unknown", entities=len(rows), marked=marked,
                           unmarked=unmarked, entries=entries)
    return header + "\n" + "\n".join(out) + "\n"


# --- the reader's view, for checking ----------------------------------------

def parse_list(text):
    """Lines of a BUREAU.LST as the program reads them.

    Returns (countries, entries, errors, count, longest_line): countries maps
    key -> name, entries maps piece -> key; count is the number of entries,
    DPX repeats included; longest_line counts the line end.
    """
    errors = []
    countries = {}
    entries = {}
    count = 0
    longest_line = 0
    raw_lines = text.split("\n")
    if raw_lines and raw_lines[-1] == "":
        raw_lines.pop()
    for n, raw in enumerate(raw_lines, 1):
        longest_line = max(longest_line, len(raw) + 1)
        if len(raw) + 1 > MAX_LINE:
            errors.append("line %d: %d characters with its line end, over %d" % (n, len(raw) + 1, MAX_LINE))
        line = raw.rstrip("\r").upper()
        if line.startswith(";"):
            continue
        if not line.strip():
            errors.append("line %d: empty line" % n)
            continue
        marked = line.startswith("*")
        body = line[1:] if marked else line
        colon = body.find(":")
        semi = body.find(";")
        if colon < 0 or semi < 0 or semi < colon:
            errors.append("line %d: needs NAME: prefixes;" % n)
            continue
        name = body[:colon].strip()
        if not name:
            errors.append("line %d: no country name" % n)
        plist = body[colon + 1:semi].lstrip(" ")
        pieces = plist.split(",")
        bad = False
        for p in pieces:
            if not p:
                errors.append("line %d: empty prefix" % n)
                bad = True
            elif FORBIDDEN & set(p):
                errors.append("line %d: forbidden character in %r" % (n, p))
                bad = True
            elif len(p) > MAX_PIECE:
                errors.append("line %d: %s is over %d characters" % (n, p, MAX_PIECE))
                bad = True
        if bad:
            continue
        dpx = pieces[0]
        if len(dpx) > (MAX_DPX_MARKED if marked else MAX_DPX_UNMARKED):
            errors.append("line %d: main prefix %s is longer than %d characters, "
                          "the most on a line %s \"*\""
                          % (n, dpx, MAX_DPX_MARKED if marked else MAX_DPX_UNMARKED,
                             "with" if marked else "without"))
        key = dpx if marked else "^" + dpx
        if key in countries and countries[key] != name:
            errors.append("line %d: key %s already names %s" % (n, key, countries[key]))
        countries.setdefault(key, name)
        for p in pieces:
            count += 1
            if p in entries and entries[p] != key:
                errors.append("line %d: %s is already a prefix of %s" % (n, p, entries[p]))
            entries.setdefault(p, key)
    names = {}
    for key, name in countries.items():
        if name in names:
            errors.append("%s has two keys, %s and %s" % (name, names[name], key))
        names[name] = key
    if count > MAX_ENTRIES:
        errors.append("%d entries, over %d" % (count, MAX_ENTRIES))
    return countries, entries, errors, count, longest_line


def reader_lookup(entries, countries, call):
    """Country name the program finds for call."""
    call = call.upper()
    if MAX_PREFIX < len(call) <= MAX_PIECE and call in entries:
        return countries[entries[call]]
    for i in range(min(len(call), MAX_PREFIX), 0, -1):
        key = entries.get(call[:i])
        if key is not None:
            return countries[key]
    return None


def check(text, entities=None, call_files=()):
    """Errors and figures for the list text; with entities also its agreement with cty.dat."""
    countries, entries, errors, count, longest_line = parse_list(text)
    stats = {
        "countries": len(countries),
        "marked": sum(1 for k in countries if not k.startswith("^")),
        "unmarked": sum(1 for k in countries if k.startswith("^")),
        "entries": count,
        "longest_line": longest_line,
    }
    if count > TARGET_ENTRIES:
        print("mkbureau: warning: %d entries, over the %d kept free for operators"
              % (count, TARGET_ENTRIES), file=sys.stderr)
    if entities is None:
        return errors, stats
    dxcc = [e for e in entities if not e.wae]
    full = {}
    for e in dxcc:
        for a in e.plain:
            full[a] = clean_name(e.name).upper()
    listed = {n for n in countries.values()}
    for e in dxcc:
        if clean_name(e.name).upper() not in listed:
            errors.append("%s is missing" % e.name)
    # Every plain prefix of cty.dat, WAE-only records included, must come out
    # as cty.dat's own prefixes give it.
    prefixes = sorted({a for e in entities for a in e.plain})
    wrong = 0
    for a in prefixes:
        want = longest(full, a)
        got = reader_lookup(entries, countries, a)
        if got != want:
            wrong += 1
            if wrong <= 20:
                errors.append("prefix %s gives %s, cty.dat %s" % (a, got, want))
    stats["prefixes_checked"] = len(prefixes)
    # Calls: the list drops exact calls, so a call may come out as cty.dat's
    # prefixes give it, or as cty.dat's exact entry gives it; nothing else.
    exact = {}
    for e in dxcc:
        for c in e.exact:
            exact[c] = clean_name(e.name).upper()
    calls = {c for e in entities for c in e.exact}
    for path in call_files:
        with open(path, encoding="latin-1") as f:
            calls.update(l.strip().upper() for l in f if l.strip() and not l.startswith("#"))
    worse = better = 0
    for c in sorted(calls):
        by_prefix = longest(full, c)
        got = reader_lookup(entries, countries, c)
        if got == by_prefix:
            continue
        if got == exact.get(c, by_prefix):
            better += 1
            continue
        worse += 1
        if worse <= 20:
            errors.append("call %s gives %s, cty.dat %s" % (c, got, exact.get(c, by_prefix)))
    stats["calls_checked"] = len(calls)
    stats["calls_better_than_prefixes"] = better
    if wrong:
        errors.append("%d prefixes disagree with cty.dat" % wrong)
    if worse:
        errors.append("%d calls come out worse than with cty.dat's prefixes" % worse)
    return errors, stats


def report(stats):
    for k, v in stats.items():
        print("%s: %s" % (k.replace("_", " "), v), file=sys.stderr)


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        with open(argv[1], encoding="latin-1", newline="") as f:
            text = f.read()
        entities = read_cty(argv[2])[0] if len(argv) >= 3 else None
        errors, stats = check(text, entities, argv[3:])
        for err in errors:
            print("mkbureau: %s: %s" % (argv[1], err), file=sys.stderr)
        report(stats)
        print("check %s" % ("failed" if errors else "passed"), file=sys.stderr)
        return 1 if errors else 0
    if len(argv) != 2 or argv[0].startswith("-"):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    entities, version = read_cty(argv[0])
    no_bureau = read_no_bureau(argv[1], entities)
    rows = condense(entities)
    text = render(rows, no_bureau, version)
    errors, stats = check(text, entities)
    if errors:
        for err in errors:
            print("mkbureau: %s" % err, file=sys.stderr)
        return 1
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
