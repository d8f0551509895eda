// Signature help: the definition line of the function being called, its
// parameters, and the one the cursor is in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp/params.h"
#include "lsp/word_rules.h"

// A call still open at the cursor: the name before its "(" and the commas
// of its own before the cursor.
struct OpenCall {
    ByteSpan name;
    size_t commas = 0;
};
// The calls open at cursor, the innermost first.  Commas and parentheses
// in comments and strings, and commas inside nested brackets, do not
// count.  In xBase, BASIC and assembler a line end closes every call,
// unless the line is continued (";" in xBase, "_" in BASIC).
std::vector<OpenCall> open_calls(std::string_view text, size_t cursor, Language language);

// A signature as its definition writes it: from the first word of the line
// through the ")" that closes the parameter list, every run of blanks and
// line ends made one blank; each parameter's bytes in the label.
struct Signature {
    std::string label;
    std::vector<ByteSpan> parameters;
};
// The signature of the definition whose name lies at [name_start,
// name_end) of text; nothing when no "(" follows the name.  C's "(void)"
// has no parameters.
std::optional<Signature> signature_at(std::string_view text, size_t name_start, size_t name_end);

json on_signature_help(Session& session, const PositionParams& params);

// The most brackets held open before the cursor.
constexpr size_t most_open_brackets = 1024;
// The most open calls looked up for a signature, innermost first.
constexpr size_t most_calls_looked_up = 8;
// A parameter list longer than this is taken as none.
constexpr size_t longest_parameter_list = 4096;
