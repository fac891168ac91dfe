#!/usr/bin/env python3
"""Reads the benchmarks' BENCH lines from a results folder of scripts/bench-run
and prints one table (figure, ours, reference, ratio, target, holds); with
--json writes the same rows to a file. Then names each listed program that
failed, timed out, printed no figure or never ran, and ends with how many of
the listed programs ran. Exits 1 when any of them did not run to its figures;
a figure that misses its target is news, not a failed run."""

import json
import re
import shlex
import signal
import sys
from pathlib import Path


def parse_line(line):
    try:
        words = shlex.split(line)
    except ValueError:
        return None
    if len(words) < 2 or words[0] != "BENCH":
        return None
    row = {"figure": words[1]}
    for word in words[2:]:
        key, _, value = word.partition("=")
        row[key] = value
    return row


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


NUMBER = r"(-?[0-9.eE+]+)"
BOUND = re.compile(r"(ratio|value)(<=|>=|<|>)" + NUMBER)
RANGE = re.compile(NUMBER + r"<=(ratio|value)<=" + NUMBER)
COMPARE = {"<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b, "<": lambda a, b: a < b, ">": lambda a, b: a > b}


def holds(target, value, ratio):
    """Whether the figure meets its target; None when it has none."""
    target = target or ""
    if match := RANGE.fullmatch(target):
        subject = ratio if match.group(2) == "ratio" else value
        return subject is not None and float(match.group(1)) <= subject <= float(match.group(3))
    if match := BOUND.fullmatch(target):
        subject = ratio if match.group(1) == "ratio" else value
        return subject is not None and COMPARE[match.group(2)](subject, float(match.group(3)))
    return None


def short(target):
    target = target or ""
    if match := RANGE.fullmatch(target):
        return f"{float(match.group(1)):g} <= {match.group(2)} <= {float(match.group(3)):g}"
    if match := BOUND.fullmatch(target):
        return f"{match.group(1)} {match.group(2)} {float(match.group(3)):g}"
    return target or "none"


def runs_of(results):
    """Each program's (exit status, seconds taken, its time limit) from runs.txt."""
    runs = {}
    runs_file = results / "runs.txt"
    if runs_file.exists():
        for line in runs_file.read_text().splitlines():
            name, status, seconds, limit = line.split()
            runs[name] = (int(status), int(seconds), limit)
    return runs


def rows_of(results, runs):
    rows = []
    for name, (status, seconds, _) in runs.items():
        log = results / f"{name}.log"
        found = 0
        for line in log.read_text(errors="replace").splitlines() if log.exists() else []:
            row = parse_line(line.strip())
            if not row:
                continue
            found += 1
            value = number(row.get("value"))
            reference = number(row.get("reference"))
            ratio = value / reference if value is not None and reference else None
            rows.append({
                "benchmark": name,
                "figure": row["figure"],
                "value": value,
                "unit": row.get("unit", ""),
                "reference": reference,
                "reference_name": row.get("reference_name", ""),
                "ratio": ratio,
                "target": row.get("target", "none"),
                "holds": holds(row.get("target"), value, ratio),
            })
        if status != 0 or found == 0:
            rows.append({"benchmark": name, "figure": f"{name} (exit {status}, {found} figures; see {log})",
                         "value": None, "unit": "", "reference": None, "reference_name": "", "ratio": None,
                         "target": "none", "holds": False})
    return rows


# timeout(1)'s status for a program it stopped, and for one it had to kill
# (which is also the status of one killed by anything else, such as the
# kernel's out-of-memory killer, before its time was up).
STOPPED, KILLED = 124, 137


def why_failed(status, seconds, timeout):
    """The reason a run with this exit status, under this time limit, did not count, or None."""
    limit = number(timeout)
    if status == STOPPED or (status == KILLED and (limit is None or seconds >= limit)):
        return f"timed out after {timeout} s"
    if status > 128:
        number_of_signal = status - 128
        try:
            name = signal.Signals(number_of_signal).name
        except ValueError:
            name = "an unknown signal"
        return f"exit {status}, killed by signal {number_of_signal} ({name})"
    if status != 0:
        return f"exit {status}"
    return None


def failures_of(results, runs):
    """(name, why) for each listed program that did not run to its figures."""
    listed_file = results / "listed.txt"
    listed = listed_file.read_text().split() if listed_file.exists() else list(runs)
    failed = []
    for name in listed:
        if name not in runs:
            failed.append((name, "never ran"))
            continue
        status, seconds, timeout = runs[name]
        log = results / f"{name}.log"
        lines = log.read_text(errors="replace").splitlines() if log.exists() else []
        figures = sum(1 for line in lines if parse_line(line.strip()))
        why = why_failed(status, seconds, timeout)
        if why:
            failed.append((name, why))
        elif figures == 0:
            failed.append((name, "no figure"))
    return listed, failed


def print_runs(results, listed, failed):
    for name, why in failed:
        print(f"bench: {name} did not run: {why} (see {results / (name + '.log')})")
    print(f"bench: {len(listed) - len(failed)} of {len(listed)} listed programs ran")


def text(value):
    return "-" if value is None else f"{value:.4g}"


def print_table(rows, runs):
    header = ["figure", "ours", "reference", "ratio", "target", "holds", "reference is"]
    lines = []
    for row in rows:
        unit = f" {row['unit']}" if row["unit"] else ""
        lines.append([
            row["figure"],
            text(row["value"]) + (unit if row["value"] is not None else ""),
            text(row["reference"]) + (unit if row["reference"] is not None else ""),
            "-" if row["ratio"] is None else f"{row['ratio']:.2f}x",
            short(row["target"]),
            {True: "yes", False: "NO", None: "-"}[row["holds"]],
            row["reference_name"] or "-",
        ])
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *lines)]
    for cells in [header, ["-" * w for w in widths]] + lines:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(cells, widths)).rstrip())
    judged = [row for row in rows if row["holds"] is not None]
    held = sum(1 for row in judged if row["holds"])
    seconds = sum(s for _, s, _ in runs.values())
    print(f"\n{len(rows)} figures from {len(runs)} benchmarks in {seconds} s; {held} of {len(judged)} targets hold")


def main():
    args = sys.argv[1:]
    results = Path(args[0])
    runs = runs_of(results)
    rows = rows_of(results, runs)
    print_table(rows, runs)
    if "--json" in args:
        Path(args[args.index("--json") + 1]).write_text(json.dumps(rows, indent=2) + "\n")
    listed, failed = failures_of(results, runs)
    print_runs(results, listed, failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
