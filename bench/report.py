#!/usr/bin/env python3
"""Prints the table of a benchmark run from what bench/run left in its work
directory: per corpus the hyperfine JSON (CORPUS.json), the /usr/bin/time -v
output of one run of each command (CORPUS.time.NAME), the corpus facts
(CORPUS.facts: files, bytes, records, tags size), and optionally the
microbenchmarks' JSON (micro.json).

  report.py WORKDIR CORPUS...

The output is Markdown: the machine, one table of medians and ratios, one of
peak memory, the targets on the large corpus, and the microbenchmarks."""

import json
import os
import platform
import re
import sys

MIB = 1024 * 1024
COMMANDS = ("bramblex", "wc -l", "ctags")


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = 0
    try:
        with open("/proc/meminfo") as info:
            for line in info:
                if line.startswith("MemTotal:"):
                    memory = int(line.split()[1]) * 1024
    except OSError:
        pass
    return "%s, %d logical CPUs (nproc), %.1f GiB memory, Linux %s" % (
        model, os.cpu_count() or 0, memory / 2**30, platform.release())


def results(work, corpus):
    with open(os.path.join(work, corpus + ".json")) as data:
        return {result["command"]: result for result in json.load(data)["results"]}


def medians(work, corpus):
    return {command: result["median"] for command, result in results(work, corpus).items()}


def peak_rss(work, corpus, name):
    path = os.path.join(work, "%s.time.%s" % (corpus, name.split()[0]))
    try:
        with open(path) as text:
            match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text.read())
    except OSError:
        return None
    return int(match.group(1)) * 1024 if match else None


def facts(work, corpus):
    with open(os.path.join(work, corpus + ".facts")) as text:
        return dict(line.split("=", 1) for line in text.read().split())


def milliseconds(seconds):
    return "%.1f ms" % (seconds * 1000)


def mib(value):
    return "%.2f MiB" % (value / MIB) if value is not None else "n/a"


def time_table(work, corpora):
    lines = ["| corpus | files | size | records | bramblex | wc -l | ctags "
             "| bramblex / wc -l | ctags / bramblex | bramblex MiB/s |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for corpus in corpora:
        f = facts(work, corpus)
        m = medians(work, corpus)
        size = int(f["bytes"])
        lines.append("| %s | %s | %.1f MiB | %s | %s | %s | %s | %.2f | %.1f | %.0f |" % (
            corpus, f["files"], size / MIB, f["records"], milliseconds(m["bramblex"]),
            milliseconds(m["wc -l"]), milliseconds(m["ctags"]), m["bramblex"] / m["wc -l"],
            m["ctags"] / m["bramblex"], size / MIB / m["bramblex"]))
    return lines


def thread_table(work, corpora):
    """The tool with its worker threads, and held to one and two processors:
    medians, their ratio to `wc -l`, and the processor time (user plus
    system, means) each run takes."""
    runs = [("bramblex", "all CPUs"), ("bramblex, 2 CPUs", "2 CPUs"), ("bramblex, 1 CPU", "1 CPU")]
    lines = ["| corpus | processors | bramblex | bramblex / wc -l | CPU time | wc -l CPU time |",
             "|---|---|---:|---:|---:|---:|"]
    for corpus in corpora:
        r = results(work, corpus)
        wc = r["wc -l"]
        for command, label in runs:
            if command not in r:
                continue
            run = r[command]
            lines.append("| %s | %s | %s | %.2f | %s | %s |" % (
                corpus, label, milliseconds(run["median"]), run["median"] / wc["median"],
                milliseconds(run["user"] + run["system"]), milliseconds(wc["user"] + wc["system"])))
    return lines


def memory_table(work, corpora):
    lines = ["| corpus | bramblex peak RSS | tags file | RSS - tags file | wc -l peak RSS "
             "| ctags peak RSS |",
             "|---|---:|---:|---:|---:|---:|"]
    for corpus in corpora:
        tags = int(facts(work, corpus)["tags_bytes"])
        rss = peak_rss(work, corpus, "bramblex")
        lines.append("| %s | %s | %s | %s | %s | %s |" % (
            corpus, mib(rss), mib(tags), mib(rss - tags if rss is not None else None),
            mib(peak_rss(work, corpus, "wc")), mib(peak_rss(work, corpus, "ctags"))))
    return lines


def verdict(ok):
    return "met" if ok else "MISSED"


def targets(work, corpus):
    m = medians(work, corpus)
    tags = int(facts(work, corpus)["tags_bytes"])
    rss = peak_rss(work, corpus, "bramblex")
    floor_ratio = m["bramblex"] / m["wc -l"]
    peer_ratio = m["ctags"] / m["bramblex"]
    lines = ["Targets on the %s corpus:" % corpus, "",
             "- whole run at most 1.5 x `wc -l` (aim 1.2): %.2f x, %s" % (
                 floor_ratio, verdict(floor_ratio <= 1.5))]
    for command in ("bramblex, 2 CPUs", "bramblex, 1 CPU"):
        if command in m:
            ratio = m[command] / m["wc -l"]
            lines.append("  - held to %s: %.2f x, %s" % (
                command.split(", ")[1], ratio, verdict(ratio <= 1.5)))
    lines.append("- at least 8 x faster than Universal Ctags: %.1f x, %s" % (
        peer_ratio, verdict(peer_ratio >= 8)))
    if rss is not None:
        lines.append("- peak RSS under 8 MiB plus the tags file (%s): %s, %s" % (
            mib(8 * MIB + tags), mib(rss), verdict(rss < 8 * MIB + tags)))
    return lines


def micro_runs(work):
    path = os.path.join(work, "micro.json")
    if not os.path.exists(path):
        return []
    with open(path) as data:
        runs = json.load(data)["benchmarks"]
    # With repetitions only the median of each is shown; a single run as is.
    medians = [run for run in runs if run.get("aggregate_name") == "median"]
    return medians or [run for run in runs if run.get("run_type") != "aggregate"]


def duration(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
    seconds = run["real_time"] * scale
    return "%.2f ms" % (seconds * 1e3) if seconds >= 1e-3 else "%.1f us" % (seconds * 1e6)


def micro_table(runs):
    lines = ["| microbenchmark | time | throughput |", "|---|---:|---:|"]
    for run in runs:
        rate = run.get("bytes_per_second")
        lines.append("| %s | %s | %s |" % (
            run.get("run_name", run["name"]), duration(run),
            "%.0f MiB/s" % (rate / MIB) if rate else "%d lines" % run.get("lines", 0)))
    return lines


def sort_target(runs):
    for run in runs:
        if run.get("run_name", run["name"]) == "sort_tags":
            text = duration(run)
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
            ok = run["real_time"] * scale < 0.003
            return ["- sort and rewrite of 16,383 lines under 3 ms: %s, %s" % (text, verdict(ok))]
    return []


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    work, corpora = argv[1], argv[2:]
    out = ["Machine: " + machine(), ""]
    out += ["Medians of hyperfine runs, page cache warm:", ""] + time_table(work, corpora)
    out += ["", "The tool with worker threads and held to fewer processors (taskset):", ""]
    out += thread_table(work, corpora)
    out += ["", "Peak resident memory of one run (/usr/bin/time -v):", ""]
    out += memory_table(work, corpora)
    runs = micro_runs(work)
    if "large" in corpora:
        out += [""] + targets(work, "large") + sort_target(runs)
    if runs:
        out += ["", "Microbenchmarks (Google Benchmark, medians of 5):", ""] + micro_table(runs)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
