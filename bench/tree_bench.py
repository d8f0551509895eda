#!/usr/bin/env python3
"""Times the tool with the option -R over the generated tree (gen_corpus.py
corpus tree: 10,000 files of every kind in 520 folders, some 126 MiB and
201,000 records) and prints a Markdown table with the targets.

  tree_bench.py TOOL WORKDIR [ROUNDS]

- Speed: `bramblex -R` on every processor and held to one, against
  `wc -l` over the same files (listed first by find, read through
  --files0-from) held to one processor.  Targets: at most 0.5 x and
  1.2 x `wc -l`.  Paired, interleaved rounds (bench/paired.py); "tags" is
  removed before every run.
- Universal Ctags' `ctags -R` limited to C and C++ functions, over the
  same tree, on every processor.  Target: the tool at least 10 x faster.
- The sort: an appending run that adds one record to the tags file the
  tree gave (its 201,000 lines), against `LC_ALL=C sort -f` of that file,
  both held to one processor.  Target: at most 0.6 x.
- Peak memory (/usr/bin/time -v) of `bramblex -R` on every processor and
  on one.  Target: at most twice the tags file's size plus 16 MiB.
- The tags file and the console output on one processor are those on
  every processor, byte for byte, and the records those the generator
  expects (bench/check_tags.py)."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

from targets import ms, paired, spread  # noqa: E402

SOURCE_PATTERNS = ("*.prg", "*.c", "*.h", "*.cpp", "*.hpp", "*.asm", "*.bas")
CTAGS = "/usr/bin/ctags-universal"
MIB = 1024 * 1024


def file_list(tree, list_path):
    """The source files the tool's defaults match, as find lists them."""
    find = ["find", ".", "-type", "f", "("]
    for n, pattern in enumerate(SOURCE_PATTERNS):
        find += (["-o"] if n else []) + ["-iname", pattern]
    find += [")", "-print0"]
    listed = subprocess.run(find, cwd=tree, check=True, capture_output=True).stdout
    with open(list_path, "wb") as out:
        out.write(listed)
    names = [name for name in listed.split(b"\0") if name]
    return len(names), sum(os.path.getsize(os.path.join(tree, name.decode("latin-1"))) for name in names)


def run_tool(tree, taskset, tool):
    """One run with -R: its console output with the seconds masked, and the tags file."""
    if os.path.exists(os.path.join(tree, "tags")):
        os.remove(os.path.join(tree, "tags"))
    with open(os.devnull, "rb") as stdin:
        out = subprocess.run(taskset + [tool, "-R"], cwd=tree, stdin=stdin, capture_output=True).stdout
    with open(os.path.join(tree, "tags"), "rb") as tags:
        written = tags.read()
    return re.sub(rb"in \d+\.\d\d Seconds", b"in X.XX Seconds", out), written


def peak_kib(tree, command):
    """Maximum resident set size of one run, in KiB."""
    report = os.path.join(tree, "..", "tree.time")
    if os.path.exists(os.path.join(tree, "tags")):
        os.remove(os.path.join(tree, "tags"))
    with open(os.devnull, "rb") as stdin:
        subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=tree, stdin=stdin,
                       stdout=subprocess.DEVNULL, check=True)
    text = open(report).read()
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))


def verdict(ok):
    return "met" if ok else "MISSED"


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tool, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    rounds = int(argv[3]) if len(argv) > 3 else 10
    tree = os.path.join(work, "tree")
    subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), "corpus", "tree", tree], check=True)
    cpus = sorted(os.sched_getaffinity(0))
    every = ["taskset", "-c", ",".join(map(str, cpus))]
    one = ["taskset", "-c", str(cpus[0])]
    list_path = os.path.join(work, "tree.files")
    files, source_bytes = file_list(tree, list_path)
    folders = sum(1 for _ in os.walk(tree))

    out_all, tags_all = run_tool(tree, every, tool)
    out_one, tags_one = run_tool(tree, one, tool)
    same = out_all == out_one and tags_all == tags_one
    records = tags_all.count(b"\r\n")
    checked = subprocess.run([sys.executable, os.path.join(HERE, "check_tags.py"), os.path.join(tree, "tags"),
                              tree + ".expected"], capture_output=True, text=True)

    speed = paired(tree, [("all", " ".join(every + [tool, "-R"])), ("one", " ".join(one + [tool, "-R"])),
                          ("wc", " ".join(one + ["wc", "-l", "--files0-from=" + list_path]))],
                   rounds, "rm -f tags")
    peer_tags = os.path.join(work, "tree.ctags")
    # --options=NONE must come first.
    peer = paired(tree, [("ctags", " ".join([CTAGS, "--options=NONE", "-R", "--languages=C,C++", "--kinds-C=f",
                                             "--kinds-C++=f", "-f", peer_tags, "."]))],
                  max(3, rounds // 3), "rm -f tags")

    sort_dir = os.path.join(work, "tree-sort")
    os.makedirs(sort_dir, exist_ok=True)
    with open(os.path.join(sort_dir, "tags.orig"), "wb") as orig:
        orig.write(tags_all)
    with open(os.path.join(sort_dir, "one.prg"), "wb") as source:
        source.write(b"PROCEDURE Appended\r\n")
    with open(os.path.join(sort_dir, "key"), "wb") as key:
        key.write(b"y")
    sort = paired(sort_dir, [("bramblex", " ".join(one + [tool, "one.prg"])),
                             ("sort", " ".join(one + ["env", "LC_ALL=C", "sort", "-f", "-o", "sorted", "tags"]))],
                  rounds, "rm -f tags && cp tags.orig tags", os.path.join(sort_dir, "key"))

    peak_all = peak_kib(tree, every + [tool, "-R"])
    peak_one = peak_kib(tree, one + [tool, "-R"])
    memory_bound = (2 * len(tags_all) + 16 * MIB) / 1024

    all_, one_, wc, ctags = speed["all"], speed["one"], speed["wc"], peer["ctags"]
    to_wc_all, to_wc_one = all_["median"] / wc["median"], one_["median"] / wc["median"]
    faster = ctags["median"] / all_["median"]
    to_sort = sort["bramblex"]["median"] / sort["sort"]["median"]
    lines = [
        "The tree: %d source files in %d folders, %.1f MiB; %d records, a tags file of %.1f MiB." % (
            files, folders, source_bytes / MIB, records, len(tags_all) / MIB),
        "Records as the generator expects: %s" % checked.stdout.strip(),
        "Tags file and console output on one processor those on all %d: %s." % (len(cpus), "yes" if same else "NO"),
        "",
        "Paired, interleaved rounds (%d; ctags %d), medians, first and third quartiles in ms:" % (
            rounds, max(3, rounds // 3)),
        "",
        "| command | median | quartiles | ratio | target |",
        "|---|---:|---:|---:|---|",
        "| bramblex -R, %d CPUs | %s | %s | %.2f x wc -l | at most 0.5: %s |" % (
            len(cpus), ms(all_["median"]), spread(all_), to_wc_all, verdict(to_wc_all <= 0.5)),
        "| bramblex -R, 1 CPU | %s | %s | %.2f x wc -l | at most 1.2: %s |" % (
            ms(one_["median"]), spread(one_), to_wc_one, verdict(to_wc_one <= 1.2)),
        "| wc -l, 1 CPU | %s | %s | | |" % (ms(wc["median"]), spread(wc)),
        "| ctags -R, C/C++ functions | %s | %s | bramblex %.1f x faster | at least 10: %s |" % (
            ms(ctags["median"]), spread(ctags), faster, verdict(faster >= 10)),
        "| bramblex appending 1 record to the tree's tags file, 1 CPU | %s | %s | %.2f x sort -f | at most 0.6: %s |" % (
            ms(sort["bramblex"]["median"]), spread(sort["bramblex"]), to_sort, verdict(to_sort <= 0.6)),
        "| LC_ALL=C sort -f of it, 1 CPU | %s | %s | | |" % (ms(sort["sort"]["median"]), spread(sort["sort"])),
        "",
        "Peak memory (maximum resident set): %d CPUs %.1f MiB, 1 CPU %.1f MiB; bound 2 x tags + 16 MiB = "
        "%.1f MiB: %s." % (len(cpus), peak_all / 1024, peak_one / 1024, memory_bound / 1024,
                           verdict(max(peak_all, peak_one) <= memory_bound)),
    ]
    print("\n".join(lines))
    return 0 if same and checked.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
