#!/usr/bin/env python3
"""Summary of the benchmark runs: one row per path and size.

Reads the JSON files that Google Benchmark wrote (--benchmark_out) and
prints a Markdown table: time per record (the fastest repetition), its
growth from the smallest size, peak memory per record (the largest of the
repetitions) and the ratio to the path's baseline measured in the same run
(the benchmark named by its label "vs:NAME", same size); then whether each
path meets its targets at the largest size.  --brief prints one row per
path instead (the table of README.md).
"""
import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    """(path, n) -> {'ns': fastest ns per record, 'peak': bytes, 'base': name}"""
    runs = {}
    order = []
    for p in paths:
        with open(p) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration":
                continue
            parts = b["name"].split("/")
            path, n = parts[0], int(parts[1])
            key = (path, n)
            if key not in runs:
                runs[key] = {"ns": None, "peak": 0.0, "base": None, "error": None}
                order.append(key)
            r = runs[key]
            if b.get("error_occurred"):
                r["error"] = b.get("error_message", "error")
                continue
            ns = b["real_time"] * UNIT_NS[b.get("time_unit", "ns")] / n
            r["ns"] = ns if r["ns"] is None else min(r["ns"], ns)
            r["peak"] = max(r["peak"], b.get("peak_B_per_rec", 0.0))
            label = b.get("label", "")
            if label.startswith("vs:"):
                r["base"] = label[3:]
    return runs, order


def fmt(x, digits=2):
    return "-" if x is None else f"{x:.{digits}f}"


def table(runs, order):
    sizes = sorted({n for _, n in order})
    smallest = sizes[0] if sizes else 0
    rows = ["| path | n | ns/record | growth from 10^4 | peak B/record | baseline | ratio to baseline |",
            "|---|---:|---:|---:|---:|---|---:|"]
    for path, n in order:
        r = runs[(path, n)]
        if r["error"]:
            rows.append(f"| {path} | {n} | skipped: {r['error']} | | | | |")
            continue
        first = runs.get((path, smallest), {}).get("ns")
        growth = r["ns"] / first if first else None
        base = runs.get((r["base"], n)) if r["base"] else None
        ratio = r["ns"] / base["ns"] if base and base["ns"] else None
        peak = f"{r['peak']:.0f}" if r["peak"] else "-"
        rows.append(f"| {path} | {n} | {r['ns']:.0f} | {fmt(growth)} | {peak} | {r['base'] or '-'} | {fmt(ratio)} |")
    return "\n".join(rows)


RECORD = 173  # bytes of a record in the data file
LOADSAVE = ("rddat_sorted", "rddat_log", "wtdata_save")
ROAD = "labrix_road"


def largest(order, path):
    """The largest size a path was measured at (the PDF paths stop short)."""
    return max(m for p, m in order if p == path)


def targets(runs, order):
    """The targets at each path's largest size, one line each: met or missed."""
    sizes = sorted({n for _, n in order})
    if not sizes:
        return ""
    small, big = sizes[0], sizes[-1]
    lines = []
    for path, n in order:
        r = runs[(path, n)]
        if n != largest(order, path) or not r["base"] or r["error"]:
            continue
        first = runs.get((path, small), {}).get("ns")
        growth = r["ns"] / first if first else None
        base = runs.get((r["base"], n), {})
        ratio = r["ns"] / base["ns"] if base.get("ns") else None
        peak = max(runs[(p, m)]["peak"] for p, m in order if p == path)
        checks = [("growth <= 2", growth is not None and growth <= 2, fmt(growth)),
                  (f"peak <= {2 * RECORD} B/record at every size", peak <= 2 * RECORD, f"{peak:.0f}")]
        if path in LOADSAVE:
            checks.append((f"within 5x of {r['base']}", ratio is not None and ratio <= 5, fmt(ratio)))
        if path == ROAD:
            checks.append((f"faster than {r['base']}", ratio is not None and ratio < 1, fmt(ratio)))
        for what, ok, value in checks:
            at = "" if n == big else f" (n = {n})"
            lines.append(f"| {path}{at} | {what} | {value} | {'met' if ok else 'MISSED'} |")
    head = [f"| path at n = {big} | target | measured | |", "|---|---|---:|---|"]
    return "\n".join(head + lines)


def brief(runs, order):
    """One row per path that has a baseline: the smallest and largest size."""
    sizes = sorted({n for _, n in order})
    small, big = sizes[0], sizes[-1]
    rows = [f"| path | ns/record at {small} | at {big} | growth | peak B/record | baseline | ratio |",
            "|---|---:|---:|---:|---:|---|---:|"]
    for path, n in order:
        r = runs[(path, n)]
        if n != largest(order, path) or not r["base"] or r["error"]:
            continue
        first = runs.get((path, small), {}).get("ns")
        base = runs.get((r["base"], n), {})
        ratio = r["ns"] / base["ns"] if base.get("ns") else None
        growth = r["ns"] / first if first else None
        at = "" if n == big else f" (at {n})"
        rows.append(f"| {path} | {fmt(first, 0)} | {r['ns']:.0f}{at} | {fmt(growth)} | {r['peak']:.0f} | "
                    f"{r['base']} ({fmt(base.get('ns'), 0)}) | {fmt(ratio)} |")
    return "\n".join(rows)


def main():
    args = sys.argv[1:]
    short = bool(args) and args[0] == "--brief"
    if short:
        args = args[1:]
    if not args:
        sys.exit("usage: summary.py [--brief] RESULT.json...")
    runs, order = load(args)
    print(brief(runs, order) if short else table(runs, order))
    print()
    print(targets(runs, order))


if __name__ == "__main__":
    main()
