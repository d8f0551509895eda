#!/usr/bin/env python3
"""Checks a tags file the tool wrote against the records the corpus
generator expected: the same lines (CR LF on disk), each once per record,
in the tags file's order: case-insensitive (only A to Z folded), each line
taken with its line end, and lines that differ only in letter case by
their bytes.

  check_tags.py TAGS EXPECTED"""

import sys


def fold(line):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in line)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as tags:
        written = tags.read()
    with open(argv[2], "rb") as expected:
        wanted = expected.read().split(b"\n")[:-1]
    lines = written.split(b"\r\n")
    if lines[-1] != b"":
        print("%s: the last line has no CR LF" % argv[1])
        return 1
    lines = lines[:-1]
    key = lambda line: (fold(line + b"\n"), line)  # noqa: E731
    got, want = sorted(lines, key=key), sorted(wanted, key=key)
    if got != want:
        missing = sorted(set(want) - set(got))[:5]
        extra = sorted(set(got) - set(want))[:5]
        print("%s: %d records, %d expected; missing %r; unexpected %r" %
              (argv[1], len(got), len(want), missing, extra))
        return 1
    disorder = [i for i in range(len(lines)) if lines[i] != want[i]]
    if disorder:
        print("%s: out of order at line %d" % (argv[1], disorder[0] + 1))
        return 1
    print("%s: all %d records as expected" % (argv[1], len(got)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
