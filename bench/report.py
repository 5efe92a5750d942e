#!/usr/bin/env python3
"""Turns the benchmark's rows into one table with ratios and goals."""
import os
import platform
import subprocess
import sys

GOALS = {
    "load": 1.5,
    "save plain": 1.5,
    "save gzip": 1.5,
    "select away from 1 MB note": 1.0,
    "select onto 5 MB note": 1.2,
    "find in all notes, a word": 1.5,
    "find in all notes, a word in any case": 3,
    "find in all notes, a regular expression": 3,
}
# Goals in seconds rather than as a ratio to the baseline.
ABSOLUTE_GOALS = {
    "recovery copy longest pause": 0.050,
    "select onto 1 MB note": 0.060,
    "select onto 5 MB note": 0.200,
    "find in all notes, longest slice": 0.050,
    "go to node, longest keystroke": 0.050,
    "move a leaf, absolute": 0.020,
}
# Rows whose names go on with the branch's size: moves, undos, paste, duplicate.
PREFIX_GOALS = {
    "move the largest branch": 1.2,
    "undo a move of the largest branch": 1.2,
    "undo the delete of the largest branch": 1.2,
    "paste the largest branch": 1.2,
    "duplicate the largest branch": 1.2,
}
# Where a document has a goal of its own.
DOCUMENT_GOALS = {("big.xml", "load"): 1.0, ("medium.xml", "load"): 1.0}
# Peak memory above the empty program, divided by the file's size.
MEMORY_GOALS = {"big.xml": 1.6, "medium.xml": 4, "bignote.xml": 4, "chain.xml": 4}


# A baseline shorter than this is mostly the clock's own cost: no ratio to it.
SHORTEST_COMPARED = 0.00005


def seconds(value):
    """Four significant digits, so that a short figure never shows as 0.0000 s."""
    return "%.4g s" % value


def machine():
    cpu = "unknown CPU"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    cores = os.cpu_count()
    mem = ""
    try:
        for line in open("/proc/meminfo"):
            if line.startswith("MemTotal"):
                mem = "%.0f GiB" % (int(line.split()[1]) / 1024 / 1024)
    except OSError:
        pass
    return "%s, %d cores, %s, %s" % (cpu, cores, mem, platform.platform())


def main():
    rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
    data = sys.argv[2]
    empty = next(float(r[2]) for r in rows if r[0] == "empty program")
    print("Machine: " + machine())
    print()
    print("| document | operation | program | baseline | ratio | goal |")
    print("|---|---|---|---|---|---|")
    for doc, op, program, baseline in rows:
        if doc == "empty program":
            continue
        program, baseline = float(program), float(baseline)
        if op == "peak memory MB":
            size = os.path.getsize(os.path.join(data, doc)) / 1024 / 1024
            above = program - empty
            ratio = above / size
            goal = MEMORY_GOALS.get(doc, "")
            print("| %s | peak memory above empty program (%.0f MB) | %.0f MB | file %.1f MB | %.2f | %s |"
                  % (doc, empty, above, size, ratio, goal))
            continue
        if op.startswith("history peak MB"):
            ratio = "%.2f" % (program / baseline) if baseline else ""
            print("| %s | %s | %.1f MB | %.1f MB | %s |  |" % (doc, op, program, baseline, ratio))
            continue
        if baseline < SHORTEST_COMPARED:
            shown = seconds(baseline) if baseline else ""
            print("| %s | %s | %s | %s |  |  |" % (doc, op, seconds(program), shown))
            continue
        ratio = program / baseline
        goal = DOCUMENT_GOALS.get((doc, op), GOALS.get(op, ""))
        for prefix, prefix_goal in PREFIX_GOALS.items():
            if op.startswith(prefix):
                goal = prefix_goal
        if op in ABSOLUTE_GOALS:
            absolute = "%.3f s" % ABSOLUTE_GOALS[op]
            goal = "%s and %s" % (goal, absolute) if goal else absolute
        print("| %s | %s | %s | %s | %.2f | %s |"
              % (doc, op, seconds(program), seconds(baseline), ratio, goal))


if __name__ == "__main__":
    main()
