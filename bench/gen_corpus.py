#!/usr/bin/env python3
"""Writes a deterministic mixed project (xBase, BASIC, assembler, C and C++)
for timing the tag builder, or one sample file for the microbenchmarks.

  gen_corpus.py corpus NAME DIR           sources into DIR; DIR.expected
                                          gets the records the tool should
                                          write, one a line, in file order;
                                          NAME is files20, files100, files300
                                          (small projects), medium, large, or
                                          tree (a project in 520 folders, for
                                          the option -R)
  gen_corpus.py sample c|prg|tags FILE    one typical C file, .prg file, or
                                          16,383 tags lines as they are found

Every byte depends only on the fixed seed: no clock, no network, and a
random source of its own rather than the language's."""

import hashlib
import multiprocessing
import os
import shutil
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus"))

from asm_source import asm_file  # noqa: E402
from basic_source import bas_file  # noqa: E402
from c_source import c_file, cpp_file, header_file, hpp_file  # noqa: E402
from common import MODULES, Rng, SourceWriter, derive_seed  # noqa: E402
from xbase_source import prg_file  # noqa: E402

SEED = 20240611
MIB = 1024 * 1024

SIZES = {
    "files20": {"files": 20, "bytes": 330 * 1024, "definitions": 100},
    "files100": {"files": 100, "bytes": 1650 * 1024, "definitions": 500},
    "files300": {"files": 300, "bytes": 5 * MIB, "definitions": 1500},
    "medium": {"files": 500, "bytes": 20 * MIB, "definitions": 6000},
    "large": {"files": 2000, "bytes": 150 * MIB, "definitions": 13000},
    "tree": {"files": 10000, "bytes": 100 * MIB, "definitions": 212000, "folders": 520},
}

# The first folders of the tree; the others are named after the modules.
TOP_FOLDERS = ["source", "include", "contrib", "tests", "utils", "Docs", "RTL", "lib"]

# extension: (share of the files, definitions per byte relative to C, writer)
KINDS = {
    "c": (28, 1.0, c_file),
    "h": (12, 0.1, header_file),
    "cpp": (12, 1.0, cpp_file),
    "hpp": (4, 0.1, hpp_file),
    "prg": (26, 1.0, prg_file),
    "bas": (8, 1.0, bas_file),
    "asm": (10, 1.0, asm_file),
}
DOS_KINDS = ("prg", "bas", "asm")


def pick_kind(rng):
    roll = rng.below(sum(share for share, _, _ in KINDS.values()))
    for ext, (share, _, _) in KINDS.items():
        if roll < share:
            return ext
        roll -= share
    raise AssertionError("shares exhausted")


def plan_folders(rng, count):
    """Folder paths ("" for the top, the others ending in "/"): each new
    folder goes into one of those before it, at most five levels deep, so
    that some folders hold many subfolders and some none."""
    folders = [""]
    while len(folders) < count:
        parent = rng.pick(folders) if len(folders) > len(TOP_FOLDERS) else ""
        if parent.count("/") >= 5:
            continue
        if parent == "":
            name = TOP_FOLDERS[len(folders) - 1] if len(folders) <= len(TOP_FOLDERS) else rng.pick(MODULES)
        else:
            name = rng.pick(MODULES) + rng.pick(["", "", "_old", "2", "Ext", "-win"])
        if rng.chance(15):
            name = name.capitalize()
        path = parent + name + "/"
        if path not in folders:
            folders.append(path)
    return folders


def plan_corpus(size_name):
    """One entry per file: name, kind, target size, definitions, line ends."""
    size = SIZES[size_name]
    rng = Rng(derive_seed(SEED, len(size_name), size["files"]))
    folders = plan_folders(rng, size["folders"]) if "folders" in size else [""]
    plan = []
    for index in range(size["files"]):
        ext = pick_kind(rng)
        weight = 0.2 + 2.4 * rng.unit() ** 2
        dos = ext in DOS_KINDS
        eol = rng.pick(["crlf"] * 6 + ["lf"] * 3 + ["mixed"] if dos else
                       ["lf"] * 6 + ["crlf"] * 3 + ["mixed"])
        folder = rng.pick(folders) if len(folders) > 1 else ""
        name = folder + "%s%04d.%s" % (MODULES[rng.below(len(MODULES))], index, ext)
        plan.append({"name": name, "ext": ext, "weight": weight, "eol": eol,
                     "ctrl_z": dos and rng.chance(10), "seed": derive_seed(SEED, index)})
    total_weight = sum(entry["weight"] for entry in plan)
    density = sum(entry["weight"] * KINDS[entry["ext"]][1] for entry in plan)
    for entry in plan:
        entry["target"] = int(size["bytes"] * entry["weight"] / total_weight)
        share = entry["weight"] * KINDS[entry["ext"]][1] / density
        floor = 0 if entry["ext"] in ("h", "hpp") else 1
        entry["defs"] = max(floor, round(size["definitions"] * share))
    return plan


def generate_file(entry):
    rng = Rng(entry["seed"])
    writer = SourceWriter(os.path.basename(entry["name"]), rng, entry["eol"], entry["name"])
    KINDS[entry["ext"]][2](writer, rng, entry["target"], entry["defs"])
    return writer.finish(entry["ctrl_z"]), writer.records


def write_file(task):
    entry, directory = task
    data, records = generate_file(entry)
    path = os.path.join(directory, entry["name"])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    return len(data), records


def generator_digest():
    digest = hashlib.sha256()
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted([os.path.join(here, "gen_corpus.py")] +
                       [os.path.join(here, "corpus", n) for n in os.listdir(
                           os.path.join(here, "corpus")) if n.endswith(".py")]):
        with open(path, "rb") as source:
            digest.update(source.read())
    return digest.hexdigest()[:16]


def make_corpus(size_name, directory):
    directory = directory.rstrip("/")
    stamp = "%s %s %d\n" % (generator_digest(), size_name, SEED)
    stamp_path = directory + ".stamp"
    if os.path.isdir(directory) and os.path.exists(stamp_path):
        with open(stamp_path) as old:
            if old.read() == stamp:
                print("%s: up to date" % directory)
                return
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    plan = plan_corpus(size_name)
    with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
        results = pool.map(write_file, [(entry, directory) for entry in plan], chunksize=4)
    total = sum(size for size, _ in results)
    records = [record for _, file_records in results for record in file_records]
    with open(directory + ".expected", "w", encoding="latin-1", newline="\n") as out:
        out.write("".join(record + "\n" for record in records))
    with open(stamp_path, "w") as out:
        out.write(stamp)
    print("%s: %d files, %.1f MiB, %d records expected" %
          (directory, len(plan), total / MIB, len(records)))


def sample_entry(ext, index, target, defs):
    return {"name": "sample%02d.%s" % (index, ext), "ext": ext, "weight": 1.0,
            "eol": "crlf" if ext in DOS_KINDS else "lf", "ctrl_z": False,
            "seed": derive_seed(SEED, 7000 + index), "target": target, "defs": defs}


def sample_tags(path, count=16383):
    """Tags lines as the scan writes them: file by file, in found order."""
    rng = Rng(derive_seed(SEED, 9999))
    lines = []
    index = 0
    while len(lines) < count:
        ext = pick_kind(rng)
        _, records = generate_file(sample_entry(ext, index % 100, 12000, rng.between(1, 12)))
        lines.extend(records)
        index += 1
    with open(path, "w", encoding="latin-1", newline="\n") as out:
        out.write("".join(line + "\n" for line in lines[:count]))


def make_sample(kind, path):
    if kind == "tags":
        sample_tags(path)
        return
    data, _ = generate_file(sample_entry(kind, 1, 48 * 1024, 10))
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) == 4 and argv[1] == "corpus" and argv[2] in SIZES:
        make_corpus(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "sample" and argv[2] in ("c", "prg", "tags"):
        make_sample(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
