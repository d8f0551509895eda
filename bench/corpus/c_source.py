"""Generated C and C++ sources and headers: file comments, includes, macros,
types, tables, prototypes and function definitions in the common brace
styles.  Each definition the tool finds is recorded on the writer."""

from c_body import TYPES, block_comment, comment_text, statements
from common import NOUNS, camel_name, snake_name, var_name

RETURN_TYPES = ["int", "void", "static int", "char *", "static const char *", "unsigned long",
                "struct node *", "size_t", "static void", "bool", "double", "long"]
C_INCLUDES = ["stdio.h", "stdlib.h", "string.h", "ctype.h", "errno.h", "stdint.h", "time.h",
              "assert.h", "limits.h", "stdarg.h"]
CPP_INCLUDES = ["vector", "string", "map", "memory", "algorithm", "stdexcept", "cstdio",
                "unordered_map", "sstream"]


def params(rng):
    if rng.chance(20):
        return ["void"]
    return ["%s %s" % (rng.pick(TYPES), var_name(rng)) for _ in range(rng.between(1, 4))]


def file_comment(w, rng, title):
    w.line("/*")
    w.line(" * %s -- %s" % (title, comment_text(rng, 4, 8)))
    for _ in range(rng.between(2, 10)):
        w.line(" * " + comment_text(rng, 5, 12))
    w.line(" */")
    w.line("")


def macros(w, rng, prefix):
    for _ in range(rng.between(2, 8)):
        if rng.chance(30):
            w.line("#define %s_MAX(a, b) ((a) > (b) ? (a) : (b))" % prefix.upper())
        else:
            w.line("#define %s_%s %d" % (prefix.upper(), rng.pick(NOUNS).upper(), rng.below(4096)))
    # Object-like last: a function-like macro's name would stay pending.
    w.line("#define %s_VERSION \"%d.%d\"" % (prefix.upper(), rng.below(9), rng.below(99)))
    w.line("")


def struct_definition(w, rng):
    name = rng.pick(NOUNS)
    w.line("struct %s_%s {" % (name, rng.pick(NOUNS)))
    for _ in range(rng.between(2, 9)):
        w.line("    %s %s;" % (rng.pick(TYPES), var_name(rng)))
    if rng.chance(30):
        w.line("    int (*%s)(void *context, int flags);" % snake_name(rng))
    w.line("};")
    w.line("")


def data_table(w, rng):
    w.line("static const char *%s_names[] = {" % rng.pick(NOUNS))
    for _ in range(rng.between(4, 40)):
        w.line('    "%s", "%s", "%s",' % (rng.pick(NOUNS), rng.pick(NOUNS), rng.pick(NOUNS)))
    if rng.chance(10):
        # A generated table row longer than one read of the tool.
        w.line("    " + " ".join('"%s",' % rng.pick(NOUNS) for _ in range(rng.between(150, 300))))
    w.line("};")
    w.line("")


def prototypes(w, rng, prefix, count):
    for _ in range(count):
        ps = params(rng)
        if len(ps) > 2 and rng.chance(30):
            w.line("%s %s(%s," % (rng.pick(RETURN_TYPES), snake_name(rng, prefix), ps[0]))
            w.line("        %s);" % ", ".join(ps[1:]))
        else:
            w.line("%s %s(%s);" % (rng.pick(RETURN_TYPES), snake_name(rng, prefix), ", ".join(ps)))
    w.line("")


def c_definition_head(w, rng, name):
    """Writes a definition's head in one of the common styles, its opening
    brace included, and records it when the tool can see the name."""
    ps = ", ".join(params(rng))
    ret = rng.pick(RETURN_TYPES)
    style = rng.below(100)
    if style < 35:
        head = "%s %s(%s)" % (ret, name, ps)
        w.line(head)
        w.line("{")
        w.c_record(name, head)
    elif style < 60:
        head = "%s %s(%s) {" % (ret, name, ps)
        w.line(head)
        w.c_record(name, head)
    elif style < 78:
        w.line(ret)
        head = "%s(%s)" % (name, ps)
        w.line(head)
        w.line("{")
        w.c_record(name, head)
    elif style < 92:
        head = "%s %s(%s," % (ret, name, ps)
        w.line(head)
        w.line("%s%s)" % (" " * (len(ret) + len(name) + 2), ", ".join(params(rng))))
        w.line("{")
        w.c_record(name, head)
    else:
        # A blank before '(' hides the name from the tool.
        w.line(ret)
        w.line("%s (%s)" % (name, ps))
        w.line("{")


def function(w, rng, name, body_end, cpp=False, head=None):
    if head:
        head(w, rng, name)
    else:
        c_definition_head(w, rng, name)
    statements(w, rng, "    ", body_end, 1, cpp)
    w.line("    return %s;" % var_name(rng))
    w.line("}")
    w.line("")


def c_file(w, rng, target, defs):
    prefix = w.name.split(".")[0].rstrip("0123456789")
    file_comment(w, rng, w.name)
    for header in sorted(set(rng.pick(C_INCLUDES) for _ in range(rng.between(2, 7)))):
        w.line("#include <%s>" % header)
    w.line('#include "%s.h"' % prefix)
    w.line("")
    macros(w, rng, prefix)
    for _ in range(rng.between(0, 3)):
        struct_definition(w, rng)
    w.line("static int %s_calls = 0;" % prefix)
    w.line("")
    prototypes(w, rng, prefix, rng.between(2, 12))
    if rng.chance(50):
        data_table(w, rng)
    per_function = max(200, (target - w.size) // max(defs, 1))
    for _ in range(defs):
        if rng.chance(6):
            block_comment(w, rng, "")
        function(w, rng, snake_name(rng, prefix), w.size + per_function)


def header_file(w, rng, target, defs):
    guard = w.name.upper().replace(".", "_")
    prefix = w.name.split(".")[0].rstrip("0123456789")
    w.line("#ifndef %s" % guard)
    w.line("#define %s" % guard)
    w.line("")
    for header in sorted(set(rng.pick(C_INCLUDES) for _ in range(rng.between(1, 4)))):
        w.line("#include <%s>" % header)
    w.line("")
    extern_c = rng.chance(50)
    if extern_c:
        w.line("#ifdef __cplusplus")
        w.line('extern "C" {')
        w.line("#endif")
        w.line("")
    macros(w, rng, prefix)
    per_section = max(400, (target - w.size) // 4)
    while w.size < target - per_section // 2:
        end = w.size + per_section
        while w.size < end:
            r = rng.below(10)
            if r < 2:
                struct_definition(w, rng)
            elif r < 3:
                w.line("typedef struct %s_%s %s_t;" % (prefix, rng.pick(NOUNS), rng.pick(NOUNS)))
            elif r < 4:
                w.line("extern %s %s_%s;" % (rng.pick(TYPES), prefix, var_name(rng)))
            else:
                w.line("/* %s */" % comment_text(rng))
                prototypes(w, rng, prefix, rng.between(1, 6))
    if extern_c:
        w.line("#ifdef __cplusplus")
        w.line("}")
        w.line("#endif")
        w.line("")
    # Small inline helpers, each on one line, after any extern "C" block.
    for _ in range(defs):
        name = snake_name(rng, prefix)
        head = "static inline int %s(int %s) { return %s * %d; }" % (
            name, "v", "v", rng.between(2, 9))
        w.line(head)
        w.c_record(name, head)
    w.line("")
    w.line("#endif")


def class_declaration(w, rng, cls):
    w.line("class %s {" % cls)
    w.line("public:")
    w.line("    explicit %s(int size) : size_(size) {}" % cls)
    w.line("    ~%s();" % cls)
    for _ in range(rng.between(2, 8)):
        m = camel_name(rng)
        m = m[0].lower() + m[1:]
        if rng.chance(40):
            w.line("    int %s() const { return %s_; }" % (m, "size"))
        else:
            w.line("    void %s(const std::string& %s);" % (m, var_name(rng)))
    w.line("")
    w.line("private:")
    for _ in range(rng.between(1, 5)):
        w.line("    %s %s_;" % (rng.pick(["int", "std::string", "std::vector<int>", "bool"]),
                                 var_name(rng)))
    w.line("    int size_;")
    w.line("};")
    w.line("")


def method_head(cls):
    def head(w, rng, name):
        style = rng.below(10)
        if style < 2:
            line = "%s::%s(int size)" % (cls, cls)
            w.line(line)
            w.line("    : size_(size), %s_(0)" % var_name(rng))
            w.line("{")
            w.c_record("%s::%s" % (cls, cls), line)
        elif style < 3:
            line = "%s::~%s()" % (cls, cls)
            w.line(line)
            w.line("{")
            w.c_record("%s::~%s" % (cls, cls), line)
        else:
            line = "%s %s::%s(const std::string& %s)%s" % (
                rng.pick(["void", "int", "bool", "std::string"]), cls, name, var_name(rng),
                rng.pick(["", " const"]))
            w.line(line)
            w.line("{")
            w.c_record("%s::%s" % (cls, name), line)
    return head


def cpp_file(w, rng, target, defs):
    file_comment(w, rng, w.name)
    for header in sorted(set(rng.pick(CPP_INCLUDES) for _ in range(rng.between(2, 6)))):
        w.line("#include <%s>" % header)
    w.line('#include "%s.hpp"' % w.name.split(".")[0])
    w.line("")
    wrapped = rng.chance(15)
    if wrapped:
        # Everything inside a named namespace is at depth 1: no records.
        w.line("namespace %s {" % rng.pick(NOUNS))
        w.line("")
    if rng.chance(60):
        w.line("namespace {")
        w.line("")
        function(w, rng, snake_name(rng), w.size + rng.between(300, 2000), cpp=True,
                 head=lambda w, rng, name: (w.line("int %s(int value)" % name), w.line("{")))
        w.line("}  // namespace")
        w.line("")
    cls = camel_name(rng).capitalize()
    class_declaration(w, rng, cls)
    per_function = max(200, (target - w.size) // max(defs, 1))
    for _ in range(defs):
        name = camel_name(rng)
        name = name[0].lower() + name[1:]
        if wrapped:
            function(w, rng, name, w.size + per_function, cpp=True,
                     head=lambda w, rng, name: (w.line("void %s::%s()" % (cls, name)),
                                                w.line("{")))
        else:
            function(w, rng, name, w.size + per_function, cpp=True, head=method_head(cls))
    if wrapped:
        w.line("}  // namespace")


def hpp_file(w, rng, target, defs):
    guard = w.name.upper().replace(".", "_")
    w.line("#pragma once")
    w.line("")
    for header in sorted(set(rng.pick(CPP_INCLUDES) for _ in range(rng.between(1, 4)))):
        w.line("#include <%s>" % header)
    w.line("")
    w.line("// %s: %s" % (guard, comment_text(rng)))
    while w.size < target:
        class_declaration(w, rng, camel_name(rng).capitalize())
    for _ in range(defs):
        name = snake_name(rng)
        w.line("template <typename T>")
        head = "inline T %s(T value, T low, T high)" % name
        w.line(head)
        w.line("{")
        w.c_record(name, head)
        w.line("    return value < low ? low : (value > high ? high : value);")
        w.line("}")
        w.line("")
