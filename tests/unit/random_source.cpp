// Random source text built from lines of every kind the scanner knows:
// definitions, body lines, comments, braces, odd bytes and long lines.
#include "random_source.h"

#include <iterator>

namespace {

// Lines of each kind of source, and lines that drive each rule and state.
const char* const definition_lines[] = {
    "int NAME(int a)",  "static int NAME(void) {", "Stack::NAME()", "FUNCTION NAME(a)",
    "STATIC FUNCTION NAME", "Status proc NAME", "procedure NAME", "Sub NAME", "NAME PROC NEAR",
    "NAME proc", "#define NAME(a) ((a)+1)", "int NAME(void);", "x := NAME(1)", "void NAME(int *a) { b(); }",
    "F\rUNCTION NAME", "NAME PR\rOC", "/* c */ FUNCTION NAME", "NAME(a) /* { */",
};

// Several entries leave a comment or brace open, and others close one that may never have been
// opened, so the state one line leaves behind reaches the lines drawn after it.
const char* const body_lines[] = {
    "x = f(1);", "if (a) {", "}", "} else {", "while (b) { c(); }", "return 0;", "RETURN x",
    "retu", "QUIT", "a := { 1, 2 }", "* comment {", "; comment {", "// see g() {", "/* one */ x;",
    "x; /* one { */ y;", "/* open", " * inside { PROC (", " */", " */ x = 1;", "{", "y = a[i] ; # z",
    "p = \"/*\"; q = 1;", "*p = 0; {", "x /*/ y", "a\rb", "x(", "", "   ", "* p /* c */ {",
    "// x /* c */ }", "a /* c */ { b", "int g(int a);", "; h(x) {", "k(a) /* ; */", "m(a); n(b)",
    "struct q {", "enum { a } e;", "} w(v)", "};", "static int r(void);", "STATUS s PROC",
    "static /**/ FUNCTION t", "static return", "stat quit", "//*/}", "//* c */ {", "//**/ }",
    "PROCEDURE", "func \t", "Sub(", "Processing {", "FUNC/**/x", "procedure 1x", "/*/*/*/*", "/**/ // f(x) {",
    "/**/ /* f(x)", "*/ * {",
};

std::string random_body_line(std::mt19937& random)
{
    // The indent is 0 to 71 characters, tabs one time in four and otherwise spaces.
    std::string line(random() % 72, random() % 4 ? ' ' : '\t');
    line += body_lines[random() % std::size(body_lines)];
    // Six values in sixty alter the line, so about nine lines in ten stay as built.
    switch (random() % 60) {
    // The explicit length is needed: appending the literal "\0" would add nothing, as it reads as
    // an empty C string.
    case 0: line += std::string(1, '\0'); break;
    case 1: line.append(990 + random() % 20, random() % 2 ? ' ' : 'x'); break;
    case 2: line += " PROC"; break;
    case 3: line.insert(line.begin() + static_cast<std::ptrdiff_t>(line.size() / 2), '\r'); break;
    case 4: line.insert(line.begin(), '\0'); break;
    // The + 1 lets the NUL land after the last character too, and keeps the modulus above zero.
    case 5: line.insert(random() % (line.size() + 1), 1, '\0'); break;
    default: break;
    }
    return line;
}

// The caller's counter is passed by reference and moves on only when a definition is drawn, so
// numbers have no gaps and no repeats within one text.
std::string random_line(std::mt19937& random, int& name)
{
    if (random() % 6) return random_body_line(random);
    std::string line = definition_lines[random() % std::size(definition_lines)];
    // Every entry of definition_lines must contain NAME; without it find gives npos and replace
    // throws. Only the first NAME is replaced: with name at 12, "int NAME(void);" becomes "int
    // N12(void);" and name is then 13.
    size_t at = line.find("NAME");
    line.replace(at, 4, std::string("N").append(std::to_string(name++)));
    if (random() % 30 == 0) line.insert(random() % (line.size() + 1), 1, '\0');
    return line;
}

}  // namespace

std::string random_source(std::mt19937& random, size_t lines)
{
    std::string text;
    int name = 0;
    for (size_t i = 0; i < lines; ++i) {
        text += random_line(random, name);
        text += random() % 2 ? "\n" : "\r\n";
    }
    // These two extras are drawn independently, so even a call with lines at 0 can return text,
    // and the Ctrl-Z may directly follow a line without its end.
    if (random() % 4 == 0) text += random_line(random, name);  // no line end
    if (random() % 50 == 0) text.append("\x1A").append(random_line(random, name));
    return text;
}

