"""Generated 16-bit assembler modules: a model, data and code segments, and
procedures between PROC and ENDP, with comments, local labels and macros."""

from common import NOUNS, VERBS, snake_name

REGS = ["ax", "bx", "cx", "dx", "si", "di", "bp", "es", "ds"]
OPS2 = ["mov", "add", "sub", "cmp", "and", "or", "xor", "test", "adc", "lea"]
OPS1 = ["push", "pop", "inc", "dec", "neg", "not", "shl", "shr"]
JUMPS = ["je", "jne", "jb", "jae", "jmp", "jz", "jnz", "loop"]


def instruction(rng, labels):
    r = rng.below(14)
    if r < 5:
        return "\t%s\t%s, %s" % (rng.pick(OPS2), rng.pick(REGS), rng.pick(REGS))
    if r < 7:
        return "\t%s\t%s, [bp+%d]" % (rng.pick(OPS2), rng.pick(REGS[:4]), 2 * rng.between(2, 12))
    if r < 9:
        return "\t%s\t%s" % (rng.pick(OPS1), rng.pick(REGS))
    if r < 10:
        return "\t%s\t%s\t\t; %s %s" % (rng.pick(JUMPS), rng.pick(labels), rng.pick(VERBS),
                                        rng.pick(NOUNS))
    if r < 11:
        return "\tmov\t%s, %s\t; %s" % (rng.pick(REGS[:4]), rng.pick(["0", "1", "0FFh", "80h",
                                                                      "SIZE buffer"]),
                                        rng.pick(NOUNS))
    if r < 12:
        return "\tint\t%s" % rng.pick(["21h", "10h", "13h", "16h"])
    if r < 13:
        return "; %s the %s before the %s" % (rng.pick(VERBS), rng.pick(NOUNS), rng.pick(NOUNS))
    return "\tcall\t%s" % snake_name(rng)


def procedure(w, rng, name, end, upper):
    proc, endp = ("PROC", "ENDP") if upper else ("proc", "endp")
    line = "%s\t%s\t%s" % (name, proc, rng.pick(["NEAR", "FAR", ""])) if rng.chance(80) \
        else "%s %s" % (name, proc)
    w.line(line.rstrip())
    w.assembler_record(name, proc)
    w.line("\tpush\tbp")
    w.line("\tmov\tbp, sp")
    labels = ["@@%s%d" % (rng.pick(NOUNS)[:4], n) for n in range(rng.between(1, 5))]
    while w.size < end:
        if rng.chance(6):
            w.line(rng.pick(labels) + ":")
        else:
            w.line(instruction(rng, labels))
    w.line("\tpop\tbp")
    w.line("\tret")
    w.line("%s\t%s" % (name, endp))
    w.line("")


def asm_file(w, rng, target, defs):
    w.line("; %s -- %s %s" % (w.name.upper(), rng.pick(VERBS), rng.pick(NOUNS)))
    w.line(";")
    w.line("\tTITLE\t%s" % w.name.split(".")[0].upper())
    w.line("\t.MODEL\tSMALL")
    w.line("\tINCLUDE\tMACROS.INC")
    w.line("")
    w.line("SAVEREGS\tMACRO")
    w.line("\tpush\tax")
    w.line("\tpush\tbx")
    w.line("\tENDM")
    w.line("")
    w.line("_DATA\tSEGMENT WORD PUBLIC 'DATA'")
    for _ in range(rng.between(2, 20)):
        w.line("%s\tDB\t'%s %s', 0Dh, 0Ah, '$'" % (rng.pick(NOUNS)[:6] + str(rng.below(99)),
                                                   rng.pick(VERBS), rng.pick(NOUNS)))
    w.line("buffer\tDW\t%d DUP (0)" % rng.between(16, 512))
    w.line("_DATA\tENDS")
    w.line("")
    w.line("_TEXT\tSEGMENT WORD PUBLIC 'CODE'")
    w.line("\tASSUME\tCS:_TEXT, DS:_DATA")
    names = [snake_name(rng) for _ in range(defs)]
    for name in names:
        w.line("\tPUBLIC\t%s" % name)
    w.line("")
    upper = rng.chance(60)
    per_def = max(150, (target - w.size) // max(defs, 1))
    for name in names:
        procedure(w, rng, name, w.size + per_def, upper)
    w.line("_TEXT\tENDS")
    w.line("\tEND")
