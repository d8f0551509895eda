"""Generated BASIC modules: DECLARE lines, shared variables and module-level
code, then SUB and FUNCTION definitions, some STATIC, some with a type
suffix on the name (which the tool does not take for a name)."""

from common import NOUNS, VERBS, camel_name


def bvar(rng):
    return rng.pick(NOUNS) + rng.pick(["", "%", "$", "&", "#", "Count", "Total"])


def simple(rng, ind):
    v = bvar(rng)
    r = rng.below(12)
    if r == 0:
        return '%sPRINT "%s: "; %s' % (ind, rng.pick(NOUNS).capitalize(), v)
    if r == 1:
        return "%s%s = %s + %d" % (ind, v, bvar(rng), rng.between(1, 99))
    if r == 2:
        return "%sCALL %s(%s, %s)" % (ind, camel_name(rng), v, bvar(rng))
    if r == 3:
        return "%s' %s the %s" % (ind, rng.pick(VERBS), rng.pick(NOUNS))
    if r == 4:
        return "%sREM %s %s" % (ind, rng.pick(VERBS), rng.pick(NOUNS))
    if r == 5:
        return "%sLINE INPUT #1, %s$" % (ind, rng.pick(NOUNS))
    if r == 6:
        return '%sPRINT USING "###,###.##"; %s(i)' % (ind, rng.pick(NOUNS))
    if r == 7:
        return "%s%s = MID$(%s$, %d, %d)" % (ind, v, rng.pick(NOUNS), rng.between(1, 9),
                                             rng.between(1, 20))
    if r == 8:
        return "%sLOCATE %d, %d: COLOR %d, %d" % (ind, rng.between(1, 25), rng.between(1, 80),
                                                  rng.below(16), rng.below(8))
    if r == 9:
        return "%s%s = %s(%s)" % (ind, v, camel_name(rng), bvar(rng))
    if r == 10:
        return '%sOPEN "%s.DAT" FOR INPUT AS #%d' % (ind, rng.pick(NOUNS).upper()[:8],
                                                    rng.between(1, 4))
    return "%sCLOSE #%d" % (ind, rng.between(1, 4))


def block(w, rng, ind, end, depth):
    r = rng.below(4)
    if r == 0:
        w.line("%sIF %s > %d THEN" % (ind, bvar(rng), rng.below(100)))
        body(w, rng, ind + "    ", min(end, w.size + rng.between(80, 600)), depth + 1)
        w.line(ind + "END IF")
    elif r == 1:
        w.line("%sFOR i = 1 TO %d" % (ind, rng.between(2, 500)))
        body(w, rng, ind + "    ", min(end, w.size + rng.between(80, 600)), depth + 1)
        w.line(ind + "NEXT i")
    elif r == 2:
        w.line("%sDO WHILE NOT EOF(%d)" % (ind, rng.between(1, 4)))
        body(w, rng, ind + "    ", min(end, w.size + rng.between(80, 600)), depth + 1)
        w.line(ind + "LOOP")
    else:
        w.line("%sSELECT CASE %s" % (ind, bvar(rng)))
        for n in range(rng.between(2, 5)):
            w.line("%sCASE %d" % (ind, n + 1))
            body(w, rng, ind + "    ", min(end, w.size + rng.between(60, 250)), depth + 1)
        w.line(ind + "CASE ELSE")
        w.line(ind + "    BEEP")
        w.line(ind + "END SELECT")


def body(w, rng, ind, end, depth):
    while w.size < end:
        if depth < 4 and rng.chance(15):
            block(w, rng, ind, end, depth)
        elif rng.chance(4):
            w.line("")
        else:
            w.line(simple(rng, ind))


def bas_file(w, rng, target, defs):
    w.line("' %s -- %s %s" % (w.name.upper(), rng.pick(VERBS), rng.pick(NOUNS)))
    w.line("REM $INCLUDE: 'COMMON.BI'")
    w.line("DEFINT A-Z")
    plan = []
    for _ in range(defs):
        kind = rng.pick(["SUB", "FUNCTION", "Sub", "Function"])
        name = camel_name(rng)
        suffix = rng.pick(["%", "$", "#"]) if kind.upper() == "FUNCTION" and rng.chance(25) else ""
        plan.append((kind, name, suffix, rng.chance(10)))
        w.line("DECLARE %s %s%s (%s AS INTEGER)" % (kind.upper(), name, suffix, rng.pick(NOUNS)))
    w.line("DIM SHARED %s AS INTEGER, %s AS STRING" % (rng.pick(NOUNS), rng.pick(NOUNS)))
    w.line("CONST MAXITEMS = %d" % rng.between(10, 1000))
    w.line("")
    w.line("CLS")
    for _ in range(rng.between(1, 8)):
        w.line(simple(rng, ""))
    w.line("END")
    w.line("")
    per_def = max(150, (target - w.size) // max(defs, 1))
    for kind, name, suffix, is_static in plan:
        prefix = "STATIC " if is_static else ""
        w.line("%s%s %s%s (%s AS INTEGER)" % (prefix, kind, name, suffix, bvar(rng).rstrip("%$&#")))
        if not suffix:
            w.keyword_record(name, kind, is_static)
        body(w, rng, "    ", w.size + per_def, 1)
        w.line("END %s" % kind.upper())
        w.line("")
