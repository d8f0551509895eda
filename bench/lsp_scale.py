"""The language server over a tags file of a million records, in the tool's
format and in Universal Ctags' extended format (imported by lsp_bench.py).

Each project holds 2,000 generated sources of 500 definitions each: xBase
FUNCTIONs for the tool's format, whose tags file is written here sorted as
the tool sorts it, and C functions for Universal Ctags, which writes the
tags file itself (`ctags -R --languages=C --kinds-C=f`, sorted by bytes,
with its header). Measured, each from a fresh server where it says so:
the start until the answer to initialize, and until the answer to the first
definition; definitions on one server (median and 99th percentile, each
for another record, each checked to land on its line); workspace/symbol for
two-letter queries, the first time and again; a definition and a query
after the tags file is written again (a new file renamed over it), to be
set beside the fresh servers' first definition and the query right after
it, which is the same work; the second definition when the file is written
again twice at once; and the server's peak memory (VmHWM), which counts the
pages of the mapped tags file that were read."""

import os
import shutil
import statistics
import subprocess
import time

from corpus.common import Rng, derive_seed  # noqa: E402

FILES = 2000
PER_FILE = 500
SEED = 0x5CA1E
VERBS = ["Get", "Set", "Add", "Put", "Read", "Write", "Open", "Close", "Calc", "Show", "Load", "Save",
         "Find", "Sort", "Make", "Draw", "Init", "Post", "Scan", "Test", "Print", "Check", "Move", "Copy"]
NOUNS = ["Record", "Buffer", "Item", "Stack", "Row", "Field", "Index", "Total", "Screen", "Label",
         "Report", "Order", "Stock", "Price", "Name", "Block", "Table", "Cursor", "Line", "Page"]
MODULES = ["Cust", "Inv", "Rpt", "Util", "Scr", "Db", "Net", "Gfx", "Kbd", "Io", "Acct", "Pay"]
QUERIES = ["ad", "ca", "pr", "st", "in", "re", "lo", "ma"]
SAMPLE = 2000


def names(rng, count):
    for number in range(count):
        yield "%s%s%s%d" % (rng.pick(MODULES), rng.pick(VERBS), rng.pick(NOUNS), number)


def snake(name):
    out = []
    for i, c in enumerate(name):
        if c.isupper() and i > 0:
            out.append("_")
        out.append(c.lower())
    return "".join(out)


def fold(line):
    return bytes(b + 32 if 65 <= b <= 90 else b for b in line)


def make_projects(work):
    """Writes both projects; returns {format: (root, sample)}, the sample
    being (name, relative file, 0-based line) of 2,000 records."""
    rng = Rng(derive_seed(SEED, 1))
    roots = {"ours": os.path.join(work, "ours"), "ctags": os.path.join(work, "ctags")}
    for root in roots.values():
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(os.path.join(root, "src"))
    sampler = Rng(derive_seed(SEED, 2))
    pick = set()
    while len(pick) < SAMPLE:
        pick.add(sampler.below(FILES * PER_FILE))
    samples = {"ours": [], "ctags": []}
    lines = []
    all_names = names(rng, FILES * PER_FILE)
    number = 0
    for index in range(FILES):
        prg, c = [], ["#include <stddef.h>\n"]
        prg_name = "src/m%04d.prg" % index
        c_name = "src/m%04d.c" % index
        for _ in range(PER_FILE):
            name = next(all_names)
            if number in pick:
                samples["ours"].append((name, prg_name, len(prg) * 3))
                samples["ctags"].append((snake(name), c_name, 1 + (len(c) - 1) * 4))
            prg.append("FUNCTION %s( nValue )\r\n   RETURN nValue + %d\r\n\r\n" % (name, number))
            c.append("int %s(int value)\n{\n    return value + %d;\n}\n" % (snake(name), number))
            lines.append(("%s\t%s\tFUNCTION[ \\t]@%s" % (name, prg_name, name)).encode())
            number += 1
        with open(os.path.join(roots["ours"], prg_name), "w", newline="") as out:
            out.write("".join(prg))
        with open(os.path.join(roots["ctags"], c_name), "w") as out:
            out.write("".join(c))
    lines.sort(key=fold)
    with open(os.path.join(roots["ours"], "tags"), "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))
    subprocess.run(["ctags", "-R", "--languages=C", "--kinds-C=f", "-f", "tags", "src"], cwd=roots["ctags"],
                   check=True)
    return {kind: (roots[kind], samples[kind]) for kind in roots}


def opened(server, root, sample):
    """Opens a document that calls every sampled name, one a line."""
    uri = "file://" + root + "/calls.prg"
    text = "".join(name + "\n" for name, _, _ in sample)
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "xbase", "version": 1, "text": text}}})
    return uri


def lands_right(answer, root, expected):
    """True when the first location is the sampled record's line."""
    name, file, line = expected
    result = answer.get("result") or []
    return bool(result) and result[0]["uri"] == "file://" + os.path.join(root, file) and \
        result[0]["range"]["start"]["line"] == line


def initialize(server, root):
    return server.request("initialize", {"processId": None, "rootUri": "file://" + root, "capabilities": {}})


def measure_format(server_class, program, root, sample, percentile):
    tags_size = os.path.getsize(os.path.join(root, "tags"))
    starts, firsts, firsts_right, first_symbols = [], [], 0, []
    for run in range(10):
        began = time.perf_counter()
        server = server_class(program, root)
        initialize(server, root)
        starts.append((time.perf_counter() - began) * 1000)
        server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        uri = opened(server, root, sample)
        answer = server.request("textDocument/definition",
                                {"textDocument": {"uri": uri}, "position": {"line": run, "character": 0}})
        firsts.append((time.perf_counter() - began) * 1000)
        firsts_right += lands_right(answer, root, sample[run])
        # The query right after, as after a re-read below: the same work.
        began = time.perf_counter()
        server.request("workspace/symbol", {"query": QUERIES[run % len(QUERIES)]})
        first_symbols.append((time.perf_counter() - began) * 1000)
        server.close()

    server = server_class(program, root)
    initialize(server, root)
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    uri = opened(server, root, sample)
    times, right = [], 0
    for number, expected in enumerate(sample):
        began = time.perf_counter()
        answer = server.request("textDocument/definition",
                                {"textDocument": {"uri": uri}, "position": {"line": number, "character": 0}})
        times.append((time.perf_counter() - began) * 1000)
        right += lands_right(answer, root, expected)
    cold, warm, counts = [], [], []
    for query in QUERIES:
        began = time.perf_counter()
        answer = server.request("workspace/symbol", {"query": query})
        cold.append((time.perf_counter() - began) * 1000)
        counts.append(len(answer["result"]))
        for _ in range(3):
            began = time.perf_counter()
            server.request("workspace/symbol", {"query": query})
            warm.append((time.perf_counter() - began) * 1000)
    # The tags file written again, as a tool does (a new file renamed over
    # the old one), then a definition and a query; five times.
    tags = os.path.join(root, "tags")
    rereads, reread_symbols, reread_right = [], [], 0
    for run in range(5):
        shutil.copyfile(tags, tags + ".new")
        os.replace(tags + ".new", tags)
        began = time.perf_counter()
        answer = server.request("textDocument/definition",
                                {"textDocument": {"uri": uri}, "position": {"line": run, "character": 0}})
        rereads.append((time.perf_counter() - began) * 1000)
        reread_right += lands_right(answer, root, sample[run])
        began = time.perf_counter()
        server.request("workspace/symbol", {"query": QUERIES[run]})
        reread_symbols.append((time.perf_counter() - began) * 1000)
    # Written again twice at once (a tool run right after another): the
    # second file is renamed over the first as soon as the first is read,
    # while its names are still being folded; both are made beforehand so
    # that the renames follow each other at once.
    twice, twice_right = [], 0
    for run in range(5):
        for copy in ("a", "b"):
            shutil.copyfile(tags, "%s.%s" % (tags, copy))
        os.replace(tags + ".a", tags)
        server.request("textDocument/definition",
                       {"textDocument": {"uri": uri}, "position": {"line": run, "character": 0}})
        os.replace(tags + ".b", tags)
        began = time.perf_counter()
        answer = server.request("textDocument/definition",
                                {"textDocument": {"uri": uri}, "position": {"line": run + 5, "character": 0}})
        twice.append((time.perf_counter() - began) * 1000)
        twice_right += lands_right(answer, root, sample[run + 5])
    peak = server.peak_memory_kib()
    server.close()
    return {
        "tags": "%.1f MiB" % (tags_size / 2**20),
        "start until initialize is answered": "median %.1f ms, max %.1f ms (10 starts)"
                                              % (statistics.median(starts), max(starts)),
        "start until the first definition is answered": "median %.1f ms, max %.1f ms (10 starts, %d on the right line)"
                                                        % (statistics.median(firsts), max(firsts), firsts_right),
        "definition": "median %.3f ms, p99 %.3f ms (%d requests, %d on the right line)"
                      % (statistics.median(times), percentile(times, 0.99), len(times), right),
        "workspace/symbol, two letters, first time": "median %.1f ms, max %.1f ms (%d to %d symbols)"
                                                     % (statistics.median(cold), max(cold), min(counts), max(counts)),
        "workspace/symbol, two letters, again": "median %.1f ms, max %.1f ms"
                                                % (statistics.median(warm), max(warm)),
        "then workspace/symbol (the first query of those 10 starts)": "median %.1f ms, max %.1f ms"
                                                                      % (statistics.median(first_symbols),
                                                                         max(first_symbols)),
        "after the tags file is written again: definition, then workspace/symbol":
            "median %.1f ms (max %.1f, %d of 5 on the right line), median %.1f ms (max %.1f)"
            % (statistics.median(rereads), max(rereads), reread_right, statistics.median(reread_symbols),
               max(reread_symbols)),
        "after it is written again twice at once: the second definition":
            "median %.1f ms (max %.1f, %d of 5 on the right line)"
            % (statistics.median(twice), max(twice), twice_right),
        "peak memory (VmHWM)": "%.1f MiB (target 64 MiB + the tags file's %.1f MiB)"
                               % (peak / 1024, tags_size / 2**20),
    }


def run(server_class, program, work, percentile):
    projects = make_projects(os.path.join(work, "scale"))
    for kind, (root, sample) in projects.items():
        records = sum(1 for line in open(os.path.join(root, "tags"), "rb") if not line.startswith(b"!_TAG_"))
        print("%s format: %d records" % (kind, records))
        for what, figure in measure_format(server_class, program, root, sample, percentile).items():
            print("  %s: %s" % (what, figure))
