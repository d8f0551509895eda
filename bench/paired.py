#!/usr/bin/env python3
"""Times shell-free commands in paired, interleaved rounds: every round runs
each command once, in an order that changes from round to round, so that a
machine whose load drifts weighs on all of them alike.  Prints one JSON
object: per command its median wall time, its quartiles and its median
processor time (user plus system) in seconds.

  paired.py [--rounds N] [--warmup N] [--prepare CMD] [--stdin FILE]
            [--dir DIR] NAME=COMMAND...

COMMAND is split at blanks (no shell); --prepare runs through the shell
before every run of every command, untimed."""

import argparse
import json
import os
import resource
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv, stdin_path):
    with open(stdin_path, "rb") as stdin:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def quartiles(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 4], ordered[(3 * len(ordered)) // 4]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=60)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--prepare", default="")
    parser.add_argument("--stdin", default="/dev/null")
    parser.add_argument("--dir", default=".")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    os.chdir(args.dir)
    commands = []
    for text in args.commands:
        name, command = text.split("=", 1)
        commands.append((name, shlex.split(command)))
    walls = {name: [] for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    for round_number in range(args.warmup + args.rounds):
        # A rotation of the order: each command comes first as often as another.
        shift = round_number % len(commands)
        for name, argv in commands[shift:] + commands[:shift]:
            if args.prepare:
                subprocess.run(args.prepare, shell=True, check=True)
            wall, cpu = run_once(argv, args.stdin)
            if round_number >= args.warmup:
                walls[name].append(wall)
                cpus[name].append(cpu)
    report = {}
    for name, _ in commands:
        low, high = quartiles(walls[name])
        report[name] = {"median": statistics.median(walls[name]), "q1": low, "q3": high,
                        "cpu": statistics.median(cpus[name]), "runs": len(walls[name])}
    json.dump(report, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
