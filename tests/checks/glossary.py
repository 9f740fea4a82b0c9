#!/usr/bin/env python3
"""The glossary check: the table under "## Glossary" in docs/HACKING.md
against the code of src/.

    python3 tests/checks/glossary.py [HACKING.md [SRC]]

It fails when a row is broken (not three cells, a name not in backticks, a
name twice, the rows out of order), when a row's file is not in the tree
or does not declare its name (a header outside its types, a source file
anywhere; a keyword is no name), and when a
name that a header of the tree declares at namespace scope (a function, a
type, a variable, a constant, a namespace, the values of an enum without a
name) has no row: a name has one when it is the name of a row or stands in
backticks in the text of one (the offsets `img_q1` to `img_next` in the
row of `img_call`).
Each fault is printed on a line of its own; the exit status is 1 when
there is one, else 0.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
TOKEN = re.compile(r"""[A-Za-z_][A-Za-z_0-9]*|::|\d[\w.']*|\S""")
# The words of the language that a declaration's tokens may hold.
KEYWORDS = {
    "alignas", "auto", "bool", "char", "const", "constexpr", "consteval", "constinit", "double",
    "explicit", "extern", "float", "inline", "int", "long", "noexcept", "operator", "short",
    "signed", "static", "std", "thread_local", "unsigned", "void", "volatile", "size_t",
}


# C++'s keywords: never the name of a row.
CXX_WORDS = set("""
alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class concept
const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto
if inline int long mutable namespace new noexcept not nullptr operator or private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast
struct switch template this thread_local throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while
""".split())


def strip(text):
    """The code without comments, literals and preprocessor lines."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\])*'", "''", text)
    return "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("#"))


def declared(head):
    """The names a declaration at namespace scope brings in (its tokens up
    to its first brace or semicolon)."""
    while head[:1] == ["template"]:  # template <...>
        depth, i = 0, 1
        while i < len(head):
            depth += {"<": 1, ">": -1}.get(head[i], 0)
            i += 1
            if depth == 0:
                break
        head = head[i:]
    while head[:2] == ["[", "["]:  # attributes
        head = head[head.index("]") + 2:] if "]" in head else []
    if not head or head[0] in ("friend", "static_assert") or head[:2] == ["using", "namespace"]:
        return []
    if head[0] == "using":
        return head[1:2]
    if head[0] in ("struct", "class", "union", "enum", "namespace"):
        rest = [t for t in head[1:] if t not in ("class", "struct")]
        while rest[:2] == ["alignas", "("]:  # class alignas(64) workers
            rest = rest[rest.index(")") + 1:]
        return rest[:1] if rest and IDENT.fullmatch(rest[0]) else []
    names = []
    for n, part in enumerate(declarators(head[:-1])):
        depth = 0
        for i, t in enumerate(part):
            if t == "(" and depth == 0 and n == 0:
                if part[i + 1:i + 2] in (["*"], ["&"]):  # a pointer to a function
                    return [t for t in part[i + 2:i + 3] if IDENT.fullmatch(t)]
                if i and IDENT.fullmatch(part[i - 1]) and part[i - 1] not in KEYWORDS:
                    return [] if part[i - 2:i - 1] == ["operator"] else [part[i - 1]]
            if t in "([":
                depth += 1
            elif t in ")]":
                depth -= 1
            if depth == 0 and t in ("=", "[") or depth == 1 and t == "[":
                part = part[:i]
                break
        idents = [t for t in part if IDENT.fullmatch(t) and t not in KEYWORDS]
        names += idents[-1:]
    return names


def declarators(head):
    """A declaration's tokens cut at the commas outside brackets."""
    parts, part, depth = [], [], 0
    for t in head:
        if t in "([<":
            depth += 1
        elif t in ")]>":
            depth -= 1
        if t == "," and depth == 0:
            parts.append(part)
            part = []
        else:
            part.append(t)
    return parts + [part]


def exported(text, inner=False):
    """The names declared at namespace scope in a header's text; inner
    takes those inside a namespace block as well."""
    return [n for n in scoped(TOKEN.findall(strip(text)), inner) if n not in KEYWORDS]


def scoped(tokens, inner):
    """The names that the declarations of a list of tokens bring in."""
    names, head, i = [], [], 0
    while i < len(tokens):
        t = tokens[i]
        if t == ";":
            names += declared(head + [";"]) if head else []
            head = []
        elif t == "{":
            j, depth = i, 0
            while j < len(tokens):
                depth += {"{": 1, "}": -1}.get(tokens[j], 0)
                if depth == 0:
                    break
                j += 1
            body = tokens[i + 1:j]
            if head == ["enum"] or head[:2] == ["enum", ":"]:  # an enum without a name: its values
                names += [body[k] for k in range(len(body)) if IDENT.fullmatch(body[k]) and (k == 0 or body[k - 1] == ",")]
            else:
                names += declared(head + ["{"])
            if inner and head[:1] == ["namespace"]:
                names += scoped(body, inner)
            if "(" in head or head[:1] == ["namespace"]:
                head = []
            else:
                head = ["{}"]  # a type's body: what follows declares objects of it
            i = j
        elif head == ["{}"] and t != ";":
            head = [t] if IDENT.fullmatch(t) else []
        else:
            head.append(t)
        i += 1
    return names


def glossary_rows(path):
    """The rows of the glossary: (line number, cells), and the faults of its shape."""
    rows, faults, inside = [], [], False
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.startswith("## "):
                inside = line.strip() == "## Glossary"
                continue
            if not inside or not line.startswith("|"):
                continue
            cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
            if cells == ["name", "what it is", "file"] or all(set(c) <= set("-: ") for c in cells):
                continue
            if len(cells) != 3:
                faults.append("%s:%d: a row of %d cells instead of 3 (an unescaped | ?)" % (path, n, len(cells)))
                continue
            rows.append((n, cells))
    return rows, faults


def check(hacking, top):
    """The faults of the glossary against the tree, one printable line each."""
    rows, faults = glossary_rows(hacking)
    seen, covered, last = {}, {}, ""
    for n, (name, what, where) in rows:
        m = re.fullmatch(r"`([A-Za-z_][A-Za-z_0-9]*)`", name)
        f = re.fullmatch(r"`([^`]+)`", where)
        if not m or not f:
            faults.append("%s:%d: the name and the file go in backticks: %s | %s" % (hacking, n, name, where))
            continue
        name, where = m.group(1), f.group(1)
        if name in seen:
            faults.append("%s:%d: %s has a row already (line %d)" % (hacking, n, name, seen[name]))
        seen[name] = n
        if name.lower() < last.lower():
            faults.append("%s:%d: %s stands out of order (after %s)" % (hacking, n, name, last))
        last = name
        if not what:
            faults.append("%s:%d: %s says nothing" % (hacking, n, name))
        if name in CXX_WORDS:
            faults.append("%s:%d: %s is a word of the language, no name of the code" % (hacking, n, name))
        for also in re.findall(r"`([A-Za-z_][A-Za-z_0-9]*)`", what):
            covered.setdefault(also, n)
        path = os.path.join(top, where)
        if not os.path.isfile(path):
            faults.append("%s:%d: %s: there is no %s in %s" % (hacking, n, name, where, top))
            continue
        with open(path, encoding="utf-8", errors="replace") as src:
            text = src.read()
        if where.endswith(".h") and name not in exported(text, inner=True):
            faults.append("%s:%d: %s is not declared in %s (outside its types)" % (hacking, n, name, where))
        elif name not in IDENT.findall(strip(text)):
            faults.append("%s:%d: %s is no name of %s" % (hacking, n, name, where))
    for base, dirs, files in sorted(os.walk(top)):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(".h"):
                continue
            rel = os.path.relpath(os.path.join(base, file), top).replace(os.sep, "/")
            with open(os.path.join(base, file), encoding="utf-8", errors="replace") as src:
                for name in dict.fromkeys(exported(src.read())):
                    if name not in seen and name not in covered:
                        faults.append("%s: %s, declared in %s, has no row in the glossary" % (hacking, name, rel))
    return faults


def main(argv):
    hacking = argv[1] if len(argv) > 1 else os.path.join(REPO, "docs", "HACKING.md")
    top = argv[2] if len(argv) > 2 else os.path.join(REPO, "src")
    faults = check(hacking, top)
    for line in faults:
        print(line)
    if faults:
        print("glossary: %d fault%s" % (len(faults), "" if len(faults) == 1 else "s"))
        return 1
    print("glossary: every row names a name its file declares, and every name of a header has a row")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
