#!/usr/bin/env python3
"""Measures the reference search of bramblex-lsp over a C/C++ tree of about
14 MiB: the round trip of textDocument/references for names of the tags
file (few occurrences each) and for words that occur everywhere, with the
server on every processor and held to one.

  lsp_refs_bench.py SERVER [WORK [MIB]]

The tree (MIB mebibytes, 14 unless given) is written by the corpus
generator's C, C++ and header writers into 16 folders, with a tags file of
its records.  Each name is asked five times; the figures are the median of
those five per name, then the median and the largest over the names.  Times are taken by this client over the
pipes, so they include its own JSON work (which grows with the answer)."""

import json
import os
import random
import re
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_corpus  # noqa: E402
from lsp_bench import Server, fold  # noqa: E402

TREE_BYTES = 14 * 1024 * 1024
FOLDERS = 16
FILE_BYTES = (8 * 1024, 64 * 1024)
C_KINDS = {"c": 28, "h": 12, "cpp": 12, "hpp": 4}
COMMON_WORDS = ["i", "int", "return", "count"]
TIMES_EACH = 5


def pick_c_kind(rng):
    roll = rng.below(sum(C_KINDS.values()))
    for ext, share in C_KINDS.items():
        if roll < share:
            return ext
        roll -= share
    raise AssertionError("shares exhausted")


def make_tree(root, tree_bytes):
    """C and C++ sources in FOLDERS folders until tree_bytes, and the tags
    file of their records, sorted as the tool sorts it."""
    rng = gen_corpus.Rng(gen_corpus.derive_seed(gen_corpus.SEED, 2828))
    records = []
    total = 0
    index = 0
    while total < tree_bytes:
        ext = pick_c_kind(rng)
        folder = "mod%02d" % (index % FOLDERS)
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        entry = {"name": "%s/src%05d.%s" % (folder, index, ext), "ext": ext, "weight": 1.0,
                 "eol": "lf", "ctrl_z": False,
                 "seed": gen_corpus.derive_seed(gen_corpus.SEED, 60000 + index),
                 "target": rng.between(*FILE_BYTES),
                 "defs": rng.between(0 if ext in ("h", "hpp") else 1, 24)}
        size, file_records = gen_corpus.write_file((entry, root))
        total += size
        records.extend(file_records)
        index += 1
    lines = sorted((r.encode("latin-1") for r in records), key=fold)
    with open(os.path.join(root, "tags"), "wb") as out:
        out.write(b"".join(line + b"\n" for line in lines))
    return lines, index, total


class CommandServer(Server):
    """The server started by a command line (taskset in front of it)."""

    def __init__(self, command, cwd):  # pylint: disable=super-init-not-called
        self.process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1


def measure(program, root, names, pin_to_one):
    server = CommandServer(["taskset", "-c", "0", program] if pin_to_one else [program], root)
    server.request("initialize", {"processId": None, "rootUri": "file://" + root, "capabilities": {}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    uri = "file://" + root + "/calls.c"
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "c", "version": 1,
                                             "text": "\n".join(names) + "\n"}}})
    per_name = []
    counts = []
    for number, _ in enumerate(names):
        params = {"textDocument": {"uri": uri}, "position": {"line": number, "character": 0},
                  "context": {"includeDeclaration": True}}
        times = []
        for _ in range(TIMES_EACH):
            began = time.perf_counter()
            answer = server.request("textDocument/references", params)
            times.append((time.perf_counter() - began) * 1000)
        assert "result" in answer, answer
        counts.append(len(answer["result"]))
        per_name.append(statistics.median(times))
    server.close()
    return per_name, counts


def report(label, per_name, counts):
    print("  %-34s median %6.1f ms, max %6.1f ms, %d to %d locations"
          % (label, statistics.median(per_name), max(per_name), min(counts), max(counts)))


def main(argv):
    if len(argv) not in (2, 3, 4):
        sys.stderr.write(__doc__)
        return 2
    program = os.path.abspath(argv[1])
    work = argv[2] if len(argv) >= 3 else "/tmp/bramblex-lsp-refs-bench"
    tree_bytes = int(argv[3]) * 1024 * 1024 if len(argv) == 4 else TREE_BYTES
    root = os.path.join(work, "tree")
    if os.path.isdir(root):
        subprocess.run(["rm", "-rf", root], check=True)
    os.makedirs(root)
    lines, files, total = make_tree(root, tree_bytes)
    print("tree: %d files in %d folders, %.1f MiB, %d records; %d processors"
          % (files, FOLDERS, total / 2**20, len(lines), len(os.sched_getaffinity(0))))
    # Function records only (a file record's pattern is empty), by the
    # part of a qualified name that a cursor is on, when it is a word (not
    # a destructor's or an operator's).
    names = sorted({name for name in (line.split(b"\t")[0].decode("latin-1").split("::")[-1]
                                      for line in lines if not line.endswith(b"\t"))
                    if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name)})
    random.Random(28).shuffle(names)
    names = names[:20]
    for pin_to_one in (False, True):
        print("on one processor:" if pin_to_one else "on every processor:")
        per_name, counts = measure(program, root, names, pin_to_one)
        report("20 names of the tags file", per_name, counts)
        per_name, counts = measure(program, root, COMMON_WORDS, pin_to_one)
        report("words everywhere (%s)" % ", ".join(COMMON_WORDS), per_name, counts)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
