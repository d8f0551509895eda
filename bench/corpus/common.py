"""Shared pieces of the corpus generator: a seeded random source, name
builders, and the writer that collects a file's lines and the records the
tool is expected to write for it."""

MASK64 = (1 << 64) - 1


class Rng:
    """splitmix64: the same numbers for a seed on every machine and Python."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, low, high):
        return low + self.next() % (high - low + 1)

    def chance(self, percent):
        return self.next() % 100 < percent

    def pick(self, items):
        return items[self.next() % len(items)]

    def unit(self):
        return (self.next() >> 11) / float(1 << 53)


def derive_seed(*parts):
    """A seed for one file, from the corpus seed and the file's number."""
    rng = Rng(0x42524D58)
    for part in parts:
        rng.state ^= part & MASK64
        rng.next()
    return rng.next()


VERBS = ["get", "set", "init", "load", "save", "parse", "print", "calc", "update", "find",
         "open", "close", "read", "write", "check", "free", "alloc", "draw", "show", "hide",
         "reset", "scan", "sort", "merge", "copy", "move", "build", "post", "send", "fetch",
         "lock", "unlock", "flush", "format", "validate", "compute", "append", "remove",
         "insert", "select", "index", "encode", "decode", "refresh", "clear", "dump"]
NOUNS = ["buffer", "record", "customer", "invoice", "table", "screen", "window", "file",
         "line", "token", "node", "list", "key", "value", "config", "report", "order", "item",
         "account", "menu", "field", "cursor", "page", "header", "entry", "block", "sector",
         "queue", "stack", "string", "number", "date", "total", "balance", "ledger", "stock",
         "vendor", "price", "label", "color", "palette", "font", "port", "packet", "frame",
         "timer", "event", "state", "status", "range", "column", "row", "cell", "printer"]
MODULES = ["cust", "inv", "rpt", "util", "scr", "db", "net", "gfx", "kbd", "io", "acct",
           "stk", "ord", "pay", "menu", "str", "date", "cfg", "log", "prn", "idx", "mem"]


def snake_name(rng, prefix=""):
    words = [rng.pick(VERBS), rng.pick(NOUNS)]
    if rng.chance(35):
        words.append(rng.pick(NOUNS))
    name = "_".join(words)
    return prefix + "_" + name if prefix else name


def camel_name(rng, prefix=""):
    words = [rng.pick(VERBS), rng.pick(NOUNS)]
    if rng.chance(35):
        words.append(rng.pick(NOUNS))
    return prefix + "".join(word.capitalize() for word in words)


def var_name(rng):
    return rng.pick(NOUNS) + rng.pick(["", "s", "_count", "_len", "_ptr", "_id", "2"])


def c_pattern(line):
    """The search pattern of a C/C++ definition line, as the tool makes it."""
    masked = "".join("?" if ch in "*[]{}" else ch for ch in line)
    end = len(masked)
    while end > 1 and masked[end - 1] in " \t?":
        end -= 1
    return masked[:end]


TOP_LEVEL_WORDS = ("RETU", "RETURN", "QUIT")


class SourceWriter:
    """Collects the lines of one source file with its line ends, and the
    records that the tool writes for the definitions placed in it.  name
    is the file's bare name; path, when the file lies in a folder, the name
    with the folder in front, which the records' file field holds."""

    def __init__(self, name, rng, eol_mode, path=None):
        self.name = name
        self.path = path or name
        self.rng = rng
        self.eol_mode = eol_mode  # "lf", "crlf" or "mixed"
        self.parts = []
        self.size = 0
        self.records = []

    def line(self, text=""):
        if self.eol_mode == "lf":
            eol = "\n"
        elif self.eol_mode == "crlf":
            eol = "\r\n"
        else:
            eol = "\r\n" if self.rng.chance(50) else "\n"
        self.parts.append(text)
        self.parts.append(eol)
        self.size += len(text) + len(eol)
        self._note_top_level_code(text)

    def _note_top_level_code(self, text):
        # A RETURN, RETU or QUIT statement before any record of the file
        # gives the file record at that point.
        if self.records:
            return
        words = text.split()
        if words and words[0][:4].upper() == "STAT":
            words = words[1:]
        if words and words[0].upper() in TOP_LEVEL_WORDS:
            self.file_record()

    def record(self, tag, pattern):
        self.records.append("%s\t%s\t%s" % (tag, self.path, pattern))

    def keyword_record(self, name, keyword, is_static):
        self.record(name, "%s%s[ \\t]@%s" % ("(s)" if is_static else "", keyword, name))

    def assembler_record(self, name, proc_word):
        self.record(name, "%s[ \\t]@%s" % (name, proc_word))

    def c_record(self, name, line):
        self.record(name, c_pattern(line))

    def file_record(self):
        self.records.append("%s\t%s\t" % (self.name.split(".")[0], self.path))

    def finish(self, ctrl_z=False):
        if not self.records:
            self.file_record()
        text = "".join(self.parts)
        if ctrl_z:
            text += "\x1a"
        return text.encode("latin-1")
