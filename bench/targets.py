#!/usr/bin/env python3
"""Times the tool's targets for small projects and for the sort, in paired,
interleaved rounds (bench/paired.py), and prints a Markdown table.

  targets.py TOOL WORKDIR [ROUNDS]

Projects: the sample project (examples/stockroom), generated projects of
20, 100 and 300 files and the large corpus.  Each is timed on every
processor and held to one (both through taskset, so that both pay for its
start), and `wc -l` over the same files; "tags" is removed before every
run, so that no run waits for the previous tags file to be written out.
Target: on every processor at most 1.1 x held to one; on the large corpus
at most 0.7 x `wc -l`.

Sort: a tags file of 16,382 lines (the microbenchmarks' sample) to which
an appending run adds one record, against `LC_ALL=C sort -f` of the same
file, both held to one processor, the file copied into place (after
removing the old one) before every run.  Target: at most 0.6 x."""

import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCE_EXTENSIONS = (".prg", ".c", ".h", ".cpp", ".hpp", ".asm", ".bas")


def paired(directory, commands, rounds, prepare, stdin="/dev/null"):
    argv = [sys.executable, os.path.join(HERE, "paired.py"), "--rounds", str(rounds), "--dir", directory,
            "--prepare", prepare, "--stdin", stdin]
    argv += ["%s=%s" % (name, command) for name, command in commands]
    return json.loads(subprocess.run(argv, check=True, capture_output=True, text=True).stdout)


def project(work, name):
    directory = os.path.join(work, name)
    if name == "sample":
        os.makedirs(directory, exist_ok=True)
        source = os.path.join(ROOT, "examples", "stockroom")
        for file in os.listdir(source):
            shutil.copy(os.path.join(source, file), directory)
    else:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), "corpus", name, directory],
                       check=True, capture_output=True)
    files = sorted(f for f in os.listdir(directory) if f.lower().endswith(SOURCE_EXTENSIONS))
    return directory, files


def ms(seconds):
    return "%.2f ms" % (seconds * 1000)


def spread(result):
    return "%.2f-%.2f" % (result["q1"] * 1000, result["q3"] * 1000)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tool, work = os.path.abspath(argv[1]), argv[2]
    rounds = int(argv[3]) if len(argv) > 3 else 60
    cpus = sorted(os.sched_getaffinity(0))
    every, one = ",".join(map(str, cpus)), str(cpus[0])
    out = ["Paired, interleaved rounds (%d each), medians, first and third quartiles in ms:" % rounds, "",
           "| project | files | all CPUs | 1 CPU | wc -l | all / 1 CPU | all / wc -l | target |",
           "|---|---:|---:|---:|---:|---:|---:|---|"]
    for name in ("sample", "files20", "files100", "files300", "large"):
        directory, files = project(work, name)
        result = paired(directory, [("all", "taskset -c %s %s" % (every, tool)),
                                    ("one", "taskset -c %s %s" % (one, tool)),
                                    ("wc", "wc -l -- " + " ".join(files))],
                        rounds if name != "large" else max(10, rounds // 4), "rm -f tags")
        all_, one_, wc = result["all"], result["one"], result["wc"]
        ratio, floor = all_["median"] / one_["median"], all_["median"] / wc["median"]
        ok = ratio <= 1.1 and (name != "large" or floor <= 0.7)
        out.append("| %s | %d | %s (%s) | %s (%s) | %s | %.2f | %.2f | %s |" % (
            name, len(files), ms(all_["median"]), spread(all_), ms(one_["median"]), spread(one_),
            ms(wc["median"]), ratio, floor, "met" if ok else "MISSED"))

    sort_dir = os.path.join(work, "sort")
    os.makedirs(sort_dir, exist_ok=True)
    sample = os.path.join(os.path.dirname(tool), "bench", "samples", "sample.tags")
    with open(sample, "rb") as source, open(os.path.join(sort_dir, "tags.orig"), "wb") as target:
        lines = source.read().split(b"\n")[:16382]
        target.write(b"".join(line + b"\r\n" for line in lines))
    with open(os.path.join(sort_dir, "one.prg"), "wb") as source:
        source.write(b"PROCEDURE Appended\r\n")
    with open(os.path.join(sort_dir, "key"), "wb") as key:
        key.write(b"y")
    result = paired(sort_dir, [("bramblex", "taskset -c %s %s one.prg" % (one, tool)),
                               ("sort", "taskset -c %s env LC_ALL=C sort -f -o sorted tags" % one)],
                    rounds, "rm -f tags && cp tags.orig tags", os.path.join(sort_dir, "key"))
    ratio = result["bramblex"]["median"] / result["sort"]["median"]
    out += ["", "Appending one record to a tags file of 16,382 lines, held to one CPU:", "",
            "| command | median | quartiles |", "|---|---:|---:|",
            "| bramblex (append, sort, rewrite) | %s | %s |" % (ms(result["bramblex"]["median"]), spread(result["bramblex"])),
            "| LC_ALL=C sort -f | %s | %s |" % (ms(result["sort"]["median"]), spread(result["sort"])),
            "", "- bramblex / sort -f: %.2f, target at most 0.6: %s" % (ratio, "met" if ratio <= 0.6 else "MISSED")]
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
