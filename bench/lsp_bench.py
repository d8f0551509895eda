#!/usr/bin/env python3
"""Measures bramblex-lsp on a generated project: 16,383 records over
generated sources of realistic size, the tags file as the tool sorts it.

  lsp_bench.py SERVER [WORK]
  lsp_bench.py --scale SERVER [WORK]

With --scale, the measures of a million records instead (lsp_scale.py).

Prints the start of the server until the index is ready (the answer to
initialize), the definition and hover round trips (median and 99th
percentile, each request for another record, so that each reads its source
file), the workspace/symbol round trip for two-letter queries, both for a
client that takes each symbol's range in the answer and for one that
announces workspace.symbol.resolveSupport and asks workspaceSymbol/resolve
for the range of a symbol, and the server's peak memory, which includes a
reading of the tags file written again while the server holds the old one.
Times are taken by this client over the pipes, so they include its own
JSON work."""

import json
import os
import random
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_corpus  # noqa: E402
import lsp_scale  # noqa: E402

RECORDS = 16383
FILES_TARGET_BYTES = (8 * 1024, 64 * 1024)


def fold(line):
    return bytes(b + 32 if 65 <= b <= 90 else b for b in line)


def make_project(directory):
    """Sources from the corpus generator, and their first 16,383 records."""
    os.makedirs(directory, exist_ok=True)
    rng = gen_corpus.Rng(gen_corpus.derive_seed(gen_corpus.SEED, 4242))
    records = []
    index = 0
    total = 0
    while len(records) < RECORDS:
        ext = gen_corpus.pick_kind(rng)
        target = rng.between(*FILES_TARGET_BYTES)
        entry = {"name": "mod%05d.%s" % (index, ext), "ext": ext, "weight": 1.0,
                 "eol": "crlf" if ext in gen_corpus.DOS_KINDS else "lf", "ctrl_z": False,
                 "seed": gen_corpus.derive_seed(gen_corpus.SEED, 50000 + index),
                 "target": target, "defs": rng.between(1, 24)}
        data, file_records = gen_corpus.generate_file(entry)
        with open(os.path.join(directory, entry["name"]), "wb") as out:
            out.write(data)
        total += len(data)
        records.extend(file_records)
        index += 1
    lines = sorted((r.encode("latin-1") for r in records[:RECORDS]), key=fold)
    with open(os.path.join(directory, "tags"), "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))
    return lines, index, total


class Server:
    def __init__(self, program, cwd):
        self.process = subprocess.Popen([program], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params):
        request_id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == request_id and "method" not in message:
                return message

    def peak_memory_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def close(self):
        self.request("shutdown", None)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.process.wait()


QUERIES = ["ad", "ca", "pr", "st", "in", "re", "lo", "ma"]
RESOLVING_CLIENT = {"workspace": {"symbol": {"resolveSupport": {"properties": ["location.range"]}}}}


def measure_symbols(server, keep_listed):
    """Each two-letter query once, then five times again; with keep_listed,
    the symbols of the first answers, for resolving."""
    measured = {"cold": [], "warm": [], "counts": [], "sizes": [], "listed": []}
    for query in QUERIES:
        began = time.perf_counter()
        answer = server.request("workspace/symbol", {"query": query})
        measured["cold"].append((time.perf_counter() - began) * 1000)
        measured["counts"].append(len(answer["result"]))
        measured["sizes"].append(len(json.dumps(answer)))
        if keep_listed:
            known = {json.dumps(symbol, sort_keys=True) for symbol in measured["listed"]}
            measured["listed"].extend(symbol for symbol in answer["result"]
                                      if json.dumps(symbol, sort_keys=True) not in known)
        for _ in range(5):
            began = time.perf_counter()
            server.request("workspace/symbol", {"query": query})
            measured["warm"].append((time.perf_counter() - began) * 1000)
    return measured


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main(argv):
    scale = len(argv) > 1 and argv[1] == "--scale"
    if scale:
        argv = argv[:1] + argv[2:]
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    server_program = os.path.abspath(argv[1])
    work = argv[2] if len(argv) == 3 else "/tmp/bramblex-lsp-bench"
    if scale:
        lsp_scale.run(Server, server_program, work, percentile)
        return 0
    root = os.path.join(work, "project")
    lines, files, total = make_project(root)
    tags_size = os.path.getsize(os.path.join(root, "tags"))
    print("project: %d records, %d source files, %.1f MiB of sources, tags file %.2f MiB"
          % (len(lines), files, total / 2**20, tags_size / 2**20))
    init = {"processId": None, "rootUri": "file://" + root, "capabilities": {}}

    starts = []
    for _ in range(20):
        began = time.perf_counter()
        server = Server(server_program, root)
        answer = server.request("initialize", init)
        starts.append((time.perf_counter() - began) * 1000)
        assert "result" in answer, answer
        server.close()

    server = Server(server_program, root)
    server.request("initialize", init)
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    names = sorted({line.split(b"\t")[0].decode() for line in lines if not line.endswith(b"\t")})
    random.Random(7).shuffle(names)
    names = names[:2000]
    calls = "\n".join(names) + "\n"
    uri = "file://" + root + "/calls.prg"
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "xbase", "version": 1, "text": calls}}})
    definition_times = []
    found = 0
    for number in range(len(names)):
        params = {"textDocument": {"uri": uri}, "position": {"line": number, "character": 0}}
        began = time.perf_counter()
        answer = server.request("textDocument/definition", params)
        definition_times.append((time.perf_counter() - began) * 1000)
        found += len(answer["result"]) > 0
    symbols = measure_symbols(server, False)
    # The tags file written again, as the tool does (a new file renamed over
    # it): the server reads it while it still holds the old one.
    tags_path = os.path.join(root, "tags")
    with open(tags_path, "rb") as old_tags, open(tags_path + ".new", "wb") as new_tags:
        new_tags.write(old_tags.read())
    os.replace(tags_path + ".new", tags_path)
    answer = server.request("textDocument/definition",
                            {"textDocument": {"uri": uri}, "position": {"line": 0, "character": 0}})
    assert answer["result"], answer
    peak = server.peak_memory_kib()
    server.close()

    # Hover on a fresh server, so that it too reads each source file.
    server = Server(server_program, root)
    server.request("initialize", init)
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "xbase", "version": 1, "text": calls}}})
    hover_times = []
    for number in range(len(names)):
        params = {"textDocument": {"uri": uri}, "position": {"line": number, "character": 0}}
        began = time.perf_counter()
        answer = server.request("textDocument/hover", params)
        hover_times.append((time.perf_counter() - began) * 1000)
        assert answer["result"] is not None, answer
    server.close()

    server = Server(server_program, root)
    server.request("initialize", dict(init, capabilities=RESOLVING_CLIENT))
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    resolving = measure_symbols(server, True)
    resolve_times = []
    for symbol in resolving["listed"]:
        began = time.perf_counter()
        answer = server.request("workspaceSymbol/resolve", symbol)
        resolve_times.append((time.perf_counter() - began) * 1000)
        assert "range" in answer["result"]["location"], answer
    peak = max(peak, server.peak_memory_kib())
    server.close()

    print("start until the index is ready: median %.2f ms, max %.2f ms (20 starts)"
          % (statistics.median(starts), max(starts)))
    print("definition: median %.3f ms, p99 %.3f ms (%d requests, %d found, each another record)"
          % (statistics.median(definition_times), percentile(definition_times, 0.99), len(names), found))
    print("hover: median %.3f ms, p99 %.3f ms (%d requests, each another record)"
          % (statistics.median(hover_times), percentile(hover_times, 0.99), len(hover_times)))
    for what, measured in (("with ranges", symbols), ("ranges resolved later", resolving)):
        print("workspace/symbol %s, two letters: first time median %.2f ms, max %.2f ms; again median %.2f ms,"
              " max %.2f ms (%d to %d symbols, %d to %d bytes)"
              % (what, statistics.median(measured["cold"]), max(measured["cold"]), statistics.median(measured["warm"]),
                 max(measured["warm"]), min(measured["counts"]), max(measured["counts"]), min(measured["sizes"]),
                 max(measured["sizes"])))
    print("workspaceSymbol/resolve: median %.3f ms, p99 %.3f ms (%d symbols, each resolved once)"
          % (statistics.median(resolve_times), percentile(resolve_times, 0.99), len(resolve_times)))
    print("peak memory: %.1f MiB (limit 16 MiB + 2 x %.2f MiB = %.1f MiB)"
          % (peak / 1024, tags_size / 2**20, 16 + 2 * tags_size / 2**20))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
