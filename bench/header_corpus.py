#!/usr/bin/env python3
"""Copies the C headers of /usr/include flat into one directory, as many as
give at most 16,383 records, the size this corpus has always had, so that
its figures stay comparable from one version of the tool to the next.

  header_corpus.py TOOL DIR

Headers are taken in the order of their paths; a header's new name is its
path below /usr/include with '/' turned into '_'.  The tool writes at least
one record per file, so the longest run of headers whose records stay
within that count is found by bisection, each probe running the tool over
symbolic links to a prefix."""

import os
import re
import shutil
import subprocess
import sys

INCLUDE = "/usr/include"
MOST_RECORDS = 16383
SUMMARY = re.compile(rb"(\d+) Files? +Processed, (\d+) New Tags Generated")


def all_headers():
    found = []
    for root, dirs, files in os.walk(INCLUDE):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.endswith(".h") and os.path.isfile(path) and not os.path.islink(path):
                found.append(path)
    found.sort()
    flat = {}
    for path in found:
        name = os.path.relpath(path, INCLUDE).replace("/", "_")
        flat.setdefault(name, path)  # a name met twice keeps its first header
    return sorted(flat.items())


def records_for(tool, probe_dir, headers):
    """Records the tool writes over these headers, or None when it fails."""
    shutil.rmtree(probe_dir, ignore_errors=True)
    os.makedirs(probe_dir)
    for name, path in headers:
        os.symlink(path, os.path.join(probe_dir, name))
    result = subprocess.run([tool], cwd=probe_dir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    match = SUMMARY.search(result.stdout)
    if result.returncode != 0 or not match:
        return None
    return int(match.group(2))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    tool, directory = os.path.abspath(argv[1]), argv[2].rstrip("/")
    headers = all_headers()
    probe_dir = directory + ".probe"
    low, high = 0, len(headers)  # low headers fit; high + 1 do not, or high is all
    best = records_for(tool, probe_dir, headers)
    if best is None or best > MOST_RECORDS:
        while high - low > 1:
            middle = (low + high) // 2
            count = records_for(tool, probe_dir, headers[:middle])
            if count is not None and count <= MOST_RECORDS:
                low, best = middle, count
            else:
                high = middle
        headers = headers[:low]
    shutil.rmtree(probe_dir, ignore_errors=True)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, path in headers:
        shutil.copyfile(path, os.path.join(directory, name))
    total = sum(os.path.getsize(os.path.join(directory, name)) for name, _ in headers)
    print("%s: %d headers, %.1f MiB, %d records" % (directory, len(headers), total / 2**20, best))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
