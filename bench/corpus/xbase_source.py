"""Generated xBase/Clipper programs: a file comment, #include and #define
lines, file-wide statics, optional top-level code ending in RETURN, and
PROCEDURE, FUNCTION and STATIC FUNCTION definitions with long bodies of
screen, database and array code.  Strings may hold box-drawing bytes of the
DOS code page."""

from common import NOUNS, VERBS, camel_name

KEYWORDS = [("PROCEDURE", False), ("FUNCTION", False), ("STATIC FUNCTION", True),
            ("Procedure", False), ("Function", False), ("STATIC PROCEDURE", True),
            ("FUNC", False), ("PROC", False), ("static function", True), ("STAT FUNC", True)]
BOX = "\xc9\xcd\xbb\xba\xc8\xbc\xb3\xc4\xda\xbf\xc0\xd9"
DBF_FIELDS = ["NAME", "CODE", "QTY", "PRICE", "TOTAL", "CITY", "PHONE", "DUEDATE", "BALANCE"]


def xvar(rng):
    return rng.pick("cnladb") + rng.pick(NOUNS).capitalize() + rng.pick(["", "s", "2", "Old"])


def call(rng):
    fn = rng.pick(["Str", "PadR", "Trim", "Upper", "SubStr", "Len", "Val", "DToC", "Replicate",
                   "Transform", "AllTrim", "Space", "At"])
    return "%s( %s, %d )" % (fn, xvar(rng), rng.between(1, 40))


def simple(rng, ind):
    v = xvar(rng)
    r = rng.below(16)
    if r == 0:
        return "%s%s := %s" % (ind, v, call(rng))
    if r == 1:
        return '%s@ %d, %d SAY "%s:" GET %s PICTURE "@!"' % (
            ind, rng.between(1, 24), rng.between(0, 60), rng.pick(NOUNS).capitalize(), v)
    if r == 2:
        return '%s? "%s ", %s' % (ind, rng.pick(NOUNS).capitalize(), call(rng))
    if r == 3:
        return "%sREPLACE %s WITH %s" % (ind, rng.pick(DBF_FIELDS), v)
    if r == 4:
        return "%s%s += %s->%s" % (ind, v, rng.pick(NOUNS), rng.pick(DBF_FIELDS))
    if r == 5:
        return "%s* %s %s the %s" % (ind, rng.pick(VERBS).capitalize(), rng.pick(NOUNS),
                                     rng.pick(NOUNS))
    if r == 6:
        return "%s%s := %s  && %s %s" % (ind, v, call(rng), rng.pick(VERBS), rng.pick(NOUNS))
    if r == 7:
        return "%saAdd( %s, { %s, %s, %d } )" % (ind, v, xvar(rng), xvar(rng), rng.below(999))
    if r == 8:
        return '%s@ 0, 0 SAY "%s" + Replicate( "%s", 78 ) + "%s"' % (
            ind, BOX[0], BOX[1], BOX[2])
    if r == 9:
        return "%sSEEK %s" % (ind, v)
    if r == 10:
        return "%sSKIP" % ind
    if r == 11:
        return "%s// %s %s" % (ind, rng.pick(VERBS), rng.pick(NOUNS))
    if r == 12:
        return "%s%s := {|x| x * %d }" % (ind, v, rng.between(2, 9))
    if r == 13:
        return "%sUSE %s INDEX %s NEW" % (ind, rng.pick(NOUNS), rng.pick(NOUNS)[:8])
    if r == 14:
        return "%s%s( %s )" % (ind, camel_name(rng), v)
    return "%s%s := %s + %s" % (ind, v, xvar(rng), call(rng))


def block(w, rng, ind, end, depth):
    v = xvar(rng)
    r = rng.below(4)
    if r == 0:
        w.line("%sIF %s > %d" % (ind, v, rng.below(100)))
        body(w, rng, ind + "   ", min(end, w.size + rng.between(100, 800)), depth + 1)
        if rng.chance(40):
            w.line(ind + "ELSE")
            body(w, rng, ind + "   ", min(end, w.size + rng.between(60, 400)), depth + 1)
        w.line(ind + "ENDIF")
    elif r == 1:
        w.line("%sDO WHILE !Eof() .AND. %s" % (ind, v))
        body(w, rng, ind + "   ", min(end, w.size + rng.between(100, 800)), depth + 1)
        w.line(ind + "ENDDO")
    elif r == 2:
        w.line("%sFOR nI := 1 TO Len( %s )" % (ind, v))
        body(w, rng, ind + "   ", min(end, w.size + rng.between(100, 800)), depth + 1)
        w.line(ind + "NEXT")
    else:
        w.line(ind + "DO CASE")
        for n in range(rng.between(2, 5)):
            w.line("%sCASE %s == %d" % (ind, v, n + 1))
            body(w, rng, ind + "   ", min(end, w.size + rng.between(60, 300)), depth + 1)
        w.line(ind + "OTHERWISE")
        w.line(ind + "   Tone( 300, 1 )")
        w.line(ind + "ENDCASE")


def body(w, rng, ind, end, depth):
    while w.size < end:
        r = rng.below(100)
        if depth < 4 and r < 16:
            block(w, rng, ind, end, depth)
        elif r < 19:
            w.line("")
        elif r < 21:
            w.line(ind + "/* %s %s */" % (rng.pick(VERBS), rng.pick(NOUNS)))
        else:
            w.line(simple(rng, ind))


def top_level_code(w, rng):
    w.line("SET DATE BRITISH")
    w.line("SET DELETED ON")
    w.line("CLEAR SCREEN")
    for _ in range(rng.between(2, 12)):
        w.line("DO %s" % camel_name(rng))
    w.line("QUIT" if rng.chance(30) else "RETURN")
    w.line("")


def prg_file(w, rng, target, defs):
    w.line("/*")
    w.line(" * %s - %s %s" % (w.name.upper(), rng.pick(VERBS), rng.pick(NOUNS)))
    w.line(" * Written for Clipper 5.2")
    w.line(" */")
    w.line("")
    w.line('#include "inkey.ch"')
    w.line('#include "box.ch"')
    w.line("#define K_%s %d" % (rng.pick(NOUNS).upper(), rng.below(300)))
    w.line("")
    w.line("STATIC aCache := {}")
    w.line("STATIC nLevel := 0")
    w.line("")
    if rng.chance(30):
        top_level_code(w, rng)
    per_def = max(200, (target - w.size) // max(defs, 1))
    for _ in range(defs):
        keyword, is_static = rng.pick(KEYWORDS)
        name = camel_name(rng)
        last_word = keyword.split()[-1]
        if keyword.upper().startswith("STAT"):
            w.line("%s %s( %s, %s )" % (keyword, name, xvar(rng), xvar(rng)))
        else:
            w.line("%s %s(%s)" % (keyword, name, xvar(rng)))
        w.keyword_record(name, last_word, is_static)
        w.line("   LOCAL %s := 0, %s := \"\", %s := {}" % (xvar(rng), xvar(rng), xvar(rng)))
        w.line("")
        body(w, rng, "   ", w.size + per_def, 1)
        w.line("RETURN %s" % rng.pick(["NIL", ".T.", xvar(rng), "( %s )" % xvar(rng)]))
        w.line("")
