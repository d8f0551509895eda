"""Statements for the bodies of generated C and C++ functions: nested
blocks, calls, strings, comments and preprocessor lines.  Braces stay
balanced on every line that is not a block's own opening or closing, and
braces inside character constants come in the order '{' then '}', so the
depth of a body never reaches zero before its closing brace."""

from common import NOUNS, VERBS, snake_name, var_name

TYPES = ["int", "long", "unsigned", "size_t", "char *", "const char *", "double",
         "struct node *", "unsigned char", "uint32_t", "bool", "FILE *"]
FIELDS = ["next", "len", "size", "data", "flags", "count", "name", "id", "pos", "head"]
COMMENT_WORDS = ["the", "buffer", "is", "full", "so", "write", "it", "out", "first", "then",
                 "retry", "once", "more", "keep", "order", "of", "records", "stable", "here",
                 "caller", "owns", "memory", "table", "may", "grow", "on", "every", "pass"]


def comment_text(rng, low=3, high=9):
    return " ".join(rng.pick(COMMENT_WORDS) for _ in range(rng.between(low, high)))


def expression(rng):
    v = var_name(rng)
    r = rng.below(6)
    if r == 0:
        return "%s + %d" % (v, rng.between(1, 64))
    if r == 1:
        return "%s(%s, %s)" % (snake_name(rng), v, var_name(rng))
    if r == 2:
        return "%s->%s" % (v, rng.pick(FIELDS))
    if r == 3:
        return "(%s << %d) | 0x%02x" % (v, rng.between(1, 7), rng.below(256))
    if r == 4:
        return "%s[%s]" % (v, var_name(rng))
    return "sizeof(%s)" % v


def simple_statement(rng, ind, cpp):
    v = var_name(rng)
    r = rng.below(16 if cpp else 13)
    if r == 0:
        return "%s%s = %s;" % (ind, v, expression(rng))
    if r == 1:
        return "%s%s(%s, %s);" % (ind, snake_name(rng), v, expression(rng))
    if r == 2:
        return '%sprintf("%%s: %%d %s\\n", %s, %s);' % (ind, rng.pick(NOUNS), v, var_name(rng))
    if r == 3:
        return ('%sfprintf(stderr, "error: cannot %s %s \'%%s\'\\n", %s);'
                % (ind, rng.pick(VERBS), rng.pick(NOUNS), v))
    if r == 4:
        return "%s%s->%s = %s;" % (ind, v, rng.pick(FIELDS), expression(rng))
    if r == 5:
        return "%smemset(&%s, 0, sizeof %s);" % (ind, v, v)
    if r == 6:
        return "%s%s += %s;  // %s" % (ind, v, expression(rng), comment_text(rng))
    if r == 7:
        return "%s%s = %s;  /* %s */" % (ind, v, expression(rng), comment_text(rng, 2, 5))
    if r == 8:
        return "%sstrncpy(%s, %s, sizeof(%s) - 1);" % (ind, v, var_name(rng), v)
    if r == 9:
        return "%s%s %s = %s;" % (ind, rng.pick(TYPES), v, expression(rng))
    if r == 10:
        return "%sif (%s == NULL)" % (ind, v)
    if r == 11:
        return "%s%s++;" % (ind, v)
    if r == 12:
        return '%sputs("{%s}");' % (ind, rng.pick(NOUNS))
    if r == 13:
        return "%sauto it = %s.find(%s);" % (ind, v, var_name(rng))
    if r == 14:
        return "%sstd::vector<%s> %s;" % (ind, rng.pick(["int", "std::string", "Item"]), v)
    return ("%sstd::sort(%s.begin(), %s.end(), [](int a, int b) { return a < b; });"
            % (ind, v, v))


def block_comment(w, rng, ind):
    w.line(ind + "/*")
    for _ in range(rng.between(1, 4)):
        w.line(ind + " * " + comment_text(rng))
    w.line(ind + " */")


def token_switch(w, rng, ind):
    # A character switch of a small parser: the brace constants come in
    # order, so the depth only goes up and back down inside the body.
    w.line("%sswitch (%s) {" % (ind, var_name(rng)))
    for ch, action in (("'{'", "depth++"), ("'}'", "depth--"), ("'('", "parens++"),
                       ("';'", "end_statement(p)"), ("'#'", "directive(p)")):
        w.line("%scase %s:" % (ind, ch))
        w.line("%s    %s;" % (ind, action))
        w.line("%s    break;" % ind)
    w.line("%sdefault:" % ind)
    w.line("%s    break;" % ind)
    w.line(ind + "}")


def case_switch(w, rng, ind, end, depth, cpp):
    w.line("%sswitch (%s) {" % (ind, var_name(rng)))
    for label in range(rng.between(2, 6)):
        w.line("%scase %s:" % (ind, rng.pick(["%d" % label, "'%s'" % chr(97 + label),
                                               "%s_%d" % (rng.pick(NOUNS).upper(), label)])))
        statements(w, rng, ind + "    ", min(end, w.size + rng.between(60, 300)), depth + 1, cpp)
        w.line(ind + "    break;")
    w.line(ind + "default:")
    w.line(ind + "    break;")
    w.line(ind + "}")


def nested_block(w, rng, ind, end, depth, cpp):
    v = var_name(rng)
    r = rng.below(5 if cpp else 4)
    if r == 0:
        w.line("%sif (%s > %d) {" % (ind, v, rng.below(100)))
    elif r == 1:
        w.line("%sfor (%s = 0; %s < %s; %s++) {" % (ind, "i", "i", v, "i"))
    elif r == 2:
        w.line("%swhile (%s != NULL) {" % (ind, v))
    elif r == 3:
        w.line("%sif (!%s(%s))" % (ind, snake_name(rng), v))
        w.line(ind + "{")
    else:
        w.line("%sfor (const auto& %s : %s) {" % (ind, v, var_name(rng)))
    statements(w, rng, ind + "    ", min(end, w.size + rng.between(150, 1200)), depth + 1, cpp)
    if rng.chance(25):
        w.line(ind + "} else {")
        statements(w, rng, ind + "    ", min(end, w.size + rng.between(80, 400)), depth + 1, cpp)
    w.line(ind + "}")


def statements(w, rng, ind, end, depth, cpp):
    """Writes statements at indent ind until the file reaches end bytes."""
    while w.size < end:
        r = rng.below(100)
        if depth < 4 and r < 14:
            nested_block(w, rng, ind, end, depth, cpp)
        elif depth < 3 and r < 17:
            case_switch(w, rng, ind, end, depth, cpp)
        elif depth < 3 and r < 18:
            token_switch(w, rng, ind)
        elif r < 22:
            block_comment(w, rng, ind)
        elif r < 24:
            w.line("#ifdef DEBUG")
            w.line('%sfprintf(stderr, "%s: %%d\\n", %s);' % (ind, snake_name(rng), var_name(rng)))
            w.line("#endif")
        elif r < 28:
            w.line("")
        elif r < 30:
            w.line("%sreturn %s;" % (ind, expression(rng)))
        else:
            w.line(simple_statement(rng, ind, cpp))
